/*
 * Loads skins page by page into a paged list and lays that flat list out three to a table row. The
 * first load, a refresh and a load-more go through the list, which calls back into loadDataList
 * with the page to ask for; the reply returns to the list with the generation noted at the start,
 * so an outdated one is dropped. Drawing and taps both find their skin through recordAt.
 * Subclasses supply the "from" value, the cell and the row height.
 */
#include "microsite/SkinGridScreen.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "microsite/MicrositeList.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/QHSkinPreViewViewController.h"
#include "microsite/QHSkinStoreCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

void SkinGridScreen::buildGrid(double top) {
    table = makeMicrositeTable(shared_from_this(), top);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setRefreshHeader(std::make_shared<ui::RefreshHeader>());
    table->setRefreshFooter(ui::RefreshFooter::make({}));
    view()->addSubview(table);
    // The list is a member of this screen and keeps the callback, so a strong pointer in it would
    // stop the screen from ever being freed.
    std::weak_ptr<SkinGridScreen> weakSelf = std::static_pointer_cast<SkinGridScreen>(shared_from_this());
    list.attach(table, [weakSelf](int64_t page) {
        if (auto self = weakSelf.lock()) self->loadDataList(page);
    });
    // Ready means no page is loading. A screen that is gone counts as ready too, so nobody waits
    // on it.
    ui::PendingContent::add(shared_from_this(), [weakSelf] {
        auto self = weakSelf.lock();
        return !self || !self->list.isLoading();
    });
    // Comes last, since the refresh needs the load callback attached above.
    loadNewTableData();
}

void SkinGridScreen::loadNewTableData() { list.refresh(); }

void SkinGridScreen::loadMoreTableData() { list.loadMore(); }

void SkinGridScreen::loadDataList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = currentUser()->mustParameters();
    if (!parameters.is_object()) parameters = Json::object();
    parameters["page"] = page;
    parameters["from"] = from();
    std::weak_ptr<SkinGridScreen> weakSelf = std::static_pointer_cast<SkinGridScreen>(shared_from_this());
    // Taken before the request goes out, so the reply can be matched with the load it belongs to.
    const auto load = list.generation();
    track(HTTPManager::getthemelist(
        parameters,
        [weakSelf, load](bool, const api::Message&, const Json& data) {
            auto self = weakSelf.lock();
            if (!self) return;
            // Checked before the HUD is hidden: an outdated reply must not take away the HUD of
            // the load that replaced it.
            if (!self->list.isCurrent(load)) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The records go in before the reload, because the row count is worked out from them.
            self->list.finish(load, data);
            self->table->reloadData();
        },
        [weakSelf, load](bool shown, const api::Message& message) {
            auto self = weakSelf.lock();
            if (!self) return;
            showPageFailure(self->list, load, shown, message, self->view());
        }));
}

Json SkinGridScreen::recordAt(int64_t row, int column) const {
    // Row 2, column 1 is index 7. With 7 records the last index is 6, so that place gives null, as
    // does a negative row or a column outside 0 to 2.
    const int64_t index = row * 3 + column;
    if (row < 0 || column < 0 || column > 2 || index >= int64_t(dataArray().size())) return nullptr;
    return dataArray()[size_t(index)];
}

void SkinGridScreen::pushSkinPreViewWithData(const Json& record) {
    auto navigation = navigationController();
    // Null, as recordAt gives for an empty place, stops here.
    if (!record.is_object() || !navigation) return;
    auto preview = std::make_shared<QHSkinPreViewViewController>();
    preview->dict = record;
    preview->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(preview, true);
}

// Rounded up so that a part-filled last row counts: 7 records give 9 / 3 = 3 rows, 6 give 8 / 3 =
// 2, and none give 0.
int64_t SkinGridScreen::numberOfRows(ui::TableView&, int64_t) { return (int64_t(dataArray().size()) + 2) / 3; }

void SkinGridScreen::markRecords(const std::function<Json(const Json& record)>& mark) {
    // Each new record takes the index of the old one, so the order and the grid places stay the
    // same.
    for (size_t index = 0; index < list.records().size(); ++index) list.replaceRecord(index, mark(list.records()[index]));
    if (table) table->reloadData();
}

double SkinGridScreen::heightForRow(ui::TableView&, const ui::IndexPath&) { return rowHeight(); }

ui::TableViewCellPtr SkinGridScreen::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHSkinStoreCell>(tableView.dequeueReusableCell(cellIdentifier()));
    if (!cell) cell = makeCell();
    // All three columns are updated, with null past the last record, so the cell is told of empty
    // places instead of being left with another row's skin.
    for (int column = 0; column < 3; ++column) cell->updateData(column, recordAt(indexPath.row, column));
    connectRow(*cell, indexPath.row);
    return cell;
}

void SkinGridScreen::connectRow(QHSkinStoreCell& cell, int64_t row) {
    std::weak_ptr<SkinGridScreen> weakSelf = std::static_pointer_cast<SkinGridScreen>(shared_from_this());
    for (int column = 0; column < 3; ++column) {
        auto& view = cell.columns[size_t(column)].view;
        // A reused cell still has the targets of its earlier row; without this, one tap would push
        // several previews.
        view->removeAllTargets();
        if (recordAt(row, column).is_null()) continue;
        // The row is found again at tap time: a reused cell may show another row by then.
        std::weak_ptr<ui::TableViewCell> weakCell =
            std::static_pointer_cast<ui::TableViewCell>(cell.shared_from_this());
        // The target is stored inside the cell's own view, so holding the cell strongly would make
        // it keep itself alive. A cell with no index path at tap time opens nothing.
        view->addTarget([weakSelf, weakCell, column](ui::Control&) {
            auto self = weakSelf.lock();
            auto tapped = weakCell.lock();
            if (!self || !tapped) return;
            if (auto path = self->table->indexPathForCell(*tapped))
                self->pushSkinPreViewWithData(self->recordAt(path->row, column));
        }, ui::TouchUpInside);
    }
}
