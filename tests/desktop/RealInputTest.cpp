// The desktop window driven as a person drives it: real pointer, wheel and key events through
// the X server (XTest), handled by GTK and the window's controllers.
#include <X11/keysym.h>
#include <glib.h>
#include <gtk/gtk.h>
#include <sstream>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "customers/CustomerWebPages.h"
#include "customers/CustomersTestSupport.h"
#include "customers/QHCustomerHomeViewController.h"
#include "customers/QHCustomerViewController.h"
#include "customers/QHRemindCareViewController.h"
#include "foundation/QHReadReplyView.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/core/JsonText.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/desktop/Window.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "platform/webview/WebView.h"
#include "desktop/DesktopWindowTest.h"
#include "support/LoopbackServer.h"
#include "support/TestHome.h"
#include "support/Waits.h"
#include "support/WindowSight.h"

namespace {

class RealInput : public tallyo::test::DesktopWindowTest {
protected:
    void SetUp() override {
        // Page turns and settling run on the virtual clock, advanced once the events are in.
        core::RunLoop::main().useVirtualClock();
        DesktopWindowTest::SetUp();
    }

    // Lets the events sent so far arrive, then the animations they started end.
    void settle() {
        input->sync();
        core::RunLoop::main().advance(1);
    }

    std::shared_ptr<ui::ScrollView> addList(const ui::Rect& frame, ui::Size content) {
        auto list = std::make_shared<ui::ScrollView>(frame);
        list->setContentSize(content);
        root->addSubview(list);
        return list;
    }

};

// Answers the share panel and the reply box as their screens do: their cancel closes the popup.
struct PopupOwner : QHShareButtonsViewDelegate, QHReadReplyViewDelegate {
    ui::ViewController* host = nullptr;
    int cancels = 0;
    std::string chosen;  // the share button or the sent reply
    void selectShareButton(int index) override { chosen = QHShareButtonsView::showActionButtonTitle(index); }
    void dismissShareButtonsView() override {
        ++cancels;
        ui::Popup::dismiss(*host, ui::PopupAnimation::Fade);
    }
    void didFinishReadReplyAction(bool isSend, const std::string&) override {
        if (!isSend) ++cancels;
        if (isSend) chosen = "发表";
        ui::Popup::dismiss(*host, ui::PopupAnimation::Fade);
    }
};

// The control that shows `text` (a button's title, a tab's label), or that a label under an
// image button names (the share panel's targets); null when there is none.
ui::Control* controlWithText(const std::string& text, const ui::ViewPtr& root) {
    ui::ViewPtr label = ui::test::findByText(text, root);
    for (ui::View* v = label.get(); v; v = v->superview().get())
        if (auto* control = dynamic_cast<ui::Control*>(v)) return control;
    if (!label || !label->superview()) return nullptr;
    for (const auto& sibling : label->superview()->subviews()) {
        auto* control = dynamic_cast<ui::Control*>(sibling.get());
        const ui::Rect r = sibling->frame();
        if (control && r.x == label->frame().x && r.maxY() <= label->frame().y && r.maxY() + 10 >= label->frame().y)
            return control;
    }
    return nullptr;
}

ui::Point centreOf(const ui::View& view, const ui::Window& window) {
    return view.convertPointTo(view.bounds().center(), &window);
}

// Rows and grid items that say which was tapped; the row "请点击手动关联" lies under a disabled
// field, as a verified agent's certificate row does.
struct TappedRows : ui::TableViewDataSource, ui::TableViewDelegate, ui::CollectionViewDataSource,
                    ui::CollectionViewDelegate {
    std::vector<std::string> rows{"关于Tallyo", "意见反馈", "请点击手动关联"};
    std::vector<std::string> items{"系统消息", "活动消息"};
    std::string* tapped = nullptr;
    int64_t numberOfRows(ui::TableView&, int64_t) override { return int64_t(rows.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView&, const ui::IndexPath& path) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        const std::string& text = rows[size_t(path.row)];
        if (text == "请点击手动关联") {
            cell->textLabel()->setText("执业证");
            auto field = std::make_shared<ui::TextField>(ui::Rect{80, 0, 295, 44});
            field->setPlaceholder(text);
            field->setEnabled(false);
            cell->contentView()->addSubview(field);
        } else {
            cell->textLabel()->setText(text);
        }
        return cell;
    }
    void didSelectRow(ui::TableView& table, const ui::IndexPath& path) override {
        *tapped = rows[size_t(path.row)];
        table.deselectRow(path, false);
    }
    int64_t numberOfItems(ui::CollectionView&, int64_t) override { return int64_t(items.size()); }
    ui::CollectionViewCellPtr cellForItem(ui::CollectionView& grid, const ui::IndexPath& path) override {
        auto cell = grid.dequeueReusableCell("Item", path);
        auto label = std::make_shared<ui::Label>(cell->bounds());
        label->setText(items[size_t(path.item())]);
        for (const auto& old : std::vector<ui::ViewPtr>(cell->subviews())) old->removeFromSuperview();
        cell->addSubview(label);
        return cell;
    }
    void didSelectItem(ui::CollectionView& grid, const ui::IndexPath& path) override {
        *tapped = items[size_t(path.item())];
        grid.deselectItem(path, false);
    }
};

TEST_F(RealInput, APressActsOnlyWhereItIsLetGoOverTheControlItself) {
    auto host = screen->rootViewController();
    auto owner = std::make_shared<PopupOwner>();
    owner->host = host.get();
    auto button = std::make_shared<ui::Button>(ui::Rect{100, 200, 120, 44});
    button->setTitle("按钮");
    root->addSubview(button);
    std::string pressed;  // what the press pressed
    button->addTarget([&](ui::Control&) { pressed = "按钮"; }, ui::TouchUpInside);
    auto tabs = std::make_shared<ui::TabBar>();
    tabs->setFrame({0, 667 - ui::TabBar::kHeight, 375, ui::TabBar::kHeight});
    root->addSubview(tabs);
    tabs->showItems({ui::TabBarItem{"首页"}, ui::TabBarItem{"阅读"}, ui::TabBarItem{"客户"}, ui::TabBarItem{"我的"}}, 0);
    tabs->onSelect = [&](int64_t index) { pressed = "tab " + std::to_string(index); };
    auto rows = std::make_shared<TappedRows>();
    rows->tapped = &pressed;
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 260, 375, 132}, ui::TableViewStyle::Plain);
    table->setDataSource(rows);
    table->setDelegate(rows);
    root->addSubview(table);
    ui::CollectionViewFlowLayout layout;
    layout.itemSize = {375, 44};
    layout.minimumLineSpacing = 0;
    auto grid = std::make_shared<ui::CollectionView>(ui::Rect{0, 400, 375, 88}, layout);
    grid->registerCell("Item", [] { return std::make_shared<ui::CollectionViewCell>(); });
    grid->setDataSource(std::weak_ptr<ui::CollectionViewDataSource>(rows));
    grid->setDelegate(std::weak_ptr<ui::CollectionViewDelegate>(rows));
    root->addSubview(grid);
    ui::ViewPtr shown;  // the dialog or popup of the row

    auto alert = [&](const std::string& title, const std::string& message, std::vector<std::string> others) {
        return [&, title, message, others] {
            auto made = std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                        others);
            made->onClick = [&](ui::AlertView& answered, int64_t index) { pressed = answered.buttonTitleAtIndex(index); };
            made->show();
            shown = made;
        };
    };
    auto popup = [&](std::function<ui::ViewPtr()> make) {
        return [&, make] {
            shown = make();
            ui::Popup::present(*host, shown, ui::PopupAnimation::Fade, false);
        };
    };
    // Points of the row's views, read once they show.
    auto on = [&](const char* text, double dx = 0, double dy = 0) {
        return [&, text, dx, dy] {
            ui::Control* control = controlWithText(text, screen);
            if (!control) return ui::Point{-1, -1};
            ui::Point p = centreOf(*control, *screen);
            return ui::Point{p.x + dx, p.y + dy};
        };
    };
    auto below = [&](const char* text, double gap) {
        return [&, text, gap] {
            ui::Control* control = controlWithText(text, screen);
            if (!control) return ui::Point{-1, -1};
            ui::Rect r = control->convertRectTo(control->bounds(), screen.get());
            return ui::Point{r.center().x, r.maxY() + gap};
        };
    };
    // A point at the lower edge of the row or item that shows `text`, `dy` below it.
    auto rowEdge = [&](const char* text, double dy, double x = 40) {
        return [&, text, dy, x] {
            // The rows are made when the list is laid out, which the window's next drawing
            // would do at a time of its own.
            screen->layoutIfNeeded();
            ui::ViewPtr label = ui::test::findByText(text, screen);
            ui::View* row = label.get();
            while (row && !dynamic_cast<ui::TableViewCell*>(row) && !dynamic_cast<ui::CollectionViewCell*>(row))
                row = row->superview().get();
            if (!row) return ui::Point{-1, -1};
            ui::Rect r = row->convertRectTo(row->bounds(), screen.get());
            return ui::Point{x, r.maxY() + dy};
        };
    };
    // A spot of the popup where the window hits the popup itself, no control of it.
    auto background = [&] {
        ui::Rect r = shown->convertRectTo(shown->bounds(), screen.get());
        for (double y = r.y + 2; y < r.maxY(); y += 4)
            for (double x = r.x + 2; x < r.maxX(); x += 4)
                if (screen->hitTest({x, y}).get() == shown.get()) return ui::Point{x, y};
        return ui::Point{-1, -1};
    };
    using At = std::function<ui::Point()>;
    struct Case {
        const char* what;
        std::function<void()> show;
        const char* control;  // pressed down on, by its text; null: a click where it is let go
        At release;
        std::string pressed;  // "" for nothing
        At down = nullptr;    // where a press with no control goes down, when not where it is let go
    } cases[] = {
        {"a click on the button", [] {}, "按钮", on("按钮"), "按钮"},
        {"a click beside it", [] {}, nullptr, [] { return ui::Point{20, 20}; }, ""},
        {"a click on its edge", [] {}, "按钮", [] { return ui::Point{101, 201}; }, "按钮"},
        {"a drag within it", [] {}, "按钮", on("按钮", 50, 0), "按钮"},
        {"let go 20 points beside it", [] {}, "按钮", on("按钮", 80, 0), ""},
        {"删除 on the delete question, let go on 取消", alert("", "确定删除此条信息?", {"删除"}), "删除", on("取消"), ""},
        {"退出登录 on the logout sheet, let go 60 points up on the dimming",
         [&] {
             auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::weak_ptr<ui::ActionSheetDelegate>(),
                                                            "取消", std::nullopt, std::vector<std::string>{"退出登录"});
             sheet->onClick = [&](ui::ActionSheet& answered, int64_t index) {
                 pressed = answered.buttonTitleAtIndex(index);
             };
             sheet->showInView(root);
             shown = sheet;
         },
         "退出登录", on("退出登录", 0, -60), ""},
        {"女 in the 性别 choice, let go on 男", alert("修改性别", "", {"女", "男"}), "女", on("男"), ""},
        {"女 let go on 女", alert("修改性别", "", {"女", "男"}), "女", on("女"), "女"},
        {"发表 in the reply box, let go 30 points below it",
         popup([&] {
             auto box = QHReadReplyView::make({0, 0, 375, 160}, 40);
             box->delegate = owner;
             box->editView()->setText("好");
             return box;
         }),
         "发表", below("发表", 30), ""},
        {"短信 on the share panel, let go on the panel",
         popup([&] {
             auto panel = QHShareButtonsView::make({0, 0, 355, QHShareButtonsView::viewForHeight()});
             panel->delegate = owner;
             return panel;
         }),
         "短信", background, ""},
        {"a tab, let go on the next tab", [] {}, "阅读", on("客户"), ""},
        {"a tab, let go on it", [] {}, "阅读", on("阅读"), "tab 1"},
        {"关于Tallyo, let go 9 points down on the row below, 意见反馈", [] {}, nullptr, rowEdge("关于Tallyo", 5), "",
         rowEdge("关于Tallyo", -4)},
        {"意见反馈, let go 9 points up on 关于Tallyo", [] {}, nullptr, rowEdge("关于Tallyo", -4), "",
         rowEdge("关于Tallyo", 5)},
        {"关于Tallyo with 9 points of jitter inside it", [] {}, nullptr, rowEdge("关于Tallyo", -13), "关于Tallyo",
         rowEdge("关于Tallyo", -4)},
        {"系统消息 in a grid, let go 9 points down on 活动消息", [] {}, nullptr, rowEdge("系统消息", 5), "",
         rowEdge("系统消息", -4)},
        {"系统消息 with 9 points of jitter inside it", [] {}, nullptr, rowEdge("系统消息", -4), "系统消息",
         rowEdge("系统消息", -13)},
        {"the disabled field over its row hands the click to the row", [] {}, nullptr,
         rowEdge("请点击手动关联", -22, 300), "请点击手动关联"},
        {"the row's label too", [] {}, nullptr, rowEdge("请点击手动关联", -22, 30), "请点击手动关联"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        pressed.clear();
        owner->chosen.clear();
        shown.reset();
        c.show();
        settle();
        const ui::Point to = c.release();
        if (c.control) {
            ui::Control* control = controlWithText(c.control, screen);
            ASSERT_NE(control, nullptr);
            input->moveTo(centreOf(*control, *screen));
            input->press();
            input->sync();
            EXPECT_TRUE(control->isHighlighted()) << "the press went down on " << c.control;
        } else {
            input->moveTo(c.down ? c.down() : to);
            input->press();
        }
        input->moveTo(to);
        input->release();
        settle();
        EXPECT_EQ(pressed.empty() ? owner->chosen : pressed, c.pressed);
        if (shown) {
            EXPECT_EQ(shown->window() != nullptr, c.pressed.empty()) << "the dialog stays unless it was answered";
        }
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        ui::Popup::dismiss(*host, ui::PopupAnimation::Fade);
        settle();
    }
}

TEST_F(RealInput, AltLeftAndThePointersBackButtonPopThePushedScreenInFrontWhenNoDialogIsUp) {
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    screen->setRootViewController(nav);
    settle();
    auto altLeft = [&] { input->altLeft(); };
    auto backButton = [&] { input->click({180, 300}, 8); };
    auto pushed = [&]() -> ui::ViewControllerPtr { return std::make_shared<ui::ViewController>(); };
    auto browser = []() -> ui::ViewControllerPtr {
        std::vector<ui::BrowserPhoto> photos(2);
        for (auto& p : photos) p.image = render::Image::filled({10, 10}, 1, ui::Color::white());
        return std::make_shared<ui::PhotoBrowser>(photos);
    };
    std::shared_ptr<ui::TextField> field;
    // A screen that draws its own bar, with a button where the back goes: marked as the back
    // (`id` "back") or another (a tab's messages); `tapped` is what the button does.
    int ownButtonTaps = 0;
    auto ownBar = [&](const char* id, std::function<void()> tapped) {
        return [&, id, tapped]() -> ui::ViewControllerPtr {
            nav->setNavigationBarHidden(true);
            auto vc = pushed();
            auto button = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
            button->setAccessibilityIdentifier(id);
            button->addTarget([&, tapped](ui::Control&) {
                ++ownButtonTaps;
                tapped();
            }, ui::TouchUpInside);
            vc->view()->addSubview(button);
            return vc;
        };
    };
    auto asks = [] {
        std::make_shared<ui::AlertView>("提示", "确定退出当前编辑？", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                        std::vector<std::string>{"确定"})
            ->show();
    };
    // A screen presented over the stack whose only way back is its 关闭 at the bar's right.
    auto presentedWithClose = [&] {
        auto vc = std::make_shared<ui::ViewController>();
        auto close = std::make_shared<ui::Button>(ui::Rect{305, 20, 70, 44});
        close->setTitle("关闭");
        close->setAccessibilityIdentifier("back");
        std::weak_ptr<ui::ViewController> weak = vc;
        close->addTarget([&, weak](ui::Control&) {
            ++ownButtonTaps;
            if (auto shown = weak.lock()) shown->dismissViewController(false);
        }, ui::TouchUpInside);
        vc->view()->addSubview(close);
        nav->presentViewController(vc, false);
    };
    // A screen whose page fills it under the bar: the pointer over it is over the page's engine.
    // The page counts the clicks it hears.
    std::shared_ptr<ui::WebView> page;
    auto withPage = [&]() -> ui::ViewControllerPtr {
        auto vc = pushed();
        page = std::make_shared<ui::WebView>(ui::Rect{0, 64, 375, 603});
        page->loadHTML("<body style='margin:0' onclick='window.clicks = (window.clicks || 0) + 1'>"
                       "<input style='width:100%;height:600px'></body>",
                       "http://127.0.0.1/");
        vc->view()->addSubview(page);
        return vc;
    };
    auto placePage = [&] { window->placeWebViews(); };  // as the window's next drawing would
    auto clickIntoPage = [&] {
        placePage();
        input->click({180, 300});
        input->sync();
    };
    auto pageClicks = [&] {
        auto value = page->evaluateScriptAndWait("document.body && document.body.onclick ? window.clicks || 0 : -1",
                                                 tallyo::test::kPageWait);
        return value.ok() && value.value().is_number() ? value.value().get<int>() : -1;
    };
    // A dialog over the loaded page: the share panel, or an alert.
    auto owner = std::make_shared<PopupOwner>();
    auto overLoadedPage = [&](std::function<void()> dialog) {
        return [&, dialog] {
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return pageClicks() == 0; }, tallyo::test::kPageWait))
                << "the page never loaded";
            placePage();
            dialog();
        };
    };
    auto sharePanel = [&] {
        owner->host = nav->topViewController().get();
        auto panel = QHShareButtonsView::make({0, 0, 355, QHShareButtonsView::viewForHeight()});
        panel->delegate = owner;
        ui::Popup::present(*nav->topViewController(), panel, ui::PopupAnimation::Fade, false);
    };
    // The back button where it can do nothing, Escape to close the dialog, then a click on the page.
    auto backEscapeAndClickThePage = [&] {
        backButton();
        settle();
        input->key(XK_Escape);
        settle();
        input->click({180, 300});
    };
    struct Case {
        const char* what;
        std::function<ui::ViewControllerPtr()> push;  // null: nothing pushed
        std::function<void()> cover;
        std::function<void()> act;
        bool popped;
        bool dialog = false;  // the cover is a dialog, which stays
        int ownTaps = 0;      // taps on the screen's own bar button
        int clicksHeard = 0;  // the clicks the page heard
    } cases[] = {
        {"Alt+Left", pushed, [] {}, altLeft, true},
        {"the pointer's back button", pushed, [] {}, backButton, true},
        {"Left alone", pushed, [] {}, [&] { input->key(XK_Left); }, false},
        {"Alt+Left with a field editing on the screen",
         [&] {
             auto vc = pushed();
             field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
             vc->view()->addSubview(field);
             return vc;
         },
         [&] {
             input->click({100, 120});
             input->sync();
             ASSERT_EQ(screen->firstResponder(), field.get());
         },
         altLeft, true},
        {"Alt+Left with an alert up",
         pushed,
         [] {
             std::make_shared<ui::AlertView>("提示", "内容", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                             std::vector<std::string>{"确定"})
                 ->show();
         },
         altLeft, false, true},
        {"the back button with an action sheet up",
         pushed,
         [&] {
             std::make_shared<ui::ActionSheet>(std::nullopt, std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                               std::nullopt, std::vector<std::string>{"拍照", "相册"})
                 ->showInView(nav->topViewController()->view());
         },
         backButton, false, true},
        {"Alt+Left with a popup up",
         pushed,
         [&] {
             ui::Popup::present(*nav->topViewController(), std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200}),
                                ui::PopupAnimation::Fade, true);
         },
         altLeft, false, true},
        {"a pushed photo browser, which shows no bar: a click closes it", browser, [] {},
         [&] { input->click({180, 300}); }, true},
        {"the pushed photo browser: Alt+Left", browser, [] {}, altLeft, true},
        {"the pushed photo browser: Escape", browser, [] {}, [&] { input->key(XK_Escape); }, true},
        {"a presented screen's own 关闭 marked as its back, at the bar's right: Alt+Left presses it", nullptr,
         presentedWithClose, altLeft, false, false, 1},
        {"the pointer's back button presses it too", nullptr, presentedWithClose, backButton, false, false, 1},
        {"at the root nothing goes", nullptr, [] {}, altLeft, false},
        {"its own back that asks first: Alt+Left asks", ownBar("back", asks), [] {}, altLeft, false, true, 1},
        {"its own back that leaves: Alt+Left presses it", ownBar("back", [&] { nav->popViewController(true); }),
         [] {}, altLeft, true, false, 1},
        {"its own back that only closes a presented screen: Alt+Left pops", ownBar("back", [] {}), [] {}, altLeft,
         true, false, 1},
        {"another button where the back goes: Alt+Left pops and leaves it alone", ownBar("messages", [] {}),
         [] {}, altLeft, true, false, 0},
        // Over a page, and with a page's keyboard, the window's back and keys are the window's.
        {"the pointer's back button over a page", withPage, placePage, backButton, true},
        {"and the next click, on the bar's back, is not lost", withPage, placePage, [&] { input->click({22, 42}); },
         true},
        {"Alt+Left after a click into a page", withPage, clickIntoPage, altLeft, true},
        {"Escape closes a popup over a page that has the keyboard", withPage,
         [&] {
             clickIntoPage();
             ui::Popup::present(*nav->topViewController(), std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200}),
                                ui::PopupAnimation::Fade, true);
         },
         [&] { input->key(XK_Escape); }, false},
        // A back that does nothing leaves the pointer as it was: the next click reaches the page.
        {"the pointer's back button under a share panel over a page, Escape, then a click on the page", withPage,
         overLoadedPage(sharePanel), backEscapeAndClickThePage, false, false, 0, 1},
        {"the pointer's back button under an alert over a page, Escape, then a click on the page", withPage,
         overLoadedPage(asks), backEscapeAndClickThePage, false, false, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ViewControllerPtr top;
        if (c.push) {
            top = c.push();
            nav->pushViewController(top, false);
        }
        settle();
        c.cover();
        settle();
        c.act();
        settle();
        const size_t expected = c.push && !c.popped ? 2 : 1;
        EXPECT_EQ(nav->viewControllers().size(), expected);
        const bool dialogStays = !ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty() ||
                                 (top && ui::Popup::current(*top));
        EXPECT_EQ(dialogStays, c.dialog);
        EXPECT_EQ(ownButtonTaps, c.ownTaps);
        if (c.clicksHeard) {
            core::RunLoop::main().runUntil([&] { return pageClicks() >= c.clicksHeard; }, tallyo::test::kPageWait);
            EXPECT_EQ(pageClicks(), c.clicksHeard) << "the clicks the page heard";
        }
        EXPECT_EQ(nav->presentedViewController(), nullptr) << "a presented screen left by its 关闭";
        if (nav->presentedViewController()) nav->dismissViewController(false);
        ownButtonTaps = 0;
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        if (top) ui::Popup::dismiss(*top, ui::PopupAnimation::Fade);
        screen->endEditing(true);
        nav->popToRootViewController(false);
        nav->setNavigationBarHidden(false);
        settle();
    }
    screen->setRootViewController(std::make_shared<ui::ViewController>());
}

// A table of one row at a spot that runs `chosen` when the row is tapped.
struct OneRow : ui::TableViewDataSource, ui::TableViewDelegate {
    std::function<void()> chosen;
    int64_t numberOfRows(ui::TableView&, int64_t) override { return 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView&, const ui::IndexPath&) override {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText("太平洋保险");
        return cell;
    }
    void didSelectRow(ui::TableView& table, const ui::IndexPath& path) override {
        table.deselectRow(path, false);
        if (chosen) chosen();
    }
};

// A back (Alt+Left, the pointer's back button) that comes while a pushed or presented screen
// still arrives is kept, one at most, and goes once the screen has arrived; one that comes while
// a screen leaves is kept too, one at most, and goes once it has gone.
TEST_F(RealInput, ABackWhileAScreenStillArrivesOrLeavesGoesOnceItHasArrivedOrGone) {
    auto nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
    screen->setRootViewController(nav);
    settle();
    auto altLeft = [&] { input->altLeft(); };
    auto backButton = [&] { input->click({180, 300}, 8); };
    auto push = [&](bool animated) {
        return [&, animated] { nav->pushViewController(std::make_shared<ui::ViewController>(), animated); };
    };
    // A screen presented over the stack whose only way back is its 关闭 marked as the back.
    auto presentWithClose = [&] {
        auto vc = std::make_shared<ui::ViewController>();
        auto close = std::make_shared<ui::Button>(ui::Rect{305, 20, 70, 44});
        close->setTitle("关闭");
        close->setAccessibilityIdentifier("back");
        std::weak_ptr<ui::ViewController> weak = vc;
        close->addTarget([weak](ui::Control&) {
            if (auto shown = weak.lock()) shown->dismissViewController(true);
        }, ui::TouchUpInside);
        vc->view()->addSubview(close);
        nav->presentViewController(vc, true);
    };
    struct Case {
        const char* what;
        std::function<void()> before;  // without animation
        std::function<void()> moves;   // the screen on its way, animated
        std::function<void()> back;
        int backs;          // how many times the back comes while the screen moves
        size_t stack;       // the screens in the stack once all has settled
        bool presented;     // a screen is still presented then
    } cases[] = {
        {"the pointer's back button while a pushed screen slides in", [] {}, push(true), backButton, 1, 1, false},
        {"Alt+Left while it slides in", [] {}, push(true), altLeft, 1, 1, false},
        {"the back button twice while it slides in: one back", push(false), push(true), backButton, 2, 2, false},
        {"Alt+Left while a screen with its own 关闭 comes up: it closes once it is up", [] {}, presentWithClose,
         altLeft, 1, 1, false},
        {"the back button while a popped screen slides out: the next goes once it has gone",
         [&] {
             push(false)();
             push(false)();
         },
         [&] { nav->popViewController(true); }, backButton, 1, 1, false},
        {"Alt+Left twice while it slides out: one back",
         [&] {
             push(false)();
             push(false)();
             push(false)();
         },
         [&] { nav->popViewController(true); }, altLeft, 2, 2, false},
        {"the back button while a presented screen goes down: the pushed one under it goes once it has gone",
         [&] {
             push(false)();
             nav->presentViewController(std::make_shared<ui::ViewController>(), false);
         },
         [&] { nav->dismissViewController(true); }, backButton, 1, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.before();
        settle();
        c.moves();
        for (int i = 0; i < c.backs; ++i) c.back();
        input->sync();
        EXPECT_TRUE(ui::touchesHeld()) << "the screen is still on its way when the back is in";
        settle();
        settle();
        EXPECT_EQ(nav->viewControllers().size(), c.stack);
        EXPECT_EQ(nav->presentedViewController() != nullptr, c.presented);
        if (nav->presentedViewController()) nav->dismissViewController(false);
        nav->popToRootViewController(false);
        settle();
    }
    screen->setRootViewController(std::make_shared<ui::ViewController>());
}

// While a screen is pushed, popped, presented or dismissed the window takes no touch, as the
// phone takes none: the second click of a double click lands nowhere, neither on what arrives
// under the pointer nor again on what the first click pressed, even where the arriving screen's
// build held the loop until the screen stood (the click counts by when it was made). A sheet's
// dimming takes no click within a double click's time of its showing. Once the screen is in, a
// click lands again.
TEST_F(RealInput, TheSecondClickOfADoubleClickLandsNowhereWhileAScreenComesOrGoes) {
    const ui::Point spot{187, 300};  // where the person double-clicks, on each screen
    const ui::Point back{30, ui::NavigationBar::kStatusBarHeight + ui::NavigationBar::kHeight / 2};
    std::shared_ptr<ui::NavigationController> nav;
    int opened = 0, arrivedPresses = 0, choices = 0, closes = 0;
    std::vector<std::shared_ptr<OneRow>> rows;
    // A screen with a button at the spot that runs `pressed`.
    auto withButton = [&](std::function<void()> pressed) {
        auto vc = std::make_shared<ui::ViewController>();
        auto button = std::make_shared<ui::Button>(ui::Rect{spot.x - 80, spot.y - 22, 160, 44});
        button->setTitle("保险产品");
        button->addTarget([pressed](ui::Control&) { pressed(); }, ui::TouchUpInside);
        vc->view()->addSubview(button);
        return vc;
    };
    // A screen with a row at the spot that runs `chosen`.
    auto withRow = [&](std::function<void()> chosen) {
        auto vc = std::make_shared<ui::ViewController>();
        auto source = std::make_shared<OneRow>();
        source->chosen = std::move(chosen);
        rows.push_back(source);
        auto table = std::make_shared<ui::TableView>(ui::Rect{0, spot.y - 22, 375, 44}, ui::TableViewStyle::Plain);
        table->setDataSource(source);
        table->setDelegate(source);
        vc->view()->addSubview(table);
        return vc;
    };
    // The screen that arrives: a button under the pointer (a product on the tool's screen).
    auto arriving = [&] { return withButton([&] { ++arrivedPresses; }); };
    // The same, whose first build, in the turn after the push, holds the loop as long as the
    // transition lasts: meanwhile the person clicks again, and the transition's time runs out
    // before the window hears the click (as on a busy machine).
    auto arrivingHeld = [&] {
        core::RunLoop::main().post([&] {
            input->click(spot);
            input->reachServer();
            g_usleep(gulong(ui::kNavigationTransitionDuration * G_USEC_PER_SEC));  // the build's own work
            core::RunLoop::main().advance(1);
        });
        return arriving();
    };
    // 计划书 where the older plan road is allowed: its sheet; 新版计划书 is a choice, 取消 closes.
    auto planSheet = [&] {
        auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                                       std::nullopt, std::vector<std::string>{"新版计划书", "老板计划书"});
        sheet->onClick = [&](ui::ActionSheet& answered, int64_t index) {
            ++(index == answered.cancelButtonIndex() ? closes : choices);
        };
        sheet->showInView(nav->topViewController()->view());
    };
    // The company grid: a click anywhere on it (its dimming) closes it.
    auto grid = [&] {
        auto vc = std::make_shared<ui::ViewController>();
        auto dimming = std::make_shared<ui::Button>(vc->view()->bounds());
        std::weak_ptr<ui::ViewController> weak = vc;
        dimming->addTarget([&, weak](ui::Control&) {
            ++closes;
            if (auto shown = weak.lock()) shown->dismissViewController(true);
        }, ui::TouchUpInside);
        vc->view()->addSubview(dimming);
        return vc;
    };
    struct Case {
        const char* what;
        std::function<ui::ViewControllerPtr()> home;
        std::function<void()> before;  // what is shown before the double click
        ui::Point at;
        // What the double click did, and then what one more click did: opened, arrivedPresses,
        // choices, closes, the screens in the stack and whether one is presented.
        std::string twice, thenOnce;
        // The arriving screen's build makes the second click itself (arrivingHeld).
        bool secondInBuild = false;
        // Where the one more click goes, when not where the double click went (on a sheet, that
        // the first click brought up where no screen moves).
        std::function<ui::Point()> then = nullptr;
    };
    const Case cases[] = {
        {"a tool that pushes a screen with a button under the pointer",
         [&] { return withButton([&] { ++opened; nav->pushViewController(arriving(), true); }); }, [] {}, spot,
         "opened 1, arrived 0, chose 0, closed 0, stack 2, presented 0",
         "opened 1, arrived 1, chose 0, closed 0, stack 2, presented 0"},
        {"a row that pushes a screen with a button under the pointer",
         [&] { return withRow([&] { ++opened; nav->pushViewController(arriving(), true); }); }, [] {}, spot,
         "opened 1, arrived 0, chose 0, closed 0, stack 2, presented 0",
         "opened 1, arrived 1, chose 0, closed 0, stack 2, presented 0"},
        {"the company button, which presents a grid a click closes",
         [&] { return withButton([&] { ++opened; nav->presentViewController(grid(), true); }); }, [] {}, spot,
         "opened 1, arrived 0, chose 0, closed 0, stack 1, presented 1",
         "opened 1, arrived 0, chose 0, closed 1, stack 1, presented 0"},
        {"a company in the presented grid, which hands the choice back and closes the grid",
         [&] { return withButton([&] { ++opened; }); },
         [&] {
             nav->presentViewController(withRow([&] {
                                            ++choices;
                                            nav->dismissViewController(true);
                                        }),
                                        false);
         },
         spot, "opened 0, arrived 0, chose 1, closed 0, stack 1, presented 0",
         "opened 1, arrived 0, chose 1, closed 0, stack 1, presented 0"},
        {"the back of the third screen in the stack",
         [&] { return withButton([&] { ++opened; }); },
         [&] {
             nav->pushViewController(std::make_shared<ui::ViewController>(), false);
             nav->pushViewController(std::make_shared<ui::ViewController>(), false);
         },
         back, "opened 0, arrived 0, chose 0, closed 0, stack 2, presented 0",
         "opened 0, arrived 0, chose 0, closed 0, stack 1, presented 0"},
        {"a tool whose arriving screen's first build holds the loop until the screen stands",
         [&] { return withButton([&] { ++opened; nav->pushViewController(arrivingHeld(), true); }); }, [] {}, spot,
         "opened 1, arrived 0, chose 0, closed 0, stack 2, presented 0",
         "opened 1, arrived 1, chose 0, closed 0, stack 2, presented 0", true},
        {"计划书, whose sheet comes up: the second click on its dimming is no 取消",
         [&] { return withButton([&] { ++opened; planSheet(); }); }, [] {}, spot,
         "opened 1, arrived 0, chose 0, closed 0, stack 1, presented 0",
         "opened 1, arrived 0, chose 1, closed 0, stack 1, presented 0", false,
         [&] {
             ui::Control* choice = controlWithText("新版计划书", screen);
             return choice ? centreOf(*choice, *screen) : ui::Point{-1, -1};
         }},
    };
    auto state = [&] {
        return "opened " + std::to_string(opened) + ", arrived " + std::to_string(arrivedPresses) + ", chose " +
               std::to_string(choices) + ", closed " + std::to_string(closes) + ", stack " +
               std::to_string(nav->viewControllers().size()) + ", presented " +
               std::to_string(nav->presentedViewController() ? 1 : 0);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        opened = arrivedPresses = choices = closes = 0;
        nav = std::make_shared<ui::NavigationController>(c.home());
        screen->setRootViewController(nav);
        c.before();
        settle();
        input->click(c.at);
        if (!c.secondInBuild) {
            input->click(c.at);
            input->sync();
            if (!c.then) {
                EXPECT_TRUE(ui::touchesHeld()) << "the screen is still on its way when both clicks are in";
            }
        }
        settle();
        if (c.secondInBuild) input->sync();  // the click the build made has been handled too
        EXPECT_EQ(state(), c.twice);
        input->click(c.then ? c.then() : c.at);
        settle();
        EXPECT_EQ(state(), c.thenOnce);
        if (nav->presentedViewController()) nav->dismissViewController(false);
        ui::ActionSheet::removeAll();
    }
    screen->setRootViewController(std::make_shared<ui::ViewController>());
}

TEST_F(RealInput, ADragMovesASliderAndReportsAsItsKindSays) {
    struct Case {
        const char* what;
        bool continuous;
        bool enabled;
        double to;  // where the drag ends, in window points
        double value;
        int reports;
    } cases[] = {
        {"a continuous slider reports the moves that change it", true, true, 337, 1, -1},
        {"one that reports at the end reports once", false, true, 337, 1, 1},
        {"a drag back to where it started still reports at the end", false, true, 52, 0, 1},
        {"a disabled slider stays", true, false, 337, 0, 0},
    };
    for (const auto& c : cases) {
        // The thumb is 28 points wide: the track runs from x 52 to 337 of this 313-point slider.
        auto slider = std::make_shared<ui::Slider>(ui::Rect{38, 300, 313, 40});
        slider->continuous = c.continuous;
        slider->setEnabled(c.enabled);
        root->addSubview(slider);
        int reports = 0;
        slider->addTarget([&](ui::Control&) { ++reports; }, ui::ValueChanged);

        input->drag({52, 320}, {c.to, 320});
        settle();
        EXPECT_DOUBLE_EQ(slider->value(), c.value) << c.what;
        if (c.reports < 0)
            EXPECT_GE(reports, 1) << c.what;
        else
            EXPECT_EQ(reports, c.reports) << c.what;
        slider->removeFromSuperview();
    }
}

TEST_F(RealInput, TypedTextReachesTheFieldClickedIntoThroughTheInputMethodUnlessADialogCoversIt) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    root->addSubview(field);
    input->typeText("lost");  // no field has focus yet
    input->click({100, 120});
    input->sync();
    ASSERT_EQ(screen->firstResponder(), field.get());
    input->typeText("Hi 5!");
    input->sync();
    EXPECT_EQ(field->text(), "Hi 5!");

    // The field keeps its focus under each dialog, and what is typed there goes nowhere.
    auto host = screen->rootViewController();
    struct Case {
        const char* what;
        std::function<void()> cover;
        const char* text;
    } cases[] = {
        {"nothing covers the field", [] {}, "1390013900077"},
        {"the photo-source sheet",
         [&] {
             std::make_shared<ui::ActionSheet>(std::nullopt, std::weak_ptr<ui::ActionSheetDelegate>(), "取消",
                                               std::nullopt, std::vector<std::string>{"拍照", "从手机相册选择"})
                 ->showInView(root);
         },
         "13900139000"},
        {"a notice",
         [] {
             std::make_shared<ui::AlertView>("提示", "请确认手机号码输入正确", std::weak_ptr<ui::AlertViewDelegate>(),
                                             std::nullopt, std::vector<std::string>{"确定"})
                 ->show();
         },
         "13900139000"},
        {"a popup",
         [&] {
             ui::Popup::present(*host, std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200}), ui::PopupAnimation::Fade,
                                true);
         },
         "13900139000"},
    };
    for (const auto& c : cases) {
        field->setText("13900139000");
        field->setSelectedRange({11, 0});
        c.cover();
        settle();
        input->typeText("77");
        settle();
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_EQ(screen->firstResponder(), field.get()) << c.what;
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
        ui::Popup::dismiss(*host, ui::PopupAnimation::Fade);
        settle();
    }
}

TEST_F(RealInput, TheClearButtonShownOnAFieldClearsItAtTheFirstClick) {
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 100, 300, 40});
    root->addSubview(field);
    const auto button = [&] {
        const ui::Rect r = field->clearButtonRect();
        return field->convertPointTo({r.midX(), r.midY()}, nullptr);
    };
    struct Case {
        const char* what;
        ui::TextFieldViewMode mode;
        bool editing;  // the field has the typing before the click
        const char* text;
    } cases[] = {
        {"always shown, at rest", ui::TextFieldViewMode::Always, false, ""},
        {"always shown, while typing", ui::TextFieldViewMode::Always, true, ""},
        {"shown unless typing, at rest", ui::TextFieldViewMode::UnlessEditing, false, ""},
        {"shown while typing, at rest: no button, the click begins the typing",
         ui::TextFieldViewMode::WhileEditing, false, "保险"},
        {"shown while typing", ui::TextFieldViewMode::WhileEditing, true, ""},
    };
    for (const auto& c : cases) {
        field->clearButtonMode = c.mode;
        field->setText("保险");
        if (c.editing) field->becomeFirstResponder();
        else field->resignFirstResponder();
        input->click(button());
        input->sync();
        EXPECT_EQ(field->text(), c.text) << c.what;
        EXPECT_TRUE(field->isEditing()) << c.what;
        input->typeText("a");
        input->sync();
        EXPECT_EQ(field->text(), c.text + std::string("a")) << c.what;
    }
}

// Counts the swipes a view's recognisers see, as a pager's would.
struct Swipes {
    int left = 0, right = 0;
    void attach(const ui::ViewPtr& view) {
        for (uint32_t direction : {uint32_t(ui::SwipeLeft), uint32_t(ui::SwipeRight)}) {
            auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([this, direction](ui::GestureRecognizer& g) {
                if (g.state() != ui::GestureState::Ended) return;
                ++(direction == ui::SwipeLeft ? left : right);
            });
            swipe->direction = direction;
            view->addGestureRecognizer(swipe);
        }
    }
};

TEST_F(RealInput, TheWheelMovesWhatAFingerWouldMoveUnderThePointer) {
    // A paged list with its load-more footer, a banner that pages sideways, and a pager that
    // turns by swipes (no scroll view of its own).
    auto list = addList({0, 64, 375, 300}, {375, 1000});
    int loads = 0;
    auto footer = ui::RefreshFooter::make([&] { ++loads; });
    list->setRefreshFooter(footer);
    auto banner = addList({0, 380, 375, 150}, {375 * 3, 150});
    banner->setPagingEnabled(true);
    // A banner at the top of the list's content, as the home list's header holds one.
    auto listBanner = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 375, 100});
    listBanner->setContentSize({375 * 3, 100});
    listBanner->setPagingEnabled(true);
    listBanner->setContentOffset({375, 0});  // its middle page, so it could turn either way
    list->addSubview(listBanner);
    auto pager = std::make_shared<ui::View>(ui::Rect{0, 540, 375, 120});
    root->addSubview(pager);
    Swipes swipes;
    swipes.attach(pager);
    const double listEnd = 1000 + ui::RefreshFooter::kHeight - 300;

    const ui::Point overList{180, 200}, overBanner{180, 450}, overPager{180, 600}, overListBanner{180, 100};
    struct Step {
        const char* what;
        ui::Point at;
        int notches;
        bool sideways;
        double listY, bannerX;
        int loads, left, right;
    } steps[] = {
        {"a notch up over the list's banner at the list's top: the list keeps it, the banner stays", overListBanner,
         -1, false, 0, 0, 0, 0, 0},
        {"a notch down the list", overList, 1, false, 40, 0, 0, 0, 0},
        {"three more", overList, 3, false, 160, 0, 0, 0, 0},
        {"back past its start", overList, -10, false, 0, 0, 0, 0, 0},
        {"down to its end: the footer loads the next page", overList, 19, false, listEnd, 0, 1, 0, 0},
        {"a plain wheel over the banner, which pages only sideways, turns it a page", overBanner, 1, false, listEnd,
         375, 1, 0, 0},
        {"sideways over the banner: one page, settled", overBanner, 1, true, listEnd, 750, 1, 0, 0},
        {"two notches, two pages, and no further than the last", overBanner, 3, true, listEnd, 750, 1, 0, 0},
        {"back one page", overBanner, -1, true, listEnd, 375, 1, 0, 0},
        {"sideways over the list: it has nowhere to go", overList, 1, true, listEnd, 375, 1, 0, 0},
        {"sideways over the pager: a swipe to the next page", overPager, 1, true, listEnd, 375, 1, 1, 0},
        {"and back", overPager, -1, true, listEnd, 375, 1, 1, 1},
    };
    for (const auto& s : steps) {
        input->wheel(s.at, s.notches, s.sideways);
        settle();
        EXPECT_EQ(list->contentOffset().y, s.listY) << s.what;
        EXPECT_EQ(banner->contentOffset().x, s.bannerX) << s.what;
        EXPECT_EQ(listBanner->contentOffset().x, 375) << s.what;
        EXPECT_FALSE(banner->isAnimatingOffset()) << s.what;
        EXPECT_EQ(loads, s.loads) << s.what;
        EXPECT_EQ(swipes.left, s.left) << s.what;
        EXPECT_EQ(swipes.right, s.right) << s.what;
    }

    // The load answered and the list is still at its end: a notch further asks nothing, as the
    // wheel asked there already; a notch back up asks for nothing, and the notch that brings the
    // list back to its end asks again.
    footer->endRefreshing();
    input->wheel(overList, 1);
    settle();
    EXPECT_EQ(loads, 1);
    input->wheel(overList, -1);
    settle();
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(list->contentOffset().y, listEnd - ui::kWheelStep);
    input->wheel(overList, 1);
    settle();
    EXPECT_EQ(loads, 2);
    footer->endRefreshing();
    input->wheel(overList, -1);
    settle();
    EXPECT_EQ(loads, 2);
    EXPECT_EQ(list->contentOffset().y, listEnd - ui::kWheelStep);

    // Shift turns the wheel sideways.
    input->keyDown(XK_Shift_L);
    input->wheel(overBanner, 1);
    input->keyUp(XK_Shift_L);
    settle();
    EXPECT_EQ(banner->contentOffset().x, 750);
    EXPECT_EQ(list->contentOffset().y, listEnd - ui::kWheelStep);
}

TEST_F(RealInput, ScrollingKeysMoveTheListUnderThePointerOrElseTheMainList) {
    auto small = addList({0, 64, 375, 200}, {375, 2000});
    auto main = addList({0, 330, 375, 337}, {375, 3000});
    auto banner = addList({0, 0, 375, 60}, {375 * 3, 60});
    banner->setPagingEnabled(true);
    auto pager = std::make_shared<ui::View>(ui::Rect{0, 270, 375, 55});
    root->addSubview(pager);
    Swipes swipes;
    swipes.attach(pager);
    const double page = 200 - 40, mainPage = 337 - 40;
    const ui::Point overSmall{180, 150}, overBanner{180, 30}, overPager{180, 300}, overNothing{700, 300};

    struct Step {
        const char* what;
        ui::Point pointer;
        unsigned keysym;
        bool shift;
        double smallY, mainY, bannerX;
        int left, right;
    } steps[] = {
        {"Page Down under the pointer", overSmall, XK_Page_Down, false, page, 0, 0, 0, 0},
        {"Space: a page on", overSmall, XK_space, false, 2 * page, 0, 0, 0, 0},
        {"Shift+Space: a page back", overSmall, XK_space, true, page, 0, 0, 0, 0},
        {"Page Up", overSmall, XK_Page_Up, false, 0, 0, 0, 0, 0},
        {"Down: a notch", overSmall, XK_Down, false, 40, 0, 0, 0, 0},
        {"Up", overSmall, XK_Up, false, 0, 0, 0, 0, 0},
        {"End", overSmall, XK_End, false, 2000 - 200, 0, 0, 0, 0},
        {"Home", overSmall, XK_Home, false, 0, 0, 0, 0, 0},
        {"Right turns the banner's page", overBanner, XK_Right, false, 0, 0, 375, 0, 0},
        {"Left turns it back", overBanner, XK_Left, false, 0, 0, 0, 0, 0},
        {"Right over a pager that turns by swipes", overPager, XK_Right, false, 0, 0, 0, 1, 0},
        {"Left there", overPager, XK_Left, false, 0, 0, 0, 1, 1},
        {"Page Down over the banner goes to the main list", overBanner, XK_Page_Down, false, 0, mainPage, 0, 1, 1},
        {"off the window: the main list", overNothing, XK_Page_Down, false, 0, 2 * mainPage, 0, 1, 1},
        {"End of the main list", overNothing, XK_End, false, 0, 3000 - 337, 0, 1, 1},
    };
    for (const auto& s : steps) {
        input->moveTo(s.pointer);
        input->key(s.keysym, s.shift);
        settle();
        EXPECT_EQ(small->contentOffset().y, s.smallY) << s.what;
        EXPECT_EQ(main->contentOffset().y, s.mainY) << s.what;
        EXPECT_EQ(banner->contentOffset().x, s.bannerX) << s.what;
        EXPECT_EQ(swipes.left, s.left) << s.what;
        EXPECT_EQ(swipes.right, s.right) << s.what;
    }

    // With a field focused, Space is text and the scrolling keys are the field's.
    auto field = std::make_shared<ui::TextField>(ui::Rect{20, 620, 300, 40});
    root->addSubview(field);
    input->click({100, 640});
    input->sync();
    ASSERT_EQ(screen->firstResponder(), field.get());
    input->moveTo(overSmall);
    input->key(XK_space);
    input->key(XK_Page_Down);
    settle();
    EXPECT_EQ(field->text(), " ");
    EXPECT_EQ(small->contentOffset().y, 0);
    EXPECT_EQ(main->contentOffset().y, 3000 - 337);
}

TEST_F(RealInput, EscapeAndReturnAnswerTheAlertOrSheetInFrontOnlyWhereThePersonChose) {
    auto behind = addList({0, 64, 375, 603}, {375, 3000});
    enum Kind { Alert, FieldAlert, Sheet };
    struct Case {
        const char* what;
        Kind kind;
        std::optional<std::string> cancel;
        std::vector<std::string> others;
        unsigned keysym;
        int64_t pressed;  // -1: none, the alert stays
        const char* typed = "";  // typed before the key, with no click into the alert's field
        std::optional<std::string> title = std::nullopt;  // a sheet's
    } cases[] = {
        {"Escape cancels an alert", Alert, "取消", {"确定"}, XK_Escape, 0},
        {"Return on a question of 取消 and 确定 presses neither", Alert, "取消", {"确定"}, XK_Return, -1},
        {"Return on a delete confirm presses neither", Alert, "取消", {"确定"}, XK_Return, -1, "", "确定删除此条信息?"},
        {"Return takes an alert's only button", Alert, "知道了", {}, XK_Return, 0},
        {"Return on a notice presses its one button", Alert, std::nullopt, {"确定"}, XK_Return, 0},
        {"Escape on an alert's only button, its cancel one", Alert, "知道了", {}, XK_Escape, 0},
        {"Escape on a notice presses its one button", Alert, std::nullopt, {"确定"}, XK_Escape, 0},
        {"Escape without a cancel button among choices does nothing", Alert, std::nullopt, {"女", "男"}, XK_Escape,
         -1},
        {"Escape on the dial question takes 取消, not the 拨打 in the cancel place", Alert, "拨打", {"取消"},
         XK_Escape, 1},
        {"Return with two choices besides cancel takes neither", Alert, "取消", {"拍照", "相册"}, XK_Return, -1},
        {"the keypad's Enter is Return", FieldAlert, "取消", {"确定"}, XK_KP_Enter, 1, "12345"},
        {"other keys only stay with the alert", Alert, "取消", {"确定"}, XK_Page_Down, -1},
        {"an alert's field has the keys at once, and Return there sends it", FieldAlert, "取消", {"确定"}, XK_Return,
         1, "12345"},
        {"Return in an alert's field with nothing typed sends it too", FieldAlert, "取消", {"确定"}, XK_Return, 1},
        {"Escape in an alert's field cancels", FieldAlert, "取消", {"确定"}, XK_Escape, 0, "12345"},
        {"Escape cancels a sheet", Sheet, "取消", {"拍照", "相册"}, XK_Escape, 2},
        {"Return on a sheet of two choices takes neither", Sheet, "取消", {"拍照", "相册"}, XK_Return, -1},
        {"Return on the logout sheet does not log out", Sheet, "取消", {"退出登录"}, XK_Return, -1},
        {"Return on the card editor's leave sheet keeps the edits", Sheet, "取消", {"确定"}, XK_Return, -1, "",
         "确定退出当前编辑？"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int64_t pressed = -1;
        std::string sent;  // the field's text when the button was pressed
        ui::ViewPtr shown;
        if (c.kind != Sheet) {
            auto alert = std::make_shared<ui::AlertView>(c.title.value_or("标题"), "内容",
                                                         std::weak_ptr<ui::AlertViewDelegate>(), c.cancel, c.others);
            if (c.kind == FieldAlert) alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
            alert->onClick = [&](ui::AlertView& answered, int64_t index) {
                pressed = index;
                if (auto field = answered.textFieldAtIndex(0)) sent = field->text();
            };
            alert->show();
            shown = alert;
            // The button drawn bold is the one Return presses; where it presses none, the cancel
            // button is, as on the phone.
            std::vector<int64_t> bold;
            for (const auto& view : alert->subviews()) {
                auto* button = dynamic_cast<ui::Button*>(view.get());
                if (button && button->titleLabel()->font() == ui::Font::boldSystem(17)) bold.push_back(button->tag());
            }
            const int64_t preferred = alert->preferredButtonIndex();
            const int64_t drawnBold = preferred >= 0 ? preferred : alert->cancelButtonIndex();
            EXPECT_EQ(bold, drawnBold >= 0 ? std::vector<int64_t>{drawnBold} : std::vector<int64_t>{});
            if (c.keysym == XK_Return || c.keysym == XK_KP_Enter) {
                EXPECT_EQ(preferred, c.pressed) << "the button Return presses is the preferred one";
            }
        } else {
            auto sheet = std::make_shared<ui::ActionSheet>(c.title, std::weak_ptr<ui::ActionSheetDelegate>(), c.cancel,
                                                           std::nullopt, c.others);
            sheet->onClick = [&](ui::ActionSheet&, int64_t index) { pressed = index; };
            sheet->showInView(root);
            shown = sheet;
        }
        input->moveTo({180, 300});
        input->typeText(c.typed);
        input->key(c.keysym);
        settle();
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(sent, c.kind == FieldAlert && c.pressed >= 0 ? c.typed : "");
        EXPECT_EQ(shown->window() != nullptr, c.pressed < 0);
        EXPECT_EQ(behind->contentOffset().y, 0) << "the list behind stays";
        ui::AlertView::removeAll();
        ui::ActionSheet::removeAll();
    }
}

TEST_F(RealInput, APopupTakesTheKeysAndEscapeClosesItAsATapBesideItOrItsCancelButtonWould) {
    auto behind = addList({0, 64, 375, 603}, {375, 3000});
    auto host = screen->rootViewController();
    auto owner = std::make_shared<PopupOwner>();
    owner->host = host.get();
    std::shared_ptr<ui::ScrollView> list;     // the popup's own list, when it has one
    std::shared_ptr<QHReadReplyView> box;     // the reply box, typed into
    struct Case {
        const char* what;
        std::function<ui::ViewPtr()> make;
        bool closesOnTapBeside;
        bool closesOnEscape;
        int cancels;
        double listY;  // where Page Down took the popup's own list
    } cases[] = {
        {"a popup a tap beside closes", [] { return std::make_shared<ui::View>(ui::Rect{0, 0, 300, 200}); }, true,
         true, 0, 0},
        {"a popup only its own buttons close stays", [] { return std::make_shared<ui::View>(ui::Rect{0, 0, 300, 200}); },
         false, false, 0, 0},
        {"a table of choices scrolls under Page Down",
         [&] {
             list = std::make_shared<ui::ScrollView>(ui::Rect{0, 0, 300, 200});
             list->setContentSize({300, 1000});
             return list;
         },
         true, true, 0, 160},
        {"the share panel: its cancel button",
         [&] {
             auto panel = QHShareButtonsView::make({0, 0, 355, QHShareButtonsView::viewForHeight()});
             panel->delegate = owner;
             return panel;
         },
         false, true, 1, 0},
        {"the reply box: its cancel button",
         [&] {
             box = QHReadReplyView::make({0, 0, 375, 160}, 40);
             box->delegate = owner;
             return box;
         },
         false, true, 1, 0},
    };
    for (const auto& c : cases) {
        list.reset();
        box.reset();
        owner->cancels = 0;
        ui::Popup::present(*host, c.make(), ui::PopupAnimation::Fade, c.closesOnTapBeside);
        settle();
        if (box) {
            box->editView()->becomeFirstResponder();
            input->typeText("ok");
            settle();
            EXPECT_EQ(box->editView()->text(), "ok") << c.what << ": typing reaches the popup's field";
        }
        input->moveTo({180, 30});  // over the dimming, beside the popup
        input->key(XK_Page_Down);
        settle();
        EXPECT_EQ(behind->contentOffset().y, 0) << c.what << ": the list behind stays";
        if (list) {
            EXPECT_EQ(list->contentOffset().y, c.listY) << c.what;
        }
        input->key(XK_Escape);
        settle();
        EXPECT_EQ(ui::Popup::current(*host) == nullptr, c.closesOnEscape) << c.what;
        EXPECT_EQ(owner->cancels, c.cancels) << c.what;
        ui::Popup::dismiss(*host, ui::PopupAnimation::Fade);
        settle();
    }
}

TEST_F(RealInput, ARightClickIsALongPressAtOnceAndNothingElse) {
    auto pressable = std::make_shared<ui::View>(ui::Rect{20, 100, 200, 80});
    root->addSubview(pressable);
    std::vector<ui::GestureState> presses;
    auto longPress = std::make_shared<ui::LongPressGestureRecognizer>(
        [&](ui::GestureRecognizer& g) { presses.push_back(g.state()); });
    pressable->addGestureRecognizer(longPress);
    int taps = 0;
    pressable->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer&) { ++taps; }));
    auto button = std::make_shared<ui::Button>(ui::Rect{20, 300, 200, 44});
    root->addSubview(button);
    int buttonTaps = 0;
    button->addTarget([&](ui::Control&) { ++buttonTaps; }, ui::TouchUpInside);

    struct Step {
        const char* what;
        ui::Point at;
        int button;
        size_t presses;
        int taps, buttonTaps;
    } steps[] = {
        {"a right click: the long press, without waiting its time", {100, 140}, 3, 2, 0, 0},
        {"a left click there is a tap", {100, 140}, 1, 2, 1, 0},
        {"a right click on a button taps nothing", {100, 322}, 3, 2, 1, 0},
        {"a left click on it does", {100, 322}, 1, 2, 1, 1},
    };
    for (const auto& s : steps) {
        input->click(s.at, s.button);
        input->sync();  // the clock stands still: nothing waited for a held duration
        EXPECT_EQ(presses.size(), s.presses) << s.what;
        EXPECT_EQ(taps, s.taps) << s.what;
        EXPECT_EQ(buttonTaps, s.buttonTaps) << s.what;
    }
    EXPECT_EQ(presses, (std::vector<ui::GestureState>{ui::GestureState::Began, ui::GestureState::Ended}));
}

// Rows of which the odd numbers can be deleted; a delete removes the row.
class Deletable : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::vector<std::string> rows{"零", "一", "二", "三", "四", "五"};
    std::vector<std::string> deleted;
    int64_t numberOfRows(ui::TableView&, int64_t) override { return int64_t(rows.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& table, const ui::IndexPath& path) override {
        auto cell = table.dequeueReusableCell("Row");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Row");
        cell->textLabel()->setText(rows[size_t(path.row)]);
        return cell;
    }
    bool canEditRow(ui::TableView&, const ui::IndexPath& path) override {
        const std::string& row = rows[size_t(path.row)];
        return row == "一" || row == "三" || row == "五";
    }
    void commitEditingStyle(ui::TableView& table, ui::TableViewCellEditingStyle, const ui::IndexPath& path) override {
        deleted.push_back(rows[size_t(path.row)]);
        rows.erase(rows.begin() + path.row);
        (void)table.deleteRows({path}, ui::TableViewRowAnimation::None);
    }
    std::string titleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override { return "删除"; }
};

TEST_F(RealInput, ARowIsSwipedOpenAndDeletedWithThePointerOrTheWheel) {
    // The list lies in a pager that turns by swipes, as the customer tab's lists do.
    auto pager = std::make_shared<ui::View>(root->bounds());
    root->addSubview(pager);
    Swipes swipes;
    swipes.attach(pager);
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 64, 375, 400}, ui::TableViewStyle::Plain);
    auto rows = std::make_shared<Deletable>();
    table->setDataSource(rows);
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(rows));
    pager->addSubview(table);
    table->reloadData();
    table->layoutIfNeeded();
    auto rowCenter = [&](int64_t row, double dx = 0, double dy = 0) {
        ui::Rect r = table->rectForRow({0, row});
        ui::Point p = table->convertPointTo(r.center(), screen.get());
        return ui::Point{p.x + dx, p.y + dy};
    };
    auto deleteButtonCenter = [&] {
        auto path = table->indexPathForDeleteConfirmation();
        auto cell = path ? table->cellForRow(*path) : nullptr;
        auto button = cell ? cell->deleteConfirmationButton() : nullptr;
        if (!button) return ui::Point{-1, -1};
        return button->convertPointTo(button->bounds().center(), screen.get());
    };

    struct Step {
        const char* what;
        std::function<void()> act;
        std::optional<int64_t> open;  // the row showing its delete button
        std::vector<std::string> deleted;
        int pagerSwipes;
    } steps[] = {
        {"a drag to the left over a row that can go opens its button",
         [&] { input->drag(rowCenter(1, 100), rowCenter(1, -60)); }, 1, {}, 0},
        {"a click on the button deletes it", [&] { input->click(deleteButtonCenter()); }, std::nullopt, {"一"}, 0},
        {"a sideways notch over a row that can go opens it", [&] { input->wheel(rowCenter(2), 1, true); }, 2, {"一"}, 0},
        {"Escape closes it", [&] { input->key(XK_Escape); }, std::nullopt, {"一"}, 0},
        {"the notch opens it again", [&] { input->wheel(rowCenter(2), 1, true); }, 2, {"一"}, 0},
        {"Escape with the pointer off the list closes it too",
         [&] {
             input->moveTo({180, 600});
             input->key(XK_Escape);
         },
         std::nullopt, {"一"}, 0},
        {"and the notch opens it once more", [&] { input->wheel(rowCenter(2), 1, true); }, 2, {"一"}, 0},
        {"a click elsewhere only closes it", [&] { input->click(rowCenter(0)); }, std::nullopt, {"一"}, 0},
        {"over a row that cannot go, the swipe turns the pager", [&] { input->wheel(rowCenter(0), 1, true); },
         std::nullopt, {"一"}, 1},
        {"a drag that drifts down onto a row that cannot go opens the row it began on",
         [&] { input->drag(rowCenter(2, 100), rowCenter(2, -60, 30)); }, 2, {"一"}, 1},
        {"a click elsewhere closes it again", [&] { input->click(rowCenter(0)); }, std::nullopt, {"一"}, 1},
        {"a drag that drifts from a row that cannot go onto one that can turns the pager",
         [&] { input->drag(rowCenter(1, 100), rowCenter(1, -60, 30)); }, std::nullopt, {"一"}, 2},
    };
    for (const auto& s : steps) {
        s.act();
        settle();
        table->layoutIfNeeded();
        EXPECT_EQ(table->indexPathForDeleteConfirmation().has_value(), s.open.has_value()) << s.what;
        if (s.open && table->indexPathForDeleteConfirmation()) {
            EXPECT_EQ(table->indexPathForDeleteConfirmation()->row, *s.open) << s.what;
        }
        EXPECT_EQ(rows->deleted, s.deleted) << s.what;
        EXPECT_EQ(swipes.left, s.pagerSwipes) << s.what;
    }
}


// The engine calls a script's a.click() a clicked link and gives its gesture to timers a
// handler sets; only what a person's click or key on the main document makes while the page
// answers it is the person's navigation, and one input makes at most one.
class RealWebInput : public tallyo::test::DesktopWindowTest {
protected:
    // A web view over `frame` in the window, with `html` served from the loopback and loaded;
    // none where there is no web engine.
    std::shared_ptr<ui::WebView> loadedPage(const ui::Rect& frame, const std::string& html) {
        auto web = std::make_shared<ui::WebView>(frame);
        if (!web->isAvailable()) return nullptr;
        root->addSubview(web);
        window->placeWebViews();  // as the window's next drawing would
        server.on("/page", tallyo::test::Reply::text(html, "text/html; charset=utf-8"));
        web->loadURL(server.url("page"));
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !web->isLoading() && !web->url().empty(); },
                                                   tallyo::test::kPageWait));
        return web;
    }

    tallyo::test::LoopbackServer server;
};

TEST_F(RealWebInput, OnlyAPersonsClickMakesANavigationTheirsItsOwnClicksAreNotAndAViewOverThePageTakesTheKeysBack) {
    if (!ready()) return;
    auto web = std::make_shared<ui::WebView>(ui::Rect{0, 64, 375, 560});
    if (!web->isAvailable()) GTEST_SKIP() << "no web engine";
    root->addSubview(web);
    window->placeWebViews();  // as the window's next drawing would
    // Bands 62 points high, from the top: a link whose handler clicks another, a plain link, a
    // button that sets the location, a frame with a link, a blank band whose press handler
    // clicks a link half a second later, a link whose handler clicks the frame's link, and a
    // band whose click handler clicks a link 0.7 s later and then keeps the page busy for
    // 0.8 s (as a loaded machine may, so that what the click queued without delay runs after the
    // late timer is due, while the engine still gives the timer the click's gesture, which lasts
    // a second), a form sent by GET (a field at the left, its submit button at the right) and two
    // forms sent by POST (their submit buttons): at the right one whose own submit handler keeps
    // the page busy (half a second, or as long as `window.checking` says), as a slow page
    // checking what was typed may, so that the form goes after the person's window by the page's
    // clock, as it would on a starved process.
    // The page also clicks a link by itself once loaded.
    server.on("/page", tallyo::test::Reply::text(
                           "<body style='margin:0'>"
                           "<a href='tapped' style='display:block;height:62px' "
                           "onclick=\"document.getElementById('own').click()\">tapped</a>"
                           "<a href='plain' style='display:block;height:62px'>plain</a>"
                           "<button style='display:block;width:100%;height:62px' "
                           "onclick=\"location.href = 'moved'\">moved</button>"
                           "<iframe style='display:block;border:0;width:100%;height:62px' srcdoc=\"<body "
                           "style='margin:0'><a href='framed' style='display:block;height:62px'>framed</a>\"></iframe>"
                           "<div style='height:62px' onmousedown=\"setTimeout(() => "
                           "document.getElementById('own').click(), 500)\"></div>"
                           "<a href='outer' style='display:block;height:62px' onclick=\"document.querySelector("
                           "'iframe').contentDocument.querySelector('a').click()\">outer</a>"
                           "<div style='height:62px' onclick=\"setTimeout(() => document.getElementById('own').click(), 700); "
                           "const until = performance.now() + 800; while (performance.now() < until) {}\"></div>"
                           "<form action='sent' style='display:flex;margin:0;height:62px'>"
                           "<input name='q' value='一 x' style='width:50%'><button style='width:50%'>sent</button></form>"
                           "<div style='display:flex;height:62px'>"
                           "<form action='posted' method='post' style='margin:0;width:50%'>"
                           "<button style='display:block;width:100%;height:62px'>posted</button></form>"
                           "<form action='checked' method='post' style='margin:0;width:50%' onsubmit=\"const until = "
                           "performance.now() + (window.checking || 500); while (performance.now() < until) {}\">"
                           "<button style='display:block;width:100%;height:62px'>checked</button></form></div>"
                           "<a id='own' href='own'>own</a>"
                           "<script>addEventListener('load', () => setTimeout(() => "
                           "document.getElementById('own').click(), 0)); "
                           "addEventListener('keydown', e => { window.keys = (window.keys || '') + e.key; "
                           "const until = performance.now() + (window.slow || 0); "
                           "while (performance.now() < until) {} })"
                           "</script></body>",
                           "text/html; charset=utf-8"));
    using Type = ui::WebNavigationType;
    using Asked = std::vector<std::tuple<std::string, Type, bool>>;
    Asked asked;
    web->shouldStartLoad = [&](const ui::WebNavigation& navigation) {
        if (navigation.url == server.url("page") || navigation.url.rfind("about:", 0) == 0) return true;
        asked.emplace_back(navigation.url, navigation.type, navigation.madeByPerson);
        return false;
    };
    auto waitForAsked = [&](size_t count) {
        return core::RunLoop::main().runUntil([&] { return asked.size() >= count; }, tallyo::test::kPageWait);
    };
    web->loadURL(server.url("page"));
    ASSERT_TRUE(waitForAsked(1));
    EXPECT_EQ(asked, (Asked{{server.url("own"), Type::Other, false}}));

    struct Case {
        const char* what;
        double band;  // the page's band clicked, from 0 at the top; below 0: no click
        std::optional<unsigned> key;  // pressed after the click
        Asked asked;
        double x = 150;  // where across the band
        const char* script = nullptr;  // run first by the app, not as a person
    };
    const Case cases[] = {
        // Return, on nothing the page takes (nothing has the keys yet), leaves nothing for the
        // press's late click.
        {"a press whose handler clicks later, then Return", 4, XK_Return, {{server.url("own"), Type::Other, false}}},
        // The handler's click comes first and takes the tap; the link's own navigation is the page's.
        {"a link whose handler clicks another", 0, {},
         {{server.url("own"), Type::LinkClicked, true}, {server.url("tapped"), Type::Other, false}}},
        {"a link", 1, {}, {{server.url("plain"), Type::LinkClicked, true}}},
        {"a button that sets the location", 2, {}, {{server.url("moved"), Type::Other, true}}},
        {"a frame's link", 3, {}, {{server.url("framed"), Type::Other, false}}},
        // The frame's navigation is the page's, and leaves the click to the link's own.
        {"a link whose handler clicks the frame's link", 5, {},
         {{server.url("framed"), Type::Other, false}, {server.url("outer"), Type::LinkClicked, true}}},
        {"a click whose handler clicks late and keeps the page busy", 6, {}, {{server.url("own"), Type::Other, false}}},
        // A form the person sends moves the page as a link does.
        {"a form's submit button", 7, {}, {{server.url("sent?q=%E4%B8%80+x"), Type::FormSubmitted, true}}, 280},
        // The page keeps its own keys: Return in its field sends the form.
        {"Return in a form's field", 7, XK_Return, {{server.url("sent?q=%E4%B8%80+x"), Type::FormSubmitted, true}}, 140},
        {"a POST form's submit button", 8, {}, {{server.url("posted"), Type::FormSubmitted, true}}},
        // The page's slow handler does not stop the form the person sent from being theirs.
        {"a POST form whose submit handler keeps the page busy", 8, {},
         {{server.url("checked"), Type::FormSubmitted, true}}, 280},
        // However long a person's form takes in its handler, within the while a browser keeps a
        // person's activation.
        {"a POST form whose submit handler keeps the page busy for a second", 8, {},
         {{server.url("checked"), Type::FormSubmitted, true}}, 280, "window.checking = 1000"},
        {"a POST form whose submit handler keeps the page busy for two seconds", 8, {},
         {{server.url("checked"), Type::FormSubmitted, true}}, 280, "window.checking = 2000"},
        {"a POST form whose submit handler keeps the page busy for three seconds", 8, {},
         {{server.url("checked"), Type::FormSubmitted, true}}, 280, "window.checking = 3000"},
        // The page's own submit, with no person or after a person's click on something else,
        // is the page's, however slow its handler.
        {"a page timer that sends the slow form, with no person", -1, {},
         {{server.url("checked"), Type::Other, false}}, 150,
         "window.checking = 1000; setTimeout(() => document.querySelector('form[action=checked]').requestSubmit(), 100)"},
        {"a page timer that sends the slow form after a click into the page's field", 7, {},
         {{server.url("checked"), Type::Other, false}}, 140,
         "addEventListener('click', () => setTimeout(() => document.querySelector('form[action=checked]')"
         ".requestSubmit(), 300), {once: true})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        if (c.script) web->evaluateScript(c.script);
        if (c.band >= 0) input->click({c.x, 64 + 62 * c.band + 31});
        if (c.key) input->key(*c.key);
        ASSERT_TRUE(waitForAsked(c.asked.size()));
        // What the click made has been asked once the page answers the app after it.
        bool answered = false;
        web->evaluateScript("1", [&](const Json&, const std::optional<std::string>&) { answered = true; });
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return answered; }, tallyo::test::kPageWait));
        EXPECT_EQ(asked, c.asked);
    }

    // A click on its field gives the page the keyboard; from the moment something comes in front
    // of the page, what is typed goes there and none of it to the page. Whether the page heard
    // any shows when it hears the next key, typed into its field again.
    auto pageKeys = [&] {
        auto value = web->evaluateScriptAndWait("window.keys", tallyo::test::kPageWait);
        return value.ok() && value.value().is_string() ? value.value().get<std::string>() : std::string("?");
    };
    const ui::Point pageField{140, 64 + 62 * 7 + 31};
    auto cover = std::make_shared<ui::View>(root->bounds());
    std::shared_ptr<ui::AlertView> alert;
    std::function<void()> raised;
    // Raised by a source of the main loop of its own, not at a drawing of the window.
    auto fromLoop = [&](std::function<void()> raise) {
        raised = std::move(raise);
        g_idle_add(+[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        }, &raised);
    };
    auto secureAlert = [&] {
        alert = std::make_shared<ui::AlertView>("请输入密码", "", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                std::vector<std::string>{"确定"});
        alert->setAlertViewStyle(ui::AlertViewStyle::SecureTextInput);
        alert->show();
    };
    struct Front {
        const char* what;
        std::function<void()> raiseAndType;  // brings it in front, then "abc" is typed at once
        const char* alertHolds;              // what the alert's field holds after; null: no alert
        const char* typedBefore = "";        // typed into the page just before
    } fronts[] = {
        {"a view over all of the page, placed as a drawing places it",
         [&] {
             root->addSubview(cover);
             window->placeWebViews();
             input->typeText("abc");
         },
         nullptr},
        {"a secure alert raised outside a drawing",
         [&] {
             fromLoop([&] {
                 secureAlert();
                 input->typeText("abc");
             });
         },
         "abc"},
        // Keys typed into the page where no field of it has the focus: the page hears them and
        // its engine hands each back unused, once it has looked at it. The page is slow to hear
        // them, so the dialog comes while they are all on their way.
        {"a secure alert raised while keys typed into the page are on their way back from it",
         [&] {
             ASSERT_TRUE(web->evaluateScriptAndWait("window.slow = 150; document.activeElement.blur()",
                                                    tallyo::test::kPageWait)
                             .ok());
             input->typeText("vwxyz");
             input->sync();
             fromLoop([&] {
                 secureAlert();
                 input->typeText("abc");
             });
         },
         "abc", "vwxyz"},
    };
    // A click on the page's field, and the page has the keyboard once the engine says so.
    auto clickIntoPage = [&] {
        input->click(pageField);
        return core::RunLoop::main().runUntil([&] {
            auto value = web->evaluateScriptAndWait("document.hasFocus() && document.activeElement.name == 'q'",
                                                    tallyo::test::kPageWait);
            return value.ok() && value.value() == Json(true);
        }, tallyo::test::kPageWait);
    };
    for (const auto& f : fronts) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(clickIntoPage()) << "the page's field never had the keyboard";
        ASSERT_TRUE(web->evaluateScriptAndWait("window.keys = ''", tallyo::test::kPageWait).ok());
        alert.reset();
        f.raiseAndType();
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return !f.alertHolds || alert; }, tallyo::test::kPageWait));
        // The page hears the keys typed into it before; its engine has handed back each it did
        // not use by the time the page answers after the last, and the window has taken them once
        // it answers the sync that follows.
        std::string heard;
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] {
            heard = pageKeys();
            return heard.size() >= std::strlen(f.typedBefore);
        }, tallyo::test::kPageWait)) << "the page heard " << heard;
        input->sync();
        EXPECT_EQ(heard, f.typedBefore);
        if (f.alertHolds) {
            EXPECT_EQ(alert->textFieldAtIndex(0)->text(), f.alertHolds);
        }
        ASSERT_TRUE(web->evaluateScriptAndWait("window.slow = 0; window.keys = ''", tallyo::test::kPageWait).ok());
        ui::AlertView::removeAll();
        cover->removeFromSuperview();
        window->placeWebViews();
        ASSERT_TRUE(clickIntoPage()) << "the page's field never had the keyboard back";
        input->key(XK_z);
        core::RunLoop::main().runUntil([&] { return pageKeys().find('z') != std::string::npos; },
                                       tallyo::test::kPageWait);
        EXPECT_EQ(pageKeys(), "z") << "the keys the page heard";
    }
}

// A person typing into a page's field when the app's dialog comes, who closes it by a click,
// Escape or Return, goes on typing into that field: the page that had the keyboard has it again
// once the last dialog has gone, and hears nothing of the key that closed it. Where the dialog's
// button set a field of the app's own editing, the keys go there.
TEST_F(RealWebInput, APersonTypingIntoAPageGoesOnTypingThereOnceTheAppsDialogHasGone) {
    if (!ready()) return;
    auto web = loadedPage({0, 64, 375, 560}, "<body style='margin:0'><input id='f' style='width:300px;height:40px'>"
                                              "<script>window.ups = ''; "
                                              "addEventListener('keyup', e => { window.ups += e.key; })</script></body>");
    if (!web) GTEST_SKIP() << "no web engine";
    if (HasFailure()) return;
    auto appField = std::make_shared<ui::TextField>(ui::Rect{20, 20, 200, 30});
    root->addSubview(appField);
    auto pageSays = [&](const std::string& script) {
        auto value = web->evaluateScriptAndWait(script, tallyo::test::kPageWait);
        return value.ok() && value.value().is_string() ? value.value().get<std::string>() : std::string("?");
    };
    // What the page's field holds and the key releases the page heard, once both hold `typed`.
    auto pageHolds = [&](const std::string& typed) {
        std::string field, ups;
        core::RunLoop::main().runUntil([&] {
            field = pageSays("document.getElementById('f').value");
            ups = pageSays("window.ups");
            return field == typed && ups == typed;
        }, tallyo::test::kPageWait);
        return std::make_pair(field, ups);
    };

    std::vector<std::shared_ptr<ui::AlertView>> alerts;
    auto notice = [&] {
        alerts.push_back(std::make_shared<ui::AlertView>("提示", "分享数据获取失败",
                                                         std::weak_ptr<ui::AlertViewDelegate>(), "确定"));
        alerts.back()->show();
    };
    auto dialQuestion = [&] {
        alerts.push_back(std::make_shared<ui::AlertView>("10086", "", std::weak_ptr<ui::AlertViewDelegate>(), "取消",
                                                         std::vector<std::string>{"拨打"}));
        alerts.back()->show();
    };
    auto clickOn = [&](const std::string& title) {
        ui::Control* button = alerts.empty() ? nullptr : controlWithText(title, alerts.back());
        ASSERT_TRUE(button) << title;
        input->click(centreOf(*button, *screen));
    };
    struct Case {
        const char* what;
        std::function<void()> raise;  // the dialogs, raised by the main loop as an answer raises them
        std::function<void()> close;
        const char* pageHolds = "abcd";
        const char* appFieldHolds = "";
    } cases[] = {
        {"the notice, closed by a click on its button", notice, [&] { clickOn("确定"); }},
        {"the notice, closed by Escape", notice, [&] { input->key(XK_Escape); }},
        {"the notice, closed by Return", notice, [&] { input->key(XK_Return); }},
        {"the question to dial, closed by a click on 取消", dialQuestion, [&] { clickOn("取消"); }},
        {"two notices, one over the other, each closed by Escape",
         [&] {
             notice();
             notice();
         },
         [&] {
             input->key(XK_Escape);
             input->key(XK_Escape);
         }},
        {"a notice whose button sets a field of the app's editing",
         [&] {
             notice();
             alerts.back()->onClick = [&](ui::AlertView&, int64_t) { appField->becomeFirstResponder(); };
         },
         [&] { clickOn("确定"); }, "ab", "cd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The page's field has the keyboard: from the case before, else by a click into it (only
        // then: clicks on the page a while apart count as a double click, which selects a word).
        auto fieldHasKeys = [&] {
            return pageSays("String(document.hasFocus() && document.activeElement.id == 'f')") == "true";
        };
        if (!fieldHasKeys()) {
            input->click({150, 64 + 20});
            ASSERT_TRUE(core::RunLoop::main().runUntil(fieldHasKeys, tallyo::test::kPageWait))
                << "the page's field never had the keyboard";
        }
        ASSERT_EQ(pageSays("document.getElementById('f').value = ''; window.ups = ''"), "");
        input->typeText("ab");
        ASSERT_EQ(pageHolds("ab"), std::make_pair(std::string("ab"), std::string("ab")));
        std::function<void()> raise = c.raise;
        g_idle_add(+[](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        }, &raise);
        ASSERT_TRUE(core::RunLoop::main().runUntil([&] { return screen->frontDialog() != nullptr; }, tallyo::test::kPageWait));
        // As the window's next drawing would place the page under the dialog.
        window->placeWebViews();
        c.close();
        input->typeText("cd");
        input->sync();
        EXPECT_EQ(screen->frontDialog(), nullptr);
        const std::string holds = c.pageHolds;
        EXPECT_EQ(pageHolds(holds), std::make_pair(holds, holds)) << "what the page's field holds, and the releases it heard";
        EXPECT_EQ(appField->text(), c.appFieldHolds);
        alerts.clear();
    }
    appField->resignFirstResponder();
}

// What is drawn after a page (a strip over its top, a HUD, a panel over its lower part, a cover
// over all of it) shows over the page and takes the clicks there, the page keeps the clicks on
// the rest of it, and a page under a panel stays where the reader scrolled it.
TEST_F(RealWebInput, WhatIsDrawnAfterAPageShowsOverItAndTakesItsClicksAndThePageUnderItKeepsItsScroll) {
    if (!ready()) return;
    auto web = loadedPage({0, 64, 375, 603}, "<body style='margin:0;background:#f0f;height:3000px' "
                                              "onmousedown='window.downs = (window.downs || 0) + 1' "
                                              "onclick='window.clicks = (window.clicks || 0) + 1'></body>");
    if (!web) GTEST_SKIP() << "no web engine";
    if (HasFailure()) return;
    ASSERT_TRUE(web->evaluateScriptAndWait("scrollTo(0, 500); scrollY", tallyo::test::kPageWait).ok());
    auto pageNumber = [&](const std::string& script) {
        auto value = web->evaluateScriptAndWait(script, tallyo::test::kPageWait);
        return value.ok() && value.value().is_number() ? value.value().get<double>() : -1.0;
    };
    // The engine paints the loaded page in a frame of its own.
    ASSERT_TRUE(core::RunLoop::main().runUntil([&] {
        tallyo::test::showNextFrame(*window);
        return tallyo::test::sameColour(tallyo::test::composedPicture(*window).at(187, 300), 0xFFFF00FF);
    }, tallyo::test::kPageWait)) << "the page never showed";
    double pageDowns = 0, pageClicks = 0;  // the presses the page has had, and the clicks they made
    auto waitForPage = [&](double downs, double clicks) {
        core::RunLoop::main().runUntil([&] {
            return pageNumber("window.downs || 0") >= downs && pageNumber("window.clicks || 0") >= clicks;
        }, tallyo::test::kPageWait);
        EXPECT_EQ(pageNumber("window.downs || 0"), downs) << "the presses that reached the page";
        EXPECT_EQ(pageNumber("window.clicks || 0"), clicks) << "the clicks the page heard";
    };

    std::string pressed;
    auto button = [&](const std::string& title, ui::Rect frame, ui::Color colour) {
        auto made = std::make_shared<ui::Button>(frame);
        made->setTitle(title);
        made->setTitleColor(ui::Color::black());
        made->setBackgroundColor(colour);
        made->addTarget([&pressed, title](ui::Control&) { pressed = title; }, ui::TouchUpInside);
        return made;
    };
    // The team page's period strip over the top of its page.
    auto strip = std::make_shared<ui::View>(ui::Rect{0, 64, 375, 40});
    strip->setBackgroundColor(ui::Color::white());
    strip->addSubview(button("今天", {0, 0, 125, 40}, ui::Color::white()));
    strip->addSubview(button("最近一周", {125, 0, 125, 40}, ui::Color::gray(0.9)));
    strip->addSubview(button("最近一个月", {250, 0, 125, 40}, ui::Color::white()));
    auto hud = std::make_shared<ui::View>(ui::Rect{137, 300, 100, 100});
    hud->setBackgroundColor(ui::Color::gray(0, 0.8));
    // A share panel over the page's lower part, with a button of its own.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 467, 375, 200});
    panel->setBackgroundColor(ui::Color::gray(0.95));
    panel->addSubview(button("短信", {20, 20, 80, 80}, ui::Color::rgb(0x3399E6)));
    auto cover = std::make_shared<ui::View>(root->bounds());
    cover->setBackgroundColor(ui::Color::gray(0, 0.4));
    cover->addSubview(button("确定", {100, 300, 175, 44}, ui::Color::white()));

    struct Case {
        const char* what;
        ui::ViewPtr over;      // laid over the page
        ui::Point click;       // a real click there
        std::string pressing;  // what the click presses ("" for nothing of ours)
        bool pageGetsIt;       // the page sees the press
        // Where the button, held down from `click`, is let go after moving there (else where it
        // went down); and whether the page's press then makes a click.
        std::optional<ui::Point> letGo = std::nullopt;
        bool clicks = true;
    } cases[] = {
        {"最近一周 on the strip over the page's top", strip, {187, 84}, "最近一周", false},
        {"今天 on it", strip, {60, 84}, "今天", false},
        {"the page below the strip", strip, {187, 300}, "", true},
        {"a HUD in the middle", hud, {187, 350}, "", false},
        {"beside the HUD, the page", hud, {60, 350}, "", true},
        {"短信 on a panel over the page's lower part", panel, {60, 527}, "短信", false},
        {"the panel beside its button", panel, {300, 600}, "", false},
        {"the page above the panel", panel, {187, 200}, "", true},
        // The page's gesture is cancelled where it is let go over our own drawing.
        {"a press on the page let go on 短信 over it presses neither", panel, {60, 420}, "", true, ui::Point{60, 527},
         false},
        {"a press on the page let go on the panel beside its button clicks nothing", panel, {300, 420}, "", true,
         ui::Point{300, 600}, false},
        {"a press on the page let go lower on the page clicks it", panel, {60, 300}, "", true, ui::Point{60, 420}},
        // No view here turns by swipes: a press moved sideways as far as one stays the page's.
        {"a press on the page moved sideways and let go on it clicks it", panel, {40, 300}, "", true,
         ui::Point{300, 300}},
        {"确定 on a cover over all of it", cover, {187, 322}, "确定", false},
        {"the cover beside it", cover, {187, 200}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        root->addSubview(c.over);
        tallyo::test::showNextFrame(*window);
        // Seen: every pixel the drawing puts over the page is what the window shows.
        const auto drawn = tallyo::test::drawnPicture(*screen);
        const auto seen = tallyo::test::composedPicture(*window);
        ASSERT_GE(seen.width, drawn.width);
        ASSERT_GE(seen.height, drawn.height);
        const ui::Rect over = c.over->convertRectTo(c.over->bounds(), screen.get()).intersection(web->frame());
        EXPECT_EQ(tallyo::test::hiddenPixels(drawn, seen, over), 0) << "pixels drawn over the page that do not show";
        // The page shows where nothing is drawn over it.
        if (c.pageGetsIt) {
            EXPECT_TRUE(tallyo::test::sameColour(seen.at(int(c.click.x), int(c.click.y)), 0xFFFF00FF));
        }
        // Touched: a real click there.
        pressed.clear();
        if (c.letGo)
            input->drag(c.click, *c.letGo);
        else
            input->click(c.click);
        input->sync();
        EXPECT_EQ(pressed, c.pressing);
        // The page answers its input in a process of its own: a click it got is waited for; one
        // it should not have got would show in the count at the next it gets.
        if (c.pageGetsIt) ++pageDowns;
        if (c.pageGetsIt && c.clicks) ++pageClicks;
        waitForPage(pageDowns, pageClicks);
        // The page stays where it was scrolled, under the view and after it.
        EXPECT_EQ(pageNumber("scrollY"), 500);
        c.over->removeFromSuperview();
    }
    tallyo::test::showNextFrame(*window);
    input->click({187, 300});
    waitForPage(pageDowns + 1, pageClicks + 1);
}

}  // namespace

namespace {

using customers_test::Reply;

// The customer tab in the window of a signed-in agent, against a loopback server: its care and
// nearby pages are the real ones, the nearby page is the server's own, and a row of it opens the
// real customer home.
class RealCustomerTabInput : public customers_test::CustomersTest {
protected:
    void SetUp() override {
        if (!desktop::initialise()) GTEST_SKIP() << "no display (run the tests under xvfb-run)";
        CustomersTest::SetUp();
        auto& registry = ui::ScreenRegistry::shared();
        registry.add<QHRemindCareViewController>("QHRemindCareViewController");
        registry.add<QHNearCustomersViewController>("QHNearCustomersViewController");
        registry.add<QHCustomerHomeViewController>("QHCustomerHomeViewController");
        core::Settings::shared().set("web.mapLocation", Json{{"latitude", 31.2304}, {"longitude", 121.4737}});
        server.on("/address_bookv5", "list", Reply::envelope(0, "ok", Json::array()));
        server.on("/address_book_record", "list", Reply::envelope(0, "ok", Json::array()));
        server.on("/address_book_news", Reply::envelope(0, "ok", Json::array()));
        server.on("/geturl", "clientpoint",
                  Reply::envelope(0, "ok", {{"url", server.url("pages/customers/nearby.html")}}));
        server.on("/pages/customers/nearby.html", Reply::text(tallyo::test::readFixture("pages/customers/nearby.html"),
                                                              "text/html; charset=utf-8"));
        tab = std::make_shared<QHCustomerViewController>();
        show(tab);
        tallyo::test::presentWithInput(window, shown, input);
    }
    void TearDown() override {
        input.reset();
        shown.reset();
        CustomersTest::TearDown();
    }

    // Turns the tab to `page` by its title, and lets the turn end and the page's load.
    void turnTo(int64_t page) {
        ASSERT_TRUE(ui::test::tap(tab->buttonArray[size_t(page)]));
        ui::test::settle();
        ASSERT_EQ(tab->currentPage(), page);
        const auto shownPage = tab->pageContent[size_t(page)]->view();
        ASSERT_TRUE(waitUntil([&] {
            const auto huds = ui::ProgressHUD::allForView(shownPage);
            return std::all_of(huds.begin(), huds.end(), [](const auto& hud) { return hud->isHidden(); });
        }));
    }

    // The nearby page's engine, once its page is in and shows in the window with nothing over it
    // (the loading HUD gone), and it counts the presses and clicks it hears.
    std::shared_ptr<ui::WebView> nearbyPage() {
        auto nearby = std::dynamic_pointer_cast<QHNearCustomersViewController>(tab->pageContent[2]);
        std::shared_ptr<ui::WebView> web;
        const bool in = waitUntil([&] {
            web = nearby ? nearby->web : nullptr;
            shown->placeWebViews();
            ui::Rect frame;
            return web && !web->isLoading() && shown->webViewPlacement(web->nativeWidget(), frame) &&
                   hudTexts(nearby->view()).empty();
        }, tallyo::test::kPageWait);
        if (!in) return nullptr;
        auto counting = web->evaluateScriptAndWait(
            "if (!window.heard) { window.heard = {downs: 0, clicks: 0}; "
            "addEventListener('mousedown', () => ++heard.downs, true); "
            "addEventListener('click', () => ++heard.clicks, true); } "
            "document.querySelectorAll('.row').length",
            tallyo::test::kPageWait);
        return counting.ok() && counting.value() == Json(3) ? web : nullptr;
    }

    // The middle of what `selector` finds first on the nearby page, in the window.
    ui::Point pointOf(ui::WebView& web, const std::string& selector) {
        auto box = web.evaluateScriptAndWait("(() => { const r = document.querySelector(" + core::dumpJson(selector) +
                                                 ").getBoundingClientRect(); " +
                                                 "return [r.left + r.width / 2, r.top + r.height / 2]; })()",
                                             tallyo::test::kPageWait);
        if (!box.ok() || !box.value().is_array()) {
            ADD_FAILURE() << "the page has no " << selector;
            return {};
        }
        const ui::Point origin = web.convertPointTo({0, 0}, window.get());
        return {origin.x + box.value()[0].get<double>(), origin.y + box.value()[1].get<double>()};
    }

    // Where a press on the nearby page stood when the page did not hear it: whether the page is still
    // the one shown, touches were held, its engine widget shows where GTK picks, and what it heard.
    std::string pressState(ui::WebView& web) {
        auto nearby = std::dynamic_pointer_cast<QHNearCustomersViewController>(tab->pageContent[2]);
        auto* widget = static_cast<GtkWidget*>(web.nativeWidget());
        std::ostringstream state;
        state << "the page shown " << (nearby && nearby->web.get() == &web) << ", touches held " << ui::touchesHeld()
              << ", widget visible " << gtk_widget_get_visible(widget) << " mapped " << gtk_widget_get_mapped(widget);
        if (GtkRoot* root = gtk_widget_get_root(widget)) {
            double x = 0, y = 0;
            gtk_widget_translate_coordinates(widget, GTK_WIDGET(root), 0, 0, &x, &y);
            GtkWidget* picked = gtk_widget_pick(GTK_WIDGET(root), x + 20, y + 20, GTK_PICK_DEFAULT);
            state << " at " << x << ", " << y << ", GTK picks " << (picked ? G_OBJECT_TYPE_NAME(picked) : "nothing")
                  << " there";
        }
        auto heard = web.evaluateScriptAndWait("JSON.stringify(window.heard) + ' ' + location.href", tallyo::test::kPageWait);
        state << ", heard " << (heard.ok() ? heard.value().dump() : std::string("nothing (no answer)"));
        return state.str();
    }

    std::shared_ptr<QHCustomerViewController> tab;
    std::unique_ptr<desktop::Window> shown;
    std::unique_ptr<tallyo::test::XInput> input;
};

// The tab turns its pages by sideways swipes, over the nearby page too, whose engine takes the
// pointer there: such a swipe is the tab's, and the page, which heard its press, never hears a
// click of it. A press the tab takes as no swipe stays the page's, which opens the row clicked.
TEST_F(RealCustomerTabInput, ASwipeOverTheNearbyPageTurnsTheTabAndOpensNoRowATapOpensTheRow) {
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(waitUntil([&] { return tab->customersPage->hasLoaded(); }));
    struct Case {
        const char* what;
        int64_t from;          // the page shown when the pointer goes down
        const char* pressed;   // on the nearby page, what the pointer goes down on; null: the page's middle
        ui::Point move;        // how far the pointer moves before it is let go
        int64_t page;          // the page shown after
        int clicks;            // the clicks the nearby page hears
        const char* opened;    // the customer whose home a row opened; null: none
    };
    const Case cases[] = {
        {"a tap on a row of the nearby page opens its customer", 2, "[data-id='1002']", {0, 0}, 2, 1, "1002"},
        // 关怀 comes back, as the finger's swipe to the right turns back a page.
        {"a swipe to the right over the nearby page turns back to 关怀 and opens nothing", 2, "[data-id='1001']",
         {150, 0}, 1, 0, nullptr},
        // The last page stays, and the press still opens nothing.
        {"a swipe to the left over the nearby page, the last, opens nothing", 2, "[data-id='1001']", {-150, 0}, 2, 0,
         nullptr},
        {"a sideways move too short for a swipe stays the page's and opens the row", 2, "[data-id='1012']", {30, 0}, 2,
         1, "1012"},
        // The tab turns by sideways swipes only: a drag down is the page's, which hears its click.
        {"a drag down the nearby page's map stays the page's", 2, "#map", {0, 120}, 2, 1, nullptr},
        {"a swipe to the left over the care page turns to the nearby page", 1, nullptr, {-150, 0}, 2, 0, nullptr},
        {"a swipe to the right over the care page turns back to 客户", 1, nullptr, {150, 0}, 0, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        turnTo(c.from);
        if (HasFatalFailure()) return;
        std::shared_ptr<ui::WebView> web;
        ui::Point from{187, 300};
        Json heard = {{"downs", 0}, {"clicks", 0}};
        if (c.from == 2) {
            web = nearbyPage();
            ASSERT_TRUE(web) << "the nearby page never showed its rows";
            from = pointOf(*web, c.pressed);
            auto before = web->evaluateScriptAndWait("heard", tallyo::test::kPageWait);
            ASSERT_TRUE(before.ok());
            heard = before.value();
        }
        const size_t homes = server.requestsTo("/address_book_record").size();
        // A person presses what the window shows: the frame with the page laid out where it stands.
        tallyo::test::showNextFrame(*shown);
        if (c.move.x == 0 && c.move.y == 0)
            input->click(from);
        else
            input->drag(from, {from.x + c.move.x, from.y + c.move.y});
        input->sync();
        if (web) {
            // The page heard the press; what its release made has reached the app once the page
            // answers after it.
            ASSERT_TRUE(core::RunLoop::main().runUntil([&] {
                auto now = web->evaluateScriptAndWait("heard.downs", tallyo::test::kPageWait);
                return now.ok() && now.value() == Json(heard["downs"].get<int>() + 1);
            }, tallyo::test::kPageWait)) << "the page never heard the press: " << pressState(*web);
            auto clicks = web->evaluateScriptAndWait("heard.clicks", tallyo::test::kPageWait);
            ASSERT_TRUE(clicks.ok());
            EXPECT_EQ(clicks.value(), Json(heard["clicks"].get<int>() + c.clicks)) << "the page's clicks";
        }
        ui::test::settle();
        if (c.opened) {
            ASSERT_TRUE(waitUntil([&] { return server.requestsTo("/address_book_record").size() > homes; }))
                << "the row's customer home asked for nothing";
            EXPECT_EQ(server.lastRequestTo("/address_book_record").formValue("address_book_id"), c.opened);
            EXPECT_EQ(topName(), "QHCustomerHomeViewController");
            nav->popToRootViewController(false);
            ui::test::settle();
        } else {
            EXPECT_EQ(nav->topViewController(), tab) << "a screen was opened";
            EXPECT_EQ(server.requestsTo("/address_book_record").size(), homes);
        }
        EXPECT_EQ(tab->currentPage(), c.page);
        for (size_t i = 0; i < tab->buttonArray.size(); ++i)
            EXPECT_EQ(tab->buttonArray[i]->isSelected(), int64_t(i) == c.page) << "title " << i;
    }
}

}  // namespace
