/*
 * Shows newest-article records in a paged table and opens a tapped one in the micro-reading page.
 * Loading the view builds the table and starts the first load; requestPage sends each page's
 * request, and the answer or failure goes back to the list under the load it was sent for. Rows
 * are then drawn from the list's records, either as the large picture or as compact cells.
 * Subclasses steer this through requestType and isPictureRow, so `type` has to be set before the
 * view loads for the first request to carry it.
 */
#include "reading/QHTheNewArticlesViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "reading/QHMicroReadWebViewController.h"
#include "reading/QHReadCommonCell.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Used for both the image's frame and the row's height. The title strip is placed by its own
// numbers (150 + 50 = 200), so a change here means moving the strip too.
constexpr double kPictureHeight = 200;
// The tags are how a reused cell's image and title are found again, so the two must stay
// different.
constexpr int64_t kPictureTag = 401;
constexpr int64_t kTitleTag = 402;

}  // namespace

// A "type" that does not read as an integer becomes 0; other keys are ignored.
void NewestArticlesPage::setScreenValue(const std::string& key, const Json& value) {
    if (key == "type") type = json_convert::toInt32(value).value_or(0);
}

void NewestArticlesPage::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    Options options;
    // The footer stays below whatever a page brings; no row stands for an empty list.
    options.paging.hidesFooterWhenShort = false;
    options.emptyRow = false;
    // The top is 64 + 30 = 94, and the height also leaves 49 free at the bottom: on a 667-point
    // screen it is 524, so the table ends at 618.
    buildTable({0, 94, screen.width, screen.height - 64 - 30 - 49}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    loadNewTableData();
}

void NewestArticlesPage::requestPage(int64_t page) {
    // The page's own copy: the shared set is never written.
    Json parameters = currentUser()->mustParameters();
    // The test is for presence, not value, so a type of 0 is sent. With none, whatever "type" the
    // copied parameters hold stays as it is.
    if (auto asked = requestType()) parameters["type"] = *asked;
    parameters["page"] = page;
    // The server's refusals come quietly from this call; the page says each, as it says a
    // failed transfer, rather than leave a blank list.
    track(HTTPManager::getMicroReading(parameters, pageArrivedBlock(),
                                       guarded([this, load = list().generation()](bool, const api::Message& message) {
                                           // `load` was taken when the request was made, so a late
                                           // failure is reported for its own load and not for a
                                           // newer one.
                                           pageFailed(load, true, message);
                                       })));
}

ui::TableViewCellPtr NewestArticlesPage::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    return isPictureRow(indexPath.row) ? pictureRow(tableView) : PagedListScreen::cellForRow(tableView, indexPath);
}

// Builds the views once per cell and sets the picture and title on each call, since a dequeued
// cell still holds what it showed before.
ui::TableViewCellPtr NewestArticlesPage::pictureRow(ui::TableView& tableView) {
    const double width = ui::Screen::size().width;
    auto cell = tableView.dequeueReusableCell("PictureCell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "PictureCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto picture = std::make_shared<ui::ImageView>(ui::Rect{0, 0, width, kPictureHeight});
        picture->setBackgroundColor(ui::Color::clear());
        picture->setTag(kPictureTag);
        cell->contentView()->addSubview(picture);
        // Added after the picture, so it lies over the picture's bottom 50 points and keeps the
        // white title readable.
        auto strip = std::make_shared<ui::View>(ui::Rect{0, 150, width, 50});
        strip->setBackgroundColor(ui::Color{0, 0, 0, 0.7});
        cell->contentView()->addSubview(strip);
        auto title = std::make_shared<ui::Label>(ui::Rect{10, 0, width - 20, 50});
        title->setFont(UIFont::regular(17));
        title->setTextColor(ui::Color::white());
        title->setBackgroundColor(ui::Color::clear());
        title->setTag(kTitleTag);
        // The title's frame is relative to the strip: its y of 0 is 150 in the cell. Being nested,
        // it is found below only because the tag lookup goes deeper than the content view's direct
        // children.
        strip->addSubview(title);
    }
    // The record is always the first one, whatever row asked, so isPictureRow should hold for row
    // 0 only.
    const Json first = itemAt(0);
    if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(cell->contentView()->viewWithTag(kPictureTag)))
        picture->setImageWithURL(strValue(first, "a_image", ""));
    if (auto title = std::dynamic_pointer_cast<ui::Label>(cell->contentView()->viewWithTag(kTitleTag)))
        title->setText(strValue(first, "a_title", ""));
    return cell;
}

ui::TableViewCellPtr NewestArticlesPage::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHReadCommonCell>(tableView.dequeueReusableCell("QHReadCommonCell"));
    if (!cell) cell = std::make_shared<QHReadCommonCell>(ui::TableViewCellStyle::Default, "QHReadCommonCell");
    cell->dict = record;
    // updateData takes no arguments and works from the cell's `dict`, so the record has to be set
    // first, on reused cells too.
    cell->updateData();
    return cell;
}

double NewestArticlesPage::recordHeight(const Json&) { return QHReadCommonCell::cellForHeight(); }

double NewestArticlesPage::heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Must use the same test as cellForRow, or a row would get the other kind's height.
    return isPictureRow(indexPath.row) ? kPictureHeight : PagedListScreen::heightForRow(tableView, indexPath);
}

void NewestArticlesPage::didSelectRecord(const Json& found) {
    const Json record = found;
    auto navigation = navigationController();
    if (!navigation) return;
    auto page = std::make_shared<QHMicroReadWebViewController>();
    // "a_id" is read twice: as text for the address and as a number for `id_`. All fields are set
    // before the push, so the page has them when its view loads.
    page->url = reading::articlePageAddress(strValue(record, "a_id", ""));
    page->id_ = longValue(record, "a_id");
    page->dict = record;
    page->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(page, true);
}
