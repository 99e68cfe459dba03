/*
 * Builds the two grouped micro-site menus, turns a tap on a row into a pushed screen, and hosts
 * the guide page opened for a step. The shared base owns the table and acts as its data source and
 * delegate; isList() picks which set of rows fills a cell, and open() sends a tap to its
 * destination. Rows are known by section and position alone, so the row counts, the rows the cell
 * builds and the branches in open() have to change together.
 */
#include "microsite/QHVemoManageViewController.h"

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/QHEditTagViewController.h"
#include "microsite/QHSkinStoreViewController.h"
#include "microsite/QHVemoManageCell.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/webview/WebView.h"

namespace {

// Used twice in the table's frame, as its top and as the amount taken off its height, so the table
// ends at the screen's bottom edge: on a screen 667 high it runs from 64 for 603.
constexpr double kBarHeight = 64;

}  // namespace

void VemoMenuScreen::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("微站管理");
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setSectionHeaderHeight(5);
    table->setSectionFooterHeight(5);
    table->setRowHeight(QHVemoManageCell::cellForHeight());
    // The table's two interfaces are separate bases of this class, so the shared pointer is cast
    // across to each. The screen must already be owned by a shared_ptr when its view loads, or
    // shared_from_this() fails.
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(table);
}

void VemoMenuScreen::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Page views, skin name and tags may have changed while another screen was on top.
    if (table) table->reloadData();
}

ui::TableViewCellPtr VemoMenuScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // A dequeued cell may last have served another row, so new and reused cells alike are filled
    // below.
    auto cell = std::dynamic_pointer_cast<QHVemoManageCell>(tableView.dequeueReusableCell("QHVemoManageCell"));
    if (!cell) cell = std::make_shared<QHVemoManageCell>();
    if (isList()) cell->updateListData(indexPath);
    else cell->updateData(indexPath);
    return cell;
}

double VemoMenuScreen::heightForRow(ui::TableView&, const ui::IndexPath&) { return QHVemoManageCell::cellForHeight(); }

void VemoMenuScreen::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Cleared before the push, so the row is not still highlighted when the user comes back.
    tableView.deselectRow(indexPath, true);
    open(indexPath);
}

void VemoMenuScreen::pushScreen(const ui::ViewControllerPtr& screen) {
    auto navigation = navigationController();
    if (!navigation || !screen) return;
    // Set before the push, so the tab bar is already meant to be hidden when the screen comes in.
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

void QHVemoManageViewController::open(const ui::IndexPath& indexPath) {
    auto navigation = navigationController();
    // Section 1 has a single row here, so the row number is not looked at.
    if (indexPath.section == 1) {
        QHHelper::pushScreenNamed("QHECodeViewController", navigation);
        return;
    }
    // Section 0 has rows 0 to 2, so the default branch is row 2, the skin store. A row added to
    // the count without its own case would open the store too.
    switch (indexPath.row) {
        case 0: QHHelper::pushMyVemoKvtVCWithNavigation(navigation); break;
        case 1: pushScreen(std::make_shared<QHVemoManageListViewController>()); break;
        default: pushScreen(std::make_shared<QHSkinStoreViewController>()); break;
    }
}

void QHVemoManageListViewController::open(const ui::IndexPath& indexPath) {
    auto navigation = navigationController();
    if (indexPath.section == 1) {
        if (indexPath.row == 0) QHHelper::pushActivityManageVCWithNavigation(navigation);
        else QHHelper::pushRecruitManageVCWithNavigation(navigation);
        return;
    }
    // Six rows, 0 to 5: the default branch serves row 5. The order must match the rows that
    // updateListData shows.
    switch (indexPath.row) {
        case 0: QHHelper::pushInsureIdeaVCWithNavigation(navigation); break;
        case 1: QHHelper::pushPersonFengcaiVCWithNavigation(navigation); break;
        case 2: QHHelper::pushCompanyStrengthVCWithNavigation(navigation); break;
        case 3: QHHelper::pushMyProductWebVCWithNavigation(navigation); break;
        case 4: pushScreen(std::make_shared<QHEditTagViewController>()); break;
        default: QHHelper::pushScreenNamed("QHInsuredmustseeViewController", navigation); break;
    }
}

void QHVemoManageListViewController::goToShowPermission(const std::string& step) {
    auto page = std::make_shared<QHVemoPermissionViewController>();
    // The step becomes part of the path, so it is encoded first: a space in it goes out as %20.
    // The url is set before the push because the page reads it while its view loads.
    page->url = webSiteRoot() + "helper/levelinfo/step/" + net::percentEncode(step);
    pushScreen(page);
}

void QHVemoPermissionViewController::setScreenValue(const std::string& key, const Json& value) {
    // Text is taken as it is and other values are turned into text, so a number 5 becomes "5"; a
    // value with no text form leaves the url empty. Other keys are ignored.
    if (key == "url") url = value.is_string() ? value.get<std::string>() : json_convert::toText(value).value_or("");
}

void QHVemoPermissionViewController::viewDidLoad() {
    QHWebBaseViewController::viewDidLoad();
    setTitleString("权限指导");
    // The url is read once, here. A value handed over later changes the field but does not load
    // another page.
    web = openWebPage(url);
}

void QHVemoPermissionViewController::webViewDidFinishLoad(ui::WebView&) {
    // The guide keeps its own title.
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
}
