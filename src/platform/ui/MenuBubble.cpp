/*
 * Builds the menu's bar, buttons and arrow in one pass and reports when the bubble leaves its
 * window. The factory measures the items, shrinks them if the window is too narrow, picks a side
 * of the target, and only then lays out the subviews, since the bar's offset and the arrow depend
 * on that side. A tap travels from a button through onChoose; leaving the window or being
 * destroyed goes through leave, which fires onLeave at most once per assignment.
 */
#include "platform/ui/MenuBubble.h"

#include <algorithm>

#include "platform/render/Canvas.h"
#include "platform/ui/Button.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

const Color kBarColour = Color::rgb(0x262626);
const Color kSeparatorColour = Color::gray(1, 0.25);

// The small triangle under (or over) the bar, in the bar's colour.
class MenuArrow : public View {
public:
    MenuArrow(const Rect& frame, bool down) : View(frame), down_(down) {
        setUserInteractionEnabled(false);
        // The triangle leaves two corners of its frame unpainted, so what lies behind must show
        // through.
        setOpaque(false);
    }
    void drawContent(render::Canvas& canvas, const Rect& b) const override {
        if (down_)
            canvas.fillPolygon({{b.x, b.y}, {b.maxX(), b.y}, {b.midX(), b.maxY()}}, kBarColour);
        else
            canvas.fillPolygon({{b.x, b.maxY()}, {b.maxX(), b.maxY()}, {b.midX(), b.y}}, kBarColour);
    }

private:
    bool down_;
};

// When the range is inverted (low above high), low wins, so an oversized bubble lines up with the
// left or top margin.
double clampTo(double value, double low, double high) { return std::max(low, std::min(value, high)); }

}  // namespace

MenuBubble::MenuBubble() { setOpaque(false); }

MenuBubble::~MenuBubble() { leave(); }

void MenuBubble::willMoveToWindow(Window* newWindow) {
    auto current = window();
    // Being added for the first time or moved within the same window does not count as leaving; a
    // null new window does.
    if (current && newWindow != current.get()) leave();
}

void MenuBubble::leave() {
    // Told once: the controller forgets the bubble as it hears of it.
    auto told = std::move(onLeave);
    // A moved-from std::function may still hold something, so it is emptied explicitly, and before
    // the call, so that a nested leave finds nothing to tell.
    onLeave = nullptr;
    if (told) told();
}

std::shared_ptr<MenuBubble> MenuBubble::make(const std::vector<std::string>& titles, const Rect& target,
                                             const Rect& windowBounds, const Rect& screenBar) {
    auto bubble = std::make_shared<MenuBubble>();

    // Items as wide as their titles; a bar wider than the window shares its width out.
    std::vector<double> widths;
    double total = 0;
    for (const auto& title : titles) {
        auto button = std::make_shared<Button>();
        button->setTitle(title);
        button->titleLabel()->setFont(Font::system(kTitleSize));
        button->setTitleColor(Color::white());
        button->setTitleColor(Color::gray(0.6), ControlStateHighlighted);
        widths.push_back(button->sizeThatFits({}).width + 2 * kItemPadding);
        total += widths.back();
        bubble->buttons_.push_back(button);
    }
    const double separators = titles.empty() ? 0 : double(titles.size() - 1);
    total += separators;
    const double room = std::max(0.0, windowBounds.width - 2 * kWindowMargin);
    // Only the buttons shrink; separators keep their 1 point. With 312 points of room, two
    // 200-point items and one separator total 401, the scale is 311 / 400, and each item becomes
    // 155.5 wide.
    if (total > room && total > separators) {
        const double scale = (room - separators) / (total - separators);
        for (auto& w : widths) w *= scale;
        total = room;
    }

    // The part of the target a person can see is what the arrow points at.
    Rect aim = target.intersection(windowBounds);
    // A target wholly outside the window has no visible part, so its full rectangle is used and
    // the clamping below pulls the bubble back in.
    if (aim.isEmpty()) aim = target;
    const double x = clampTo(aim.midX() - total / 2, windowBounds.minX() + kWindowMargin,
                             windowBounds.maxX() - kWindowMargin - total);
    const double top = windowBounds.minY() + kWindowMargin;
    const double bottom = windowBounds.maxY() - kWindowMargin;
    // The screen's bar raises the upper limit only for a target reaching below it; a target inside
    // the bar may still have the bubble over it.
    const double above = !screenBar.isEmpty() && aim.maxY() > screenBar.maxY() ? std::max(top, screenBar.maxY()) : top;
    double barY = 0;
    // Bar and arrow need 36 + 8 = 44 points. With a limit of 64, the target must start at 108 or
    // lower down to get the bubble above it.
    if (aim.minY() - kArrowHeight - kBarHeight >= above) {
        bubble->arrow_ = Arrow::Down;
        bubble->setFrame({x, aim.minY() - kArrowHeight - kBarHeight, total, kBarHeight + kArrowHeight});
    } else if (aim.maxY() + kArrowHeight + kBarHeight <= bottom) {
        bubble->arrow_ = Arrow::Up;
        bubble->setFrame({x, aim.maxY(), total, kBarHeight + kArrowHeight});
        // With the arrow on top, the bar starts below it inside the bubble's frame.
        barY = kArrowHeight;
    } else {
        bubble->arrow_ = Arrow::None;
        bubble->setFrame({x, clampTo(aim.midY() - kBarHeight / 2, top, bottom - kBarHeight), total, kBarHeight});
    }

    auto bar = ui::make<View>(Rect{0, barY, total, kBarHeight});
    bar->setBackgroundColor(kBarColour);
    bar->setCornerRadius(kCornerRadius);
    // Clipping keeps the end buttons inside the rounded corners.
    bar->setClipsToBounds(true);
    bubble->addSubview(bar);
    double left = 0;
    for (size_t i = 0; i < bubble->buttons_.size(); ++i) {
        if (i > 0) {
            auto line = ui::make<View>(Rect{left, 0, 1, kBarHeight});
            line->setBackgroundColor(kSeparatorColour);
            line->setUserInteractionEnabled(false);
            bar->addSubview(line);
            left += 1;
        }
        auto& button = bubble->buttons_[i];
        button->setFrame({left, 0, widths[i], kBarHeight});
        // The bubble owns its buttons, so a strong capture here would form a cycle and the bubble
        // would never be destroyed.
        std::weak_ptr<MenuBubble> weak = bubble;
        button->addTarget(
            [weak, title = titles[i]](Control&) {
                auto self = weak.lock();
                // Choosing takes the bubble away, and its callbacks with it.
                auto choose = self ? self->onChoose : nullptr;
                if (choose) choose(title);
            },
            TouchUpInside);
        bar->addSubview(button);
        left += widths[i];
    }

    if (bubble->arrow_ != Arrow::None) {
        // The arrow stays clear of the bar's rounded corners.
        const double inset = kCornerRadius + kArrowWidth / 2;
        // The inset is 8 + 8 = 16, so a target centred 5 points from the bar's left edge still
        // gets its tip at 16. A bar narrower than 32 has no such range and takes its middle.
        const double tipX = total >= 2 * inset ? clampTo(aim.midX() - x, inset, total - inset) : total / 2;
        const bool down = bubble->arrow_ == Arrow::Down;
        const double arrowY = down ? kBarHeight : 0;
        bubble->tip_ = {tipX, down ? kBarHeight + kArrowHeight : 0};
        bubble->addSubview(std::make_shared<MenuArrow>(
            Rect{tipX - kArrowWidth / 2, arrowY, kArrowWidth, kArrowHeight}, down));
    } else {
        bubble->tip_ = {total / 2, kBarHeight / 2};
    }
    return bubble;
}

}  // namespace ui
