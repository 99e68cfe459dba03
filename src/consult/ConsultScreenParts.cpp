#include "consult/ConsultScreenParts.h"

#include <nlohmann/json.hpp>

#include "foundation/AppDelegateBase.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHHelper.h"
#include "foundation/QHNoDataCell.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScreenRegistry.h"

namespace consult {

GlobalModelPtr currentUser() {
    auto delegate = sharedAppDelegateBase();
    if (delegate && delegate->globalModel) return delegate->globalModel;
    static const GlobalModelPtr nobody = std::make_shared<GlobalModel>();
    return nobody;
}

ui::ViewControllerPtr pushScreen(ui::ViewController& host, const std::string& className, const Json& values) {
    auto navigation = host.navigationController();
    if (!navigation) return nullptr;
    auto screen = ui::ScreenRegistry::shared().make(className);
    if (!screen) return nullptr;
    // Values go in before the screen is on the stack, so its view loads with them.
    if (values.is_object())
        for (const auto& [key, value] : values.items()) setScreenValue(screen, key, value);
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
    return screen;
}

void logEvent(const std::string& event, const std::string& className) {
    services::Analytics::shared().event(event, Json{{"view", className}});
}

}  // namespace consult

PagedListScreen::PagedListScreen() : list_(std::make_unique<PagedList>()) {}

std::weak_ptr<PagedListScreen> PagedListScreen::weakScreen() {
    return std::static_pointer_cast<PagedListScreen>(shared_from_this());
}

void PagedListScreen::buildTable(const ui::Rect& frame, PagedList::Options options) {
    list_ = std::make_unique<PagedList>(options);
    table = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<PagedListScreen>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);

    auto weak = weakScreen();
    list_->attach(table, [weak](int64_t page) {
        auto screen = weak.lock();
        if (!screen) return;
        HdMsgBox::sharedInstance()->showHUDLoadingWithText(screen->loadingText(), screen->view());
        screen->requestPage(page);
    });
    // Drawn once the first answer is in and the list came to rest (the header gone again).
    ui::PendingContent::add(self, [weak] {
        auto screen = weak.lock();
        return !screen || (screen->firstAnswered_ && !screen->table->isDecelerating() &&
                           !screen->table->isAnimatingOffset() && !screen->table->refreshHeader()->isRefreshing());
    });
}

void PagedListScreen::beginFirstLoad() { table->refreshHeader()->beginRefreshing(); }

void PagedListScreen::loadNewTableData() { list_->refresh(); }

void PagedListScreen::loadMoreTableData() { list_->loadMore(); }

void PagedListScreen::pageArrived(const Json& records) {
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    if (!list_->isLoading()) return;
    const Json pageRecords = records.is_array() ? records : Json::array();
    willShowPage(list_->page(), pageRecords);
    list_->finish(pageRecords);
    didShowPage();
    table->reloadData();
}

void PagedListScreen::pageFailed(bool shown, const api::Message& message) {
    firstAnswered_ = true;
    list_->fail();
    if (shown) {
        showHttpRequestFailMessage(message);
    } else {
        HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    }
}

void PagedListScreen::pageNotSent() {
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    list_->fail();
}

int64_t PagedListScreen::numberOfRows(ui::TableView&, int64_t) {
    const auto count = int64_t(rows().size());
    return count == 0 && showsEmptyRow() ? 1 : count;
}

ui::TableViewCellPtr PagedListScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& shown = rows();
    if (shown.empty()) {
        auto cell = std::dynamic_pointer_cast<QHNoDataCell>(tableView.dequeueReusableCell(QHNoDataCell::kReuseIdentifier));
        if (!cell) cell = std::make_shared<QHNoDataCell>();
        cell->updateDataWith(tableView.frame());
        return cell;
    }
    return recordCell(tableView, shown.at(size_t(indexPath.row)));
}

double PagedListScreen::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& shown = rows();
    if (shown.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    return recordHeight(shown.at(size_t(indexPath.row)));
}

void PagedListScreen::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& shown = rows();
    if (shown.empty() || size_t(indexPath.row) >= shown.size()) return;
    didSelectRecord(shown.at(size_t(indexPath.row)));
}
