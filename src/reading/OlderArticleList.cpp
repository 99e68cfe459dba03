/*
 * Feeds older articles page by page into a table whose cells and heights both come from the same
 * factory. Rows are served either by their index in the loaded records or from a single record
 * passed in, and both ways use the same row mode so that a cell and its height match. A changed
 * comment value is written into the loaded record without asking the server again.
 */
#include "reading/OlderArticleList.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/JsonData.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"

void OlderArticleList::buildOlderTable(const ui::Rect& frame) {
    Options options;
    options.emptyRow = false;
    // Articles are measured as they come on screen (a titled card with its picture comes to
    // about this).
    options.estimatedRowHeight = 320;
    buildTable(frame, options);
}

void OlderArticleList::requestPage(int64_t page) {
    // Only the page number is replaced; other parameters in dictionary_ go along with each
    // request.
    dictionary_["page"] = page;
    track(HTTPManager::weiyuedu_list(dictionary_, pageArrivedBlock(), pageFailedBlock()));
}

void OlderArticleList::reloadTableDataWithID(int64_t articleId, int64_t comment) {
    const Json& records = rows();
    for (size_t i = 0; i < records.size(); ++i) {
        if (longValue(records[i], "a_id") != articleId) continue;
        // Works on a copy because rows() is read-only here; replaceRecord() puts it back. Only the
        // first matching article is changed, and an unknown id changes nothing.
        Json changed = records[i];
        changed["max_word_id"] = comment;
        replaceRecord(int64_t(i), changed, ui::TableViewRowAnimation::Fade);
        return;
    }
}

ui::TableViewCellPtr OlderArticleList::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = QHReadV5Factory::tableView(tableView, rows(), indexPath.row, rowMode());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double OlderArticleList::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHReadV5Factory::cellHeightwithItems(rows(), indexPath.row, rowMode());
}

ui::TableViewCellPtr OlderArticleList::recordCell(ui::TableView& tableView, const Json& record) {
    // The factory takes a list and an index, so the lone record is wrapped in an array of one and
    // asked for at 0.
    auto cell = QHReadV5Factory::tableView(tableView, Json::array({record}), 0, rowMode());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    return cell;
}

double OlderArticleList::recordHeight(const Json& record) {
    return QHReadV5Factory::cellHeightwithItems(Json::array({record}), 0, rowMode());
}

void OlderArticleList::openArticle(const Json& record) {
    // The id is read twice, as text for the address and as a number for the reader.
    reading::pushArticleReader(*this, reading::articlePageAddress(strValue(record, "a_id", "")), longValue(record, "a_id"),
                               record);
}
