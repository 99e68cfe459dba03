#include "profile/QHFeedBackListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/QHNoDataCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "profile/QHFeedbackViewController.h"
#include "shell/AppDelegate.h"

void QHFeedBackListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("反馈记录");
    auto delegate = sharedAppDelegate();
    dictionary = delegate && delegate->globalModel ? delegate->globalModel->mustParameters() : Json::object();
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::static_pointer_cast<QHFeedBackListViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture(nullptr));
    table->setRefreshFooter(ui::RefreshFooter::make(nullptr));
    view()->addSubview(table);
    std::weak_ptr<QHFeedBackListViewController> weak = self;
    list.attach(table, [weak](int64_t page) {
        if (auto screen = weak.lock()) screen->loadList(page);
    });
    loadNewTableData();
}

void QHFeedBackListViewController::loadList(int64_t page) {
    dictionary["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHFeedBackListViewController> weak = std::static_pointer_cast<QHFeedBackListViewController>(shared_from_this());
    const auto load = list.generation();
    (void)HTTPManager::v6_myfeedback(
        dictionary,
        [weak, load](bool, const api::Message&, const Json& data) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
            const Json records = data.is_array() ? data : Json::array();
            const int64_t page = screen->list.page();
            screen->list.finish(load, records);
            if (page == 1) screen->dataArray = Json::array();
            for (const auto& record : records) screen->dataArray.push_back(record);
            screen->table->reloadData();
        },
        [weak, load](bool, const api::Message& message) {
            auto screen = weak.lock();
            if (!screen || !screen->list.isCurrent(load)) return;
            screen->list.fail(load);
            screen->showHttpRequestFailMessage(message);
        });
}

int64_t QHFeedBackListViewController::numberOfRows(ui::TableView&, int64_t) {
    return dataArray.empty() ? 1 : int64_t(dataArray.size());
}

ui::TableViewCellPtr QHFeedBackListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) {
        auto cell = QHNoDataCell::dequeue(tableView);
        cell->hideFeedbackLink();
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHFeedBackListCell>(tableView.dequeueReusableCell(QHFeedBackListCell::kReuseIdentifier));
    if (!cell) cell = QHFeedBackListCell::make();
    cell->updateData(dataArray[path.row]);
    return cell;
}

double QHFeedBackListViewController::heightForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (dataArray.empty()) return QHNoDataCell::cellForHeight(tableView.frame());
    if (path.row < 0 || size_t(path.row) >= dataArray.size()) return 0;
    return QHFeedBackListCell::cellForHeight(dataArray[path.row]);
}

void QHFeedBackListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
}
