#include "reading/QHMicroReadViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "reading/QHImgVideoCell.h"

void QHMicroReadViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // It sits under the collections pager's bar and strip.
    navView->setHidden(true);
    dictionary_ = currentUser()->mustParameters();
    collect_ = reading::FavouriteMirror::current();

    const auto screen = ui::Screen::size();
    makeTable({0, 104, screen.width, screen.height - 104});
    table_->setBackgroundColor(ui::Color::clear());
    table_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table_);

    std::weak_ptr<QHMicroReadViewController> weak = std::static_pointer_cast<QHMicroReadViewController>(shared_from_this());
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& recognizer) {
        auto page = weak.lock();
        if (!page || recognizer.state() != ui::GestureState::Began) return;
        page->longPressAt(recognizer.locationInView(page->table_.get()));
    });
    press->minimumPressDuration = 1.0;
    table_->addGestureRecognizer(press);

    attachList();
    loadNewTableData();
}

void QHMicroReadViewController::loadNewTableData() { list_.refresh(); }

void QHMicroReadViewController::loadMoreTableData() { list_.loadMore(); }

void QHMicroReadViewController::loadListPage(int64_t page) {
    Json parameters = dictionary_;
    parameters["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMicroReadViewController> weak = std::static_pointer_cast<QHMicroReadViewController>(shared_from_this());
    const auto load = list_.generation();
    (void)HTTPManager::MyMrfavq(
        parameters,
        [weak, load](bool, const api::Message&, const Json& data, int64_t) {
            auto self = weak.lock();
            if (!self || !reading::pageLoaded(*self, self->list_, load, data)) return;
            self->table_->reloadData();
            for (const auto& record : self->list_.records()) self->collect_.add(longValue(record, "a_id"));
            self->collect_.save();
        },
        [weak, load](bool shown, const api::Message& message) {
            if (auto self = weak.lock()) reading::pageLoadFailed(*self, self->list_, load, shown, message);
        });
}

void QHMicroReadViewController::longPressAt(const ui::Point& point) {
    auto indexPath = table_->indexPathForRow(point);
    // Only an article's row can be taken out: not the space below the rows, not the empty row.
    if (!indexPath || size_t(indexPath->row) >= list_.records().size()) return;
    selectedRow_ = size_t(indexPath->row);
    auto alert = std::make_shared<ui::AlertView>("", "您确定取消收藏吗?",
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(
                                                     std::static_pointer_cast<QHMicroReadViewController>(shared_from_this())),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    alert->show();
}

void QHMicroReadViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    if (index == alert.cancelButtonIndex() || !selectedRow_) return;
    unfavourite(*selectedRow_);
}

void QHMicroReadViewController::unfavourite(size_t row) {
    if (unfavouriteUnderWay_ || row >= list_.records().size()) return;
    const Json record = list_.records()[row];
    const int64_t articleId = longValue(record, "a_id");
    Json parameters = dictionary_;
    parameters["aid"] = articleId;
    unfavouriteUnderWay_ = true;
    std::weak_ptr<QHMicroReadViewController> weak = std::static_pointer_cast<QHMicroReadViewController>(shared_from_this());
    (void)HTTPManager::MrFavq(
        parameters,
        [weak, articleId, record](bool, bool isCollected) {
            auto self = weak.lock();
            if (!self) return;
            self->unfavouriteUnderWay_ = false;
            if (isCollected) {
                self->collect_.add(articleId);
                HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("收藏成功"), 1.0, self->view());
            } else {
                self->collect_.remove(articleId);
                HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("取消收藏成功"), 1.0, self->view());
                // The row of that record, wherever a reload has put it meanwhile.
                const Json& records = self->list_.records();
                for (size_t i = 0; i < records.size(); ++i)
                    if (records[i] == record) {
                        self->list_.removeRecord(i);
                        break;
                    }
                self->table_->reloadData();
            }
            self->collect_.save();
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->unfavouriteUnderWay_ = false;
            self->showHttpRequestFailMessage(message);
        });
}

ui::TableViewCellPtr QHMicroReadViewController::recordRow(ui::TableView& tableView, const Json& record) {
    return QHImgVideoCell::rowFor(tableView, record, 0);
}

double QHMicroReadViewController::recordRowHeight(const Json&) const { return QHImgVideoCell::cellForHeight(); }

void QHMicroReadViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& records = list_.records();
    if (size_t(indexPath.row) >= records.size()) return;
    const Json record = records[size_t(indexPath.row)];
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
}
