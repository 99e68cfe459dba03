/*
 * Runs the daily lesson list on top of LessonListScreen. The screen supplies the request for a
 * page, the handling of a favourite and the lesson page to open, and hands the answers to the
 * base's page blocks. The request parameters live in dictionary, which requestPage completes with
 * the page number.
 */
#include "media/QHListenListViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHListenDetailViewController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

void QHListenListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("每日必听");
    dictionary = mustParameters();
    dictionary["pageSize"] = "10";
    const auto screen = ui::Screen::size();
    Options options;
    options.emptyRow = false;
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    usePlainRefreshHeader();

    observe(media::kLoginSuccessNotification, [this](const core::Notification&) { loginSuccess(); });
    observe(media::kVoiceStartNotification, [this](const core::Notification&) { table->reloadData(); });
    // Comes last because the request needs dictionary and its answer needs the table.
    loadNewData();
}

// The fresh parameters replace the whole object, so pageSize has to be set again; the page number
// is added by requestPage. Nothing is loaded here.
void QHListenListViewController::loginSuccess() {
    dictionary = mustParameters();
    dictionary["pageSize"] = "10";
}

void QHListenListViewController::requestPage(int64_t page) {
    dictionary["page"] = page;
    track(HTTPManager::listenDaily_itemlist(dictionary, pageArrivedBlock(), pageFailedBlock()));
}

ui::TableViewCellPtr QHListenListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::static_pointer_cast<QHListenListCell>(LessonListScreen::cellForRow(tableView, indexPath));
    cell->delegate = std::static_pointer_cast<QHListenListCellDelegate>(
        std::static_pointer_cast<QHListenListViewController>(shared_from_this()));
    // A favourite changed on the row stays with the lesson.
    cell->onRecordChanged = guarded([this](const Json& record) {
        // Searched by id when the change arrives, because the lesson may have moved or left the
        // list since the row was filled.
        const int64_t row = rowOf("ld_id", strValue(record, "ld_id", ""));
        if (row < 0) return;
        Json lesson = itemAt(row);
        lesson["is_collected"] = record["is_collected"];
        replaceRecord(row, lesson);
    });
    return cell;
}

void QHListenListViewController::didSelectRecord(const Json& record) {
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<QHListenDetailViewController>();
    // Set before the push, since the page loads this id when it opens.
    page->id_ = longValue(record, "ld_id");
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}
