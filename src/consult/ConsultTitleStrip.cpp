/*
 * Lays out a row of equally wide titles and hands its parts to a pager. addTitleStrip only draws:
 * the buttons get no tap action and the mark stays under the first title. makeTitleStripPager then
 * passes buttons, mark and pages to SwipePager, so it must be called with the strip that
 * addTitleStrip returned.
 */
#include "consult/ConsultTitleStrip.h"

#include "consult/ConsultRowParts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace consult {

TitleStrip addTitleStrip(ui::ViewController& host, double top, const std::vector<std::string>& titles,
                         const TitleBadge& badge) {
    const auto screen = ui::Screen::size();
    TitleStrip strip;
    strip.view = std::make_shared<ui::View>(ui::Rect{0, top, screen.width, kTitleStripHeight});
    strip.view->setBackgroundColor(ui::Color::white());
    host.view()->addSubview(strip.view);
    auto divider = std::make_shared<ui::View>(ui::Rect{0, kTitleStripHeight - 1, screen.width, 1});
    divider->setBackgroundColor(UIColor::grayf6());
    strip.view->addSubview(divider);
    // Without titles the full width is used, which avoids dividing by zero. Three titles on a
    // screen 375 wide get 125 each, and the mark below is then 105 wide.
    const double width = titles.empty() ? screen.width : strip.view->frame().width / double(titles.size());
    strip.mark = std::make_shared<ui::View>(ui::Rect{0, kTitleStripHeight - 1, width - 20, 1});
    strip.mark->setBackgroundColor(UIColor::brandBlue());
    // Added after the divider, which lies on the same last point of the strip, so the blue mark
    // draws over the grey line.
    strip.view->addSubview(strip.mark);

    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{width * double(i), 0, width, kTitleStripHeight});
        button->setTitle(titles[i]);
        button->setBackgroundColor(ui::Color::clear());
        button->titleLabel()->setFont(UIFont::regular(12));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        // An index past the last title shows no badge. The offset runs from the title's middle to
        // the badge's left edge: in a title 125 wide, an offset of 10 puts it at 72.5.
        if (i == badge.index) {
            auto mark = std::make_shared<ui::Label>(ui::Rect{width * 0.5 + badge.offset, 14, 22, 12});
            mark->setBackgroundColor(UIColor::colorWithRGB(0xF6BB42));
            mark->setTextColor(ui::Color::white());
            mark->setFont(UIFont::regular(8));
            mark->setTextAlignment(ui::TextAlignment::Center);
            mark->setText(badge.text);
            mark->setCornerRadius(2);
            mark->setClipsToBounds(true);
            button->addSubview(mark);
        }
        strip.view->addSubview(button);
        strip.buttons.push_back(button);
    }
    // One separator fewer than titles. Written as k + 1 < size because size() - 1 is unsigned and
    // would wrap to a huge number for an empty list.
    for (size_t k = 0; k + 1 < titles.size(); ++k) {
        auto separator = std::make_shared<ui::View>(ui::Rect{width * double(k + 1), 5, 1, 30});
        separator->setBackgroundColor(UIColor::grayf6());
        strip.view->addSubview(separator);
    }
    return strip;
}

// The pages start right under the strip: with the strip at 64 they start at 104 and take the rest
// of the screen. Give the pages in the order of the titles, as the buttons are passed in that
// order.
SwipePagerPtr makeTitleStripPager(ui::ViewController& host, const TitleStrip& strip,
                                  const std::vector<ui::ViewControllerPtr>& pages) {
    const auto screen = ui::Screen::size();
    const double top = strip.view->frame().y + kTitleStripHeight;
    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTitleStripTagBase;
    // Swipes over the strip and the lists alike turn the pages.
    options.swipeView = host.view();
    return SwipePager::make(host, {0, top, screen.width, screen.height - top}, strip.buttons, strip.mark, pages,
                            options);
}

}  // namespace consult
