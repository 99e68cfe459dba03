/*
 * Shows the account's phone number and opens the verification screen for a new password. One table
 * of four fixed rows holds headings and entries alike: rows 0 and 2 are headings, row 1 shows the
 * number and row 3 is the one that reacts to a tap. The displayed number and the number handed on
 * for verification both come from shownPhone, so they follow the same rule.
 */
#include "profile/QHAccountAndSafeViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/AppDelegate.h"
#include "shell/QHEditVerifyViewController.h"
#include "tools/Extensions/UIColorAdditions.h"

void QHAccountAndSafeViewController::setScreenValue(const std::string& key, const Json& value) {
    // Other keys are ignored. A value that cannot be turned into text empties the number, and
    // shownPhone then falls back to the current user's.
    if (key == "phone") phone = json_convert::toText(value).value_or("");
}

std::string QHAccountAndSafeViewController::shownPhone() const {
    if (!phone.empty()) return phone;
    auto delegate = sharedAppDelegate();
    // Without an app delegate or a loaded user the result is an empty string, so callers need no
    // null check.
    return delegate && delegate->globalModel ? delegate->globalModel->phone : "";
}

void QHAccountAndSafeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("账户与安全");
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::static_pointer_cast<QHAccountAndSafeViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

ui::TableViewCellPtr QHAccountAndSafeViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell("QHAccountCell"));
    if (!cell) cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "QHAccountCell");
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Indexed by row, so the order here has to match the row numbers tested below and in
    // didSelectRow, and the length has to match numberOfRows.
    static const char* const kTitles[] = {"账号", "手机号", "安全", "登录密码"};
    const bool heading = path.row == 0 || path.row == 2;
    cell->txtLabel->setText(path.row >= 0 && path.row < 4 ? kTitles[path.row] : "");
    cell->valueLabel->setText(path.row == 1 ? shownPhone() : path.row == 3 ? "修改" : "");
    cell->setBackgroundColor(heading ? UIColor::colorWithHexString("f6f6f9") : ui::Color::white());
    // Set for each row, not just the last, because cells are reused: one that served row 3 would
    // otherwise bring its arrow to another row.
    if (cell->arrowImg) cell->arrowImg->setHidden(path.row != 3);
    return cell;
}

double QHAccountAndSafeViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHLabelValueCell::cellForHeight();
}

void QHAccountAndSafeViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    if (path.row != 3) return;
    auto verify = std::make_shared<QHEditVerifyViewController>();
    verify->setPhoneString(shownPhone());
    // The number and the flag are set before the push, so the verification screen has both when it
    // appears.
    verify->setIsAccountSafe(true);
    verify->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(verify, true);
}
