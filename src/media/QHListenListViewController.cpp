#include "media/QHListenListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/ListHelpers.h"
#include "media/MediaCommon.h"
#include "media/QHListenDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

void QHListenListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("每日必听");
    dictionary = mustParameters();
    dictionary["pageSize"] = "10";
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHListenListViewController>(shared_from_this());
    std::weak_ptr<QHListenListViewController> weak = self;

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setRefreshHeader(std::make_shared<ui::RefreshHeader>());
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    list.attach(table, [weak](int64_t page) {
        if (auto self = weak.lock()) self->loadTabelData(page);
    });
    ui::PendingContent::add(self, [weak] {
        auto self = weak.lock();
        return !self || self->loaded;
    });

    auto& center = core::NotificationCenter::defaultCenter();
    observers_.push_back(center.addObserver(media::kLoginSuccessNotification, [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->loginSuccess();
    }));
    observers_.push_back(center.addObserver(media::kVoiceStartNotification, [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->table->reloadData();
    }));
    loadNewData();
}

void QHListenListViewController::loadNewData() { list.refresh(); }

void QHListenListViewController::loadMoreData() { list.loadMore(); }

void QHListenListViewController::loginSuccess() {
    dictionary = mustParameters();
    dictionary["pageSize"] = "10";
}

void QHListenListViewController::loadTabelData(int64_t page) {
    dictionary["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHListenListViewController> weak = std::static_pointer_cast<QHListenListViewController>(shared_from_this());
    const auto load = list.generation();
    (void)HTTPManager::listenDaily_itemlist(
        dictionary,
        [weak, page, load](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->loaded = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            media::takePage(self->dataArray, page, data);
            self->list.finish(load, data);
            self->table->reloadData();
        },
        [weak, load](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self || !self->list.isCurrent(load)) return;
            self->loaded = true;
            self->list.fail(load);
            self->showHttpRequestFailMessage(message);
        });
}

int64_t QHListenListViewController::numberOfRows(ui::TableView&, int64_t) { return static_cast<int64_t>(dataArray.size()); }

ui::TableViewCellPtr QHListenListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHListenListCell>(tableView.dequeueReusableCell(QHListenListCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QHListenListCell>();
    const auto row = static_cast<uint64_t>(indexPath.row);
    cell->setDict(objectAtIndexSafe(dataArray, row));
    cell->updateDataWith(row == 0 ? Json() : objectAtIndexSafe(dataArray, row - 1));
    auto self = std::static_pointer_cast<QHListenListViewController>(shared_from_this());
    cell->delegate = std::static_pointer_cast<QHListenListCellDelegate>(self);
    std::weak_ptr<QHListenListViewController> weak = self;
    cell->onRecordChanged = [weak](const Json& record) {
        auto self = weak.lock();
        if (!self) return;
        for (auto& lesson : self->dataArray)
            if (lesson.is_object() && longValue(lesson, "ld_id") == longValue(record, "ld_id"))
                lesson["is_collected"] = record["is_collected"];
    };
    return cell;
}

double QHListenListViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const auto row = static_cast<uint64_t>(indexPath.row);
    return QHListenListCell::cellForHeightWithItem(objectAtIndexSafe(dataArray, row),
                                                   row == 0 ? Json() : objectAtIndexSafe(dataArray, row - 1));
}

void QHListenListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<QHListenDetailViewController>();
    page->id_ = longValue(objectAtIndexSafe(dataArray, static_cast<uint64_t>(indexPath.row)), "ld_id");
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
