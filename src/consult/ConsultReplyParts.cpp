/*
 * Builds the reply bar and the upgrade alert, and leaves what happens next to the caller: a tap
 * goes to the callback handed in, and the alert's answer goes to the delegate.
 */
#include "consult/ConsultReplyParts.h"

#include <string>
#include <vector>

#include "consult/ConsultRowParts.h"
#include "platform/render/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace consult {

ReplyBar addReplyBar(ui::View& host, double height, std::function<void(const ui::Button&)> tapped) {
    const auto screen = ui::Screen::size();
    ReplyBar bar;
    // Placed by the screen's height, not the host's, so the host has to fill the screen for the
    // bar to stand at its foot.
    bar.view = std::make_shared<ui::View>(ui::Rect{0, screen.height - height, screen.width, height});
    bar.view->setBackgroundColor(ui::Color::white());
    auto line = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("e5e5e5"));
    bar.view->addSubview(line);

    bar.button = std::make_shared<ui::Button>(ui::Rect{25, 0, screen.width - 50, height});
    bar.button->setTag(1);
    bar.button->setImage(render::Image::named("common_reply"));
    bar.button->setTitle(std::string("    我来说两句"));
    bar.button->titleLabel()->setFont(UIFont::regular(12));
    bar.button->setTitleColor(UIColor::black95());
    bar.button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The callback lives as long as the button's target, so one that needs the host should hold it
    // weakly. The cast holds because this target is added to a ui::Button alone, and an empty
    // callback makes the tap do nothing.
    bar.button->addTarget(
        [tapped = std::move(tapped)](ui::Control& sender) {
            if (tapped) tapped(static_cast<ui::Button&>(sender));
        },
        ui::TouchUpInside);
    bar.view->addSubview(bar.button);
    host.addSubview(bar.view);
    return bar;
}

// The tag lets a delegate with several alerts tell this one apart. It is set before show, so it is
// in place when an answer comes.
void showUpgradeAlert(const std::shared_ptr<ui::AlertViewDelegate>& delegate, int64_t tag) {
    auto alert = std::make_shared<ui::AlertView>("提示", "升级认证顾问才有权限回答客户的咨询，现在就去升级认证顾问？", delegate,
                                                 std::string("取消"), std::vector<std::string>{"升级认证"});
    alert->setTag(tag);
    alert->show();
}

}  // namespace consult
