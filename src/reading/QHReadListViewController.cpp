#include "reading/QHReadListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Alert.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"

void QHReadListViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "from") from = json_convert::toInt64(value).value_or(0);
}

void QHReadListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    static const char* const titles[] = {"浏览历史", "我的收藏", "我的分享"};
    if (from >= 0 && from <= 2) setTitleString(titles[from]);
    dictionary_ = reading::currentUser()->mustParameters();
    dictionary_["a_less"] = QHReadV5Factory::readModel();

    const auto screen = ui::Screen::size();
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHReadListViewController>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table_);

    std::weak_ptr<QHReadListViewController> weak = self;
    table_->setRefreshHeader(ui::RefreshHeader::animatedPicture({}));
    table_->setRefreshFooter(ui::RefreshFooter::make({}));
    list_.attach(table_, [weak](int64_t page) {
        if (auto list = weak.lock()) list->loadReadList(page);
    });
    loadNewTableData();
}

void QHReadListViewController::loadNewTableData() { list_.refresh(); }

void QHReadListViewController::loadMoreTableData() { list_.loadMore(); }

void QHReadListViewController::loadReadList(int64_t page) {
    if (from < 0 || from > 2) {
        list_.fail();
        return;
    }
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    dictionary_["page"] = page;
    std::weak_ptr<QHReadListViewController> weak = std::static_pointer_cast<QHReadListViewController>(shared_from_this());
    auto answered = [weak](const Json& data) {
        auto self = weak.lock();
        if (!self) return;
        HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        self->list_.finish(data);
        self->table_->reloadData();
        if (self->from != 1) return;
        auto mirror = reading::FavouriteMirror::current();
        for (const auto& record : self->list_.records()) mirror.add(longValue(record, "a_id"));
        mirror.save();
    };
    auto failed = [weak](bool shown, const api::Message& message) {
        auto self = weak.lock();
        if (!self) return;
        self->list_.fail();
        // A refusal the server keeps quiet ends the spinner and shows nothing.
        if (shown) self->showHttpRequestFailMessage(message);
        else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
    };
    auto plain = [answered](bool, const api::Message&, const Json& data) { answered(data); };
    switch (from) {
    case 0: HTTPManager::weiyuedu_history(dictionary_, plain, failed); break;
    case 1:
        HTTPManager::MyMrfavq(dictionary_, [answered](bool, const api::Message&, const Json& data, int64_t) { answered(data); },
                              failed);
        break;
    default: HTTPManager::weiyuedu_share(dictionary_, plain, failed); break;
    }
}

void QHReadListViewController::shareItem() {
    auto alert = std::make_shared<ui::AlertView>("提示", "分享", std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
    alert->show();
}

void QHReadListViewController::reloadTableDataWithID(int64_t articleId, int64_t comment) {
    const Json& records = list_.records();
    for (size_t i = 0; i < records.size(); ++i) {
        if (longValue(records[i], "a_id") != articleId) continue;
        Json changed = records[i];
        changed["max_word_id"] = comment;
        list_.removeRecord(i);
        list_.insertRecord(i, changed);
        table_->reloadRows({{0, int64_t(i)}}, ui::TableViewRowAnimation::Fade);
        return;
    }
}

int64_t QHReadListViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(list_.records().size()); }

ui::TableViewCellPtr QHReadListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = QHReadV5Factory::tableView(tableView, list_.records(), indexPath.row, 1);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double QHReadListViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHReadV5Factory::cellHeightwithItems(list_.records(), indexPath.row, 1);
}

void QHReadListViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    reading::pushArticleReader(*this, reading::articlePageAddress(strValue(record, "a_id", "")),
                               longValue(record, "a_id"), Json());
}
