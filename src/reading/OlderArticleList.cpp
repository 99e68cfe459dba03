#include "reading/OlderArticleList.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/RefreshControl.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"

std::weak_ptr<OlderArticleList> OlderArticleList::weakList() {
    return std::static_pointer_cast<OlderArticleList>(shared_from_this());
}

void OlderArticleList::makeTable(const ui::Rect& frame) {
    table_ = std::make_shared<ui::TableView>(frame, ui::TableViewStyle::Plain);
    auto self = weakList().lock();
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setTableFooterView(std::make_shared<ui::View>());
    // Articles are measured as they come on screen (a titled card with its picture comes to
    // about this).
    table_->setEstimatedRowHeight(320);
}

void OlderArticleList::attachList() {
    table_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table_->setRefreshFooter(ui::RefreshFooter::make({}));
    auto weak = weakList();
    list_.attach(table_, [weak](int64_t page) {
        if (auto self = weak.lock()) self->loadReadList(page);
    });
}

void OlderArticleList::loadReadList(int64_t page) {
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary_["page"] = page;
    (void)HTTPManager::weiyuedu_list(dictionary_, pageAnswered(), pageFailed());
}

api::CompletionBlock OlderArticleList::pageAnswered(std::function<void(OlderArticleList&)> after) {
    auto weak = weakList();
    return [weak, after, load = list_.generation()](bool, const api::Message&, const Json& data) {
        auto self = weak.lock();
        if (!self || !reading::pageLoaded(*self, self->list_, load, data)) return;
        self->table_->reloadData();
        if (after) after(*self);
    };
}

api::FailBlock OlderArticleList::pageFailed() {
    auto weak = weakList();
    return [weak, load = list_.generation()](bool shown, const api::Message& message) {
        if (auto self = weak.lock()) reading::pageLoadFailed(*self, self->list_, load, shown, message);
    };
}

void OlderArticleList::reloadTableDataWithID(int64_t articleId, int64_t comment) {
    const Json& records = list_.records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (longValue(records[i], "a_id") != articleId) continue;
        Json changed = records[i];
        changed["max_word_id"] = comment;
        list_.removeRecord(i);
        list_.insertRecord(i, changed);
        (void)table_->reloadRows({{0, int64_t(i)}}, ui::TableViewRowAnimation::Fade);
        return;
    }
}

int64_t OlderArticleList::numberOfRows(ui::TableView&, int64_t) { return int64_t(list_.records().size()); }

ui::TableViewCellPtr OlderArticleList::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = QHReadV5Factory::tableView(tableView, list_.records(), indexPath.row, rowMode());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double OlderArticleList::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHReadV5Factory::cellHeightwithItems(list_.records(), indexPath.row, rowMode());
}

void OlderArticleList::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    openArticle(record);
}

void OlderArticleList::openArticle(const Json& record) {
    reading::pushArticleReader(*this, reading::articlePageAddress(strValue(record, "a_id", "")), longValue(record, "a_id"),
                               record);
}
