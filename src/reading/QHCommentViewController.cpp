/*
 * Shows two comment lists side by side under a strip of two buttons, and lets a row be opened or
 * deleted. The outer screen builds the strip and hands buttons, mark and pages to a SwipePager.
 * Both pages run the same code: status() goes into the request and also decides the row mode, so
 * the second page differs by that one value. Each page fills its request dictionary and builds its
 * table before it asks for the first page of records.
 */
#include "reading/QHCommentViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "reading/QHCommentCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarTop = 64;
constexpr double kStripHeight = 41;
constexpr int64_t kTagBase = 999;

}  // namespace

// ---- The pager

void QHCommentViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("评论");
    const auto screen = ui::Screen::size();
    const double width = screen.width;
    // The number of titles sets the button width, while the pages are listed separately below.
    // Button i belongs to page i, so a new title needs a page at the same position.
    const std::vector<std::string> titles = {"我的评论", "审核失败"};
    const double buttonWidth = width / double(titles.size());

    auto topView = std::make_shared<ui::View>(ui::Rect{0, kBarTop, width, kStripHeight});
    topView->setBackgroundColor(ui::Color::white());
    view()->addSubview(topView);
    // The line is the last point of the 41-point strip, and the blue mark lies inside it, so the
    // mark's frame is relative to the line.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 40, width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    topView->addSubview(line);
    auto mark = std::make_shared<ui::ImageView>(ui::Rect{0, 0, buttonWidth, 1});
    mark->setBackgroundColor(UIColor::blue());
    mark->setUserInteractionEnabled(true);
    line->addSubview(mark);
    scrollImg = mark;

    for (size_t i = 0; i < titles.size(); ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{double(i) * buttonWidth, 0, buttonWidth, kStripHeight});
        button->titleLabel()->setFont(UIFont::regular(15));
        button->setTitle(titles[i]);
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::blue(), ui::ControlStateSelected);
        topView->addSubview(button);
        buttonArray.push_back(button);
    }
    auto separator = std::make_shared<ui::View>(ui::Rect{width * 0.5, (kStripHeight - 27) * 0.5, 0.5, 27});
    separator->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    topView->addSubview(separator);

    SwipePager::Options options;
    options.duration = 0.35;
    options.tagBase = kTagBase;
    options.swipeView = view();
    // Moves the mark sideways and keeps its y and size: on a 320-point screen the buttons are 160
    // wide, so index 0 gives x 0 and index 1 gives x 160. The width is captured by value because
    // the pager calls this after viewDidLoad has returned.
    options.markFrameFor = [buttonWidth](int64_t index, const ui::Rect& frame) {
        ui::Rect moved = frame;
        moved.x = buttonWidth * double(index);
        return moved;
    };
    const double pageTop = kBarTop + kStripHeight;
    pager = SwipePager::make(*this, {0, pageTop, width, screen.height - pageTop}, buttonArray, mark,
                             {std::make_shared<QHMyCommentViewController>(), std::make_shared<QHCommentFailViewController>()},
                             options);
}

// ---- A list page

int32_t QHMyCommentViewController::rowMode() const {
    // Any status other than 0 gives the failed-review look, so a subclass that overrides status()
    // gets its row mode from here.
    return status() == 0 ? QHCommentCell::kPublished : QHCommentCell::kFailedReview;
}

void QHMyCommentViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    // These parameters are kept for the life of the page; requestPage changes just "page" in them.
    // They have to be in place before loadNewTableData below.
    dictionary_ = currentUser()->mustParameters();
    dictionary_["status"] = status();

    const auto screen = ui::Screen::size();
    Options options;
    // Comments are measured as they come on screen (a title and two lines come to about this).
    options.estimatedRowHeight = 120;
    buildTable({0, 0, screen.width, screen.height - navView->frame().maxY() - 44}, options);
    loadNewTableData();
}

void QHMyCommentViewController::requestPage(int64_t page) {
    dictionary_["page"] = page;
    track(HTTPManager::comment_lists(dictionary_, pageArrivedBlock(), pageFailedBlock()));
}

// A record that is not an object, or has no "co_id", gives a null identity. deleteBtnClick sends
// this same value as the id to delete.
Json QHMyCommentViewController::recordIdentity(const Json& record) const {
    if (!record.is_object()) return nullptr;
    auto found = record.find("co_id");
    return found == record.end() ? Json() : *found;
}

ui::TableViewCellPtr QHMyCommentViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHCommentCell>(tableView.dequeueReusableCell("QHCommentCell"));
    if (!cell) {
        cell = std::make_shared<QHCommentCell>(ui::TableViewCellStyle::Default, "QHCommentCell");
        // The action is attached when the cell is made and not on reuse, so a cell that is used
        // again does not collect a second one. It holds the button weakly, because the button
        // keeps the action and a strong pointer would be a cycle that never frees either.
        std::weak_ptr<ui::Button> button = cell->deleteBtn;
        cell->deleteBtn->addTarget(guarded([this, button](ui::Control&) { deleteBtnClick(button.lock()); }),
                                   ui::TouchUpInside);
    }
    cell->dict = record;
    cell->updateData(rowMode());
    return cell;
}

double QHMyCommentViewController::recordHeight(const Json& record) { return QHCommentCell::cellForHeight(record); }

void QHMyCommentViewController::didSelectRecord(const Json& record) {
    reading::pushArticleReader(*this, strValue(record, "info_url", ""), longValue(record, "co_info_id"), record);
}

// The row is looked up at the moment of the tap, from button to cell to index path, since a reused
// cell may have moved to another record. A cell no longer in the table, or an index at or past the
// end of rows(), ends the call without deleting.
void QHMyCommentViewController::deleteBtnClick(const ui::ViewPtr& button) {
    auto cell = findTableViewCell(button);
    if (!cell || rows().empty()) return;
    auto indexPath = table->indexPathForCell(*cell);
    if (!indexPath || size_t(indexPath->row) >= rows().size()) return;
    // Gone at once; the server is not waited for. A refused delete puts it back where it stood.
    deleteItem(itemAt(indexPath->row), DeleteOrder::BeforeAnswer, [this](const Json& record, DeleteReply reply) {
        // Starts from fresh parameters and not from dictionary_, so the list's "status" and "page"
        // are not sent with the delete. The id comes from the record handed in, as row numbers may
        // have shifted by then.
        Json parameters = currentUser()->mustParameters();
        parameters["id"] = recordIdentity(record);
        (void)HTTPManager::comment_del(
            parameters, guarded([reply](bool, const api::Message&, const Json&) { reply(true); }),
            guarded([this, reply](bool shown, const api::Message& message) {
                // The row is given back before the message appears.
                reply(false);
                if (shown) showHttpRequestFailMessage(message);
            }));
    });
}
