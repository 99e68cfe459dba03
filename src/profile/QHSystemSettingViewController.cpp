/*
 * Draws a grouped table of three rows in two sections and turns taps into actions: the first row
 * of each section pushes a page by name, while the last row asks for confirmation in an action
 * sheet. The screen is data source and delegate of the table and also delegate of the sheet, so a
 * confirmed logout comes back through the sheet's callback. Logout then runs its steps in a fixed
 * order and ends by asking the app delegate for a new start page. The anonymity choice goes its
 * own way: it is sent first and stored locally only from the success callback.
 */
#include "profile/QHSystemSettingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHHelper.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/UserDAO.h"
#include "platform/core/Keychain.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/services/PushService.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/QHLoginViewController.h"

namespace {

// Indexed by section, then row. Section 0 has one row, so its second slot is null; a new row needs
// both a title here and a larger count in numberOfRows().
const char* kTitles[2][2] = {{"账号与安全", nullptr}, {"关于Tallyo", "退出"}};

}  // namespace

void QHSystemSettingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("系统设置");
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    // shared_from_this() needs a shared_ptr that already owns the screen, so this wiring can't
    // move into a constructor.
    auto self = std::static_pointer_cast<QHSystemSettingViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

ui::TableViewCellPtr QHSystemSettingViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell("QHSystemSettingCell"));
    if (!cell) cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "QHSystemSettingCell");
    // Both indexes are checked before the array is read; a path outside the 2 by 2 table, or the
    // null slot, ends up as an empty title.
    const char* title = path.section >= 0 && path.section < 2 && path.row >= 0 && path.row < 2 ? kTitles[path.section][path.row] : nullptr;
    cell->txtLabel->setText(title ? title : "");
    auto frame = cell->txtLabel->frame();
    if (path.section == 0) frame.width = 120;
    else if (path.row == 0) frame.width = 150;
    cell->txtLabel->setFrame(frame);
    cell->valueLabel->setText("");
    // A dequeued cell may have served another row, so the arrow is set both ways: hidden for
    // section 1, row 1, which opens no page, and shown elsewhere.
    if (cell->arrowImg) cell->arrowImg->setHidden(path.section == 1 && path.row == 1);
    return cell;
}

double QHSystemSettingViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHLabelValueCell::cellForHeight();
}

void QHSystemSettingViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    if (path.section == 0 && path.row == 0) {
        QHHelper::pushScreenNamed("QHAccountAndSafeViewController", navigationController());
    } else if (path.section == 1 && path.row == 0) {
        QHHelper::pushScreenNamed("QHAboutTallyoViewController", navigationController());
    } else if (path.section == 1 && path.row == 1) {
        auto self = std::static_pointer_cast<QHSystemSettingViewController>(shared_from_this());
        auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::weak_ptr<ui::ActionSheetDelegate>(self), "取消",
                                                       std::nullopt, std::vector<std::string>{"退出登录"});
        sheet->showInView(view());
    }
}

// The sheet has one choice besides cancel, so every other index counts as a confirmed logout. A
// further choice on the sheet would have to be told apart here.
void QHSystemSettingViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    logout();
}

void QHSystemSettingViewController::logout() {
    services::Analytics::shared().event("v6_sz_click_tc", Json{{"view", className()}});
    // The alias is "helper" plus the user id, for example "helper42", so it has to be built before
    // the stored user is cleared below.
    services::PushService::shared().unbindAlias("helper" + currentUser()->userid.value_or(""));
    UserDAO::clearGlobalModel();
    // The saved password is filed under the account name kept in the defaults; with no name there,
    // there is no entry to look up and the keychain is left alone.
    if (auto account = core::UserDefaults::standard().stringForKey("account"))
        (void)core::Keychain::shared().remove(QHLoginViewController::kKeychainService, *account);
    if (auto delegate = sharedAppDelegate()) delegate->postInitAppIndexViewController();
}

void QHSystemSettingViewController::onSwitchClick(bool on) {
    Json parameters = currentUser()->mustParameters();
    parameters["anonymous"] = on ? 1 : 0;
    std::weak_ptr<QHSystemSettingViewController> weak =
        std::static_pointer_cast<QHSystemSettingViewController>(shared_from_this());
    (void)HTTPManager::anonymous(
        parameters,
        [weak, on](bool) {
            auto self = weak.lock();
            // The answer may come after the screen has gone; then nothing is shown or stored.
            if (!self) return;
            HdMsgBox::sharedInstance()->showHUDTextOnly("操作成功", 1.5, self->view());
            // Kept as the app has always stored them: the default opposite to the user field.
            core::UserDefaults::standard().setBool("user_isopenname_" + currentUser()->userid.value_or(""), !on);
            GlobalModel::setValue(on ? "1" : "0", "isopenname");
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (self && shown) self->showHttpRequestFailMessage(message);
        });
}
