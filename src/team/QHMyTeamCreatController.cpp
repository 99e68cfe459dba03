/*
 * Shows a form with one name field and a save button, and sends the name as an add_team request.
 * On success the delegate is told first, then the screen registered as QHMyTeamManageController is
 * pushed. The other callback only clears saving_, so the form stays and the name can be sent
 * again. saving_ is set just before sending and makes further taps do nothing until one of the
 * callbacks runs.
 */
#include "team/QHMyTeamCreatController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/TextField.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHMyTeamCreatController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("设置团队名称");
    dictionary = mustParameters();
    const auto screen = ui::Screen::size();
    const double w = screen.width;
    view()->setBackgroundColor(ui::Color::gray(0.957));
    // Frames of the views inside count from this view's top, 64 below the screen's, so the field
    // at 40 appears at 104.
    bgView = std::make_shared<ui::View>(ui::Rect{0, 64, w, screen.height - 64});
    bgView->setBackgroundColor(ui::Color::clear());
    view()->addSubview(bgView);

    nameTF = std::make_shared<ui::TextField>(ui::Rect{20, 40, w - 120, 40});
    nameTF->setBackgroundColor(ui::Color::white());
    nameTF->setFont(UIFont::regular(15));
    nameTF->setPlaceholder("Tallyo团队");
    nameTF->setBorderWidth(1);
    nameTF->setBorderColor(ui::Color::gray(0.898));
    // An empty view 10 wide serves as the field's left padding; the Always mode below keeps it
    // there while text is being edited too.
    nameTF->setLeftView(std::make_shared<ui::View>(ui::Rect{0, 0, 10, 30}));
    nameTF->setLeftViewMode(ui::TextFieldViewMode::Always);
    bgView->addSubview(nameTF);

    // Overlaps the field by 1 so that their borders, each 1 wide, fall on one line: on a screen
    // 320 wide the field ends at 220 and the button starts at 219.
    saveBtn = std::make_shared<ui::Button>(ui::Rect{w - 101, 40, 80, 40});
    saveBtn->setBackgroundColor(UIColor::brandBlue());
    saveBtn->setTitle("保 存");
    saveBtn->setTitleColor(ui::Color::white());
    saveBtn->titleLabel()->setFont(UIFont::regular(15));
    saveBtn->setBorderWidth(1);
    saveBtn->setBorderColor(ui::Color::gray(0.898));
    // The screen owns the button and the button owns this handler, so a strong capture would form
    // a cycle and the screen would never be released.
    std::weak_ptr<QHMyTeamCreatController> weak = std::static_pointer_cast<QHMyTeamCreatController>(shared_from_this());
    saveBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->saveBtnClick();
    }, ui::TouchUpInside);
    bgView->addSubview(saveBtn);

    auto caption = std::make_shared<ui::Label>(ui::Rect{20, 100, 40, 15});
    caption->setBackgroundColor(ui::Color::clear());
    caption->setFont(UIFont::regular(12));
    caption->setTextColor(UIColor::brandBlue());
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText("说明:");
    bgView->addSubview(caption);
    // Starts with no height; with the line limit lifted, sizeThatFits below measures the wrapped
    // text for this width and the frame is set again with the result.
    auto note = std::make_shared<ui::Label>(ui::Rect{60, 100, w - 70, 0});
    note->setBackgroundColor(ui::Color::clear());
    note->setFont(UIFont::regular(12));
    note->setTextColor(ui::Color::gray(0.592));
    note->setNumberOfLines(0);
    note->setText("团队长可组建团队。请先设置团队名称，添加组员，即可进行组员日常业绩管理。");
    const auto fitted = note->sizeThatFits({w - 70, 0});
    note->setFrame({60, 100, w - 70, fitted.height});
    bgView->addSubview(note);
}

void QHMyTeamCreatController::saveBtnClick() {
    if (saving_) return;  // one add_team at a time
    const std::string name = nameTF->text();
    // Checked before saving_ is set, so returning here leaves the button usable.
    if (!notEmpty(name)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("请输入团队名称", 1.0, view());
        return;
    }
    dictionary["action"] = "add_team";
    // The dictionary outlives the request, so a second try overwrites the name of the first.
    dictionary["name"] = name;
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在创建团队", view());
    std::weak_ptr<QHMyTeamCreatController> weak = std::static_pointer_cast<QHMyTeamCreatController>(shared_from_this());
    team::send(
        std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
        [weak](const Json&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            // Cleared before anything below can return early, otherwise the button would stay
            // blocked.
            self->saving_ = false;
            if (auto receiver = self->delegate.lock()) receiver->myTeamCreatControllerRefresh();
            auto navigation = self->navigationController();
            auto menu = ui::ScreenRegistry::shared().make("QHMyTeamManageController");
            // By now the request has succeeded and the delegate knows; without a navigation
            // controller or a registered menu, only the push is skipped.
            if (!navigation || !menu) return;
            menu->setHidesBottomBarWhenPushed(true);
            navigation->pushViewController(menu, true);
        },
        [weak] {
            if (auto self = weak.lock()) self->saving_ = false;
        });
}
