/*
 * Supplies the favourites-specific parts of a paged record list: the request for a page, the
 * identity of a record, its row, and what a tap or a long press does. A page's answer goes to the
 * list first, and the ids the list then holds are added to the favourite mirror. Removal runs from
 * longPressAt() through the alert to unfavourite(), with the chosen article waiting in
 * `selectedRecord_` between those steps.
 */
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
    // The parameters and the mirror are taken before the first load below, since requestPage()
    // copies the one and its answer writes to the other.
    dictionary_ = currentUser()->mustParameters();
    collect_ = reading::FavouriteMirror::current();

    const auto screen = ui::Screen::size();
    Options options;
    // An unfavourite waits for the server's answer without a spinner.
    options.deletingHUD = false;
    buildTable({0, 104, screen.width, screen.height - 104}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);

    // One press reports several states as the finger stays, moves and lifts. Acting on Began alone
    // asks the question once per press.
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(guarded([this](ui::GestureRecognizer& recognizer) {
        if (recognizer.state() == ui::GestureState::Began) longPressAt(recognizer.locationInView(table.get()));
    }));
    press->minimumPressDuration = 1.0;
    table->addGestureRecognizer(press);
    loadNewTableData();
}

void QHMicroReadViewController::requestPage(int64_t page) {
    Json parameters = dictionary_;
    parameters["page"] = page;
    // The load's number is captured with the request. An answer that comes back after a newer load
    // has begun fails isCurrent() and changes neither the list nor the mirror.
    const auto load = list().generation();
    track(HTTPManager::MyMrfavq(
        parameters,
        guarded([this, load](bool, const api::Message&, const Json& data, int64_t) {
            if (!list().isCurrent(load)) return;
            pageArrived(load, data);
            for (const auto& record : list().records()) collect_.add(longValue(record, "a_id"));
            collect_.save();
        }),
        pageFailedBlock()));
}

Json QHMicroReadViewController::recordIdentity(const Json& record) const {
    // A record that is no object and one without "a_id" both give a null identity.
    if (!record.is_object()) return nullptr;
    auto found = record.find("a_id");
    return found == record.end() ? Json() : *found;
}

void QHMicroReadViewController::longPressAt(const ui::Point& point) {
    // A point outside the rows gives no index path. The cast to size_t below also turns a negative
    // row into a huge number, so the single comparison covers both ends.
    auto indexPath = table->indexPathForRow(point);
    // Only an article's row can be taken out: not the space below the rows, not the empty row.
    if (!indexPath || size_t(indexPath->row) >= rows().size()) return;
    // The article itself, not its row: a page landing while the question is up moves the rows.
    selectedRecord_ = rows()[size_t(indexPath->row)];
    // shared_from_this() yields a base pointer, so it is cast down to this class before it can
    // become the delegate interface. The screen must therefore be owned by a shared_ptr when this
    // runs.
    auto alert = std::make_shared<ui::AlertView>("", "您确定取消收藏吗?",
                                                 std::static_pointer_cast<ui::AlertViewDelegate>(
                                                     std::static_pointer_cast<QHMicroReadViewController>(shared_from_this())),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    alert->show();
}

void QHMicroReadViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
    // Without a stored article there is nothing to take out, so a confirmation then does nothing.
    if (index == alert.cancelButtonIndex() || !selectedRecord_) return;
    unfavourite(*selectedRecord_);
}

void QHMicroReadViewController::unfavourite(const Json& record) {
    // The server answers with the article's favourite state: still a favourite keeps the row.
    deleteItem(record, DeleteOrder::AfterAnswer, [this](const Json& record, DeleteReply reply) {
        // The id is read now and captured by value, so the answer does not depend on the record
        // still being around.
        const int64_t articleId = longValue(record, "a_id");
        Json parameters = dictionary_;
        parameters["aid"] = idValue(record, "a_id");
        (void)HTTPManager::MrFavq(
            parameters,
            guarded([this, articleId, reply](bool, bool isCollected) {
                // The reply is the reverse of the server's state: "not a favourite" is true and
                // lets the row go, "still a favourite" is false. The mirror follows the same
                // answer, not the user's wish.
                reply(!isCollected);
                if (isCollected) {
                    collect_.add(articleId);
                    HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("收藏成功"), 1.0, view());
                } else {
                    collect_.remove(articleId);
                    HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("取消收藏成功"), 1.0, view());
                }
                collect_.save();
            }),
            guarded([this, reply](bool, const api::Message& message) {
                // A failed request still has to answer the pending deletion. The row stays and the
                // mirror is left as it was.
                reply(false);
                showHttpRequestFailMessage(message);
            }));
    });
}

ui::TableViewCellPtr QHMicroReadViewController::recordCell(ui::TableView& tableView, const Json& record) {
    return QHImgVideoCell::rowFor(tableView, record, 0);
}

double QHMicroReadViewController::recordHeight(const Json&) { return QHImgVideoCell::cellForHeight(); }

void QHMicroReadViewController::didSelectRecord(const Json& record) {
    reading::pushArticleReader(*this, strValue(record, "url", ""), longValue(record, "a_id"), record);
}
