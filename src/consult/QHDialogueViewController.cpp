#include "consult/QHDialogueViewController.h"

#include <algorithm>

#include "consult/ConsultRowParts.h"
#include "consult/ConsultScreenParts.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kTabBarHeight = 49;
const char* const kPages[] = {"QHAgentoneViewController", "QHClientConsultViewController"};

ui::ViewControllerPtr makePage(const char* className) {
    if (auto page = ui::ScreenRegistry::shared().make(className)) return page;
    return std::make_shared<ui::ViewController>();
}

}  // namespace

void QHDialogueViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    const auto screen = ui::Screen::size();

    topBar = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, kBarHeight});
    topBar->setBackgroundColor(UIColor::brandBlue());
    view()->addSubview(topBar);

    std::weak_ptr<QHDialogueViewController> weak =
        std::static_pointer_cast<QHDialogueViewController>(shared_from_this());
    for (size_t i = 0; i < titleArray.size(); ++i) {
        const double x = i == 0 ? screen.width / 2 - 120 : screen.width / 2;
        auto button = std::make_shared<ui::Button>(ui::Rect{x, kBarHeight - 30 - 7, 120, 30});
        button->setBackgroundColor(i == 0 ? UIColor::colorWithHexString("006FCC") : ui::Color::clear());
        button->setCornerRadius(5);
        button->setClipsToBounds(true);
        button->setTitle(titleArray[i]);
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitleColor(UIColor::colorWithHexString("A2CCFA"));
        button->setTitleColor(ui::Color::white(), ui::ControlStateSelected);
        topBar->addSubview(button);
        buttonArray.push_back(button);
    }

    // The strip is the one bar of the screen: it carries the way back and the right button of
    // the page shown (the agent zone's "创建"), and the embedded pages show no bar of their own
    // (their title strips and lists move up into its room).
    // The carried buttons keep the page bar's frames, which reach over the tabs' outer edges:
    // they give way to the tabs, so a tap anywhere on a tab turns the page.
    const double tabsStart = buttonArray.front()->frame().x;
    const double tabsEnd = buttonArray.back()->frame().maxX();
    auto backFrame = navBarLeftBtn->frame();
    backFrame.width = std::min(backFrame.maxX(), tabsStart) - backFrame.x;
    navBarLeftBtn->setFrame(backFrame);
    topBar->addSubview(navBarLeftBtn);
    for (const char* name : kPages) {
        pageContent.push_back(makePage(name));
        pageButtons_.push_back(nullptr);
        auto page = std::dynamic_pointer_cast<QHBaseViewController>(pageContent.back());
        if (!page) continue;
        const auto subviews = page->view()->subviews();
        page->navView->setHidden(true);
        const auto& action = page->navBarRightBtn;
        if (!action->currentTitle().empty() || action->currentImage()) {
            auto frame = action->frame();
            const double right = frame.maxX();
            frame.x = std::max(frame.x, tabsEnd);
            frame.width = right - frame.x;
            action->setFrame(frame);
            topBar->addSubview(action);
            pageButtons_.back() = action;
        }
        for (const auto& part : subviews) {
            if (part == page->navView) continue;
            ui::Rect frame = part->frame();
            frame.y -= kBarHeight;
            part->setFrame(frame);
        }
    }
    SwipePager::Options options;
    options.swipes = false;
    options.tagBase = kTagBase;
    options.duration = 0.35;
    pager = SwipePager::make(*this, {0, kBarHeight, screen.width, screen.height - kTabBarHeight}, buttonArray,
                             nullptr, pageContent, options);
    showPageButton(0);
    // The pager turns the page; the look, the strip's right button and the event are the
    // container's.
    for (const auto& button : buttonArray)
        button->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
            },
            ui::TouchUpInside);
}

void QHDialogueViewController::buttonClick(const ui::Button& sender) {
    for (const auto& button : buttonArray) {
        button->setSelected(button.get() == &sender);
        button->setBackgroundColor(button.get() == &sender ? UIColor::colorWithHexString("006FCC") : ui::Color::clear());
    }
    showPageButton(sender.tag() - kTagBase);
    consult::logEvent(sender.tag() == kTagBase ? "v6_jl_click_dlrzq" : "v6_jl_click_khzx", className());
}

void QHDialogueViewController::showPageButton(int64_t index) {
    for (size_t i = 0; i < pageButtons_.size(); ++i)
        if (pageButtons_[i]) pageButtons_[i]->setHidden(int64_t(i) != index);
}
