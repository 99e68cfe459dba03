/*
 * Runs the piece feed: a header picture leading to the posting page, and below it pages of records
 * shown as QHPieceCell rows. Paging and record storage come from the base list screen, which this
 * class supplies with the request, the rows and their heights. Changes made in a row, such as a
 * fold or a like, are written back into the stored record, and the row is redrawn from it. Liking
 * and posting require a login. The helpers in media work on records and labels without depending
 * on this screen.
 */
#include "media/QHReadPieceViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/ListHelpers.h"
#include "foundation/Unity.h"
#include "media/MediaCommon.h"
#include "media/QHIssuePieceViewController.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"

namespace media {

// The answer's text decides the direction: the one success message means liked, and any other text
// or none counts as a like taken back. A count of 7 becomes 8 or 6, and a count of 0 stays at 0.
// The count is stored as a string because the row reads it as one.
Json likeAnswered(const Json& piece, const std::optional<std::string>& message) {
    const bool liked = message && *message == "点赞成功";
    const int64_t count = longValue(piece, "jok_liker") + (liked ? 1 : -1);
    Json copy = piece.is_object() ? piece : Json::object();
    copy["aleradyLike"] = liked ? 1 : 0;
    copy["jok_liker"] = std::to_string(std::max<int64_t>(count, 0));
    return copy;
}

// Returns the index of the changed record, or -1 when pieces is not an array or holds no such id.
// It stops at the first match, so a duplicate further down keeps its old state.
int64_t applyLike(Json& pieces, const std::string& pieceId, const std::optional<std::string>& message) {
    if (!pieces.is_array()) return -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        Json& piece = pieces[i];
        if (!piece.is_object() || strValue(piece, "jok_id") != pieceId) continue;
        piece = likeAnswered(piece, message);
        return static_cast<int64_t>(i);
    }
    return -1;
}

// At most one label stays grey: the previous one is cleared before the new one is remembered.
// Pressing the same label again returns early, which keeps its grey.
void keepSelectedLabel(std::shared_ptr<QHMenuLabel>& selected, QHMenuLabel& pressed) {
    if (selected.get() == &pressed) return;
    if (selected) selected->setBackgroundColor(ui::Color::clear());
    selected = std::static_pointer_cast<QHMenuLabel>(pressed.shared_from_this());
}

void openPhotos(ui::ViewController& host, int64_t index, const std::vector<std::string>& photos) {
    auto nav = host.navigationController();
    // The empty check also protects the clamp below, whose upper bound would otherwise be -1,
    // under its lower bound.
    if (!nav || photos.empty()) return;
    std::vector<ui::BrowserPhoto> entries;
    // Captions count from 1, so the first photo is titled "1".
    for (size_t i = 0; i < photos.size(); ++i) entries.push_back({nullptr, photos[i], std::to_string(i + 1)});
    // An index outside the list opens the nearest end: of three photos, 5 opens the last and -1
    // the first.
    const size_t start = std::clamp<int64_t>(index, 0, static_cast<int64_t>(photos.size()) - 1);
    nav->pushViewController(std::make_shared<ui::PhotoBrowser>(std::move(entries), start), true);
}

}  // namespace media

void QHReadPieceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    navView->setHidden(true);
    services::Analytics::shared().event("v6_dz_click_tj", Json{{"view", className()}});
    showCachedFirstPage(kCacheKey);

    const auto screen = ui::Screen::size();
    Options options;
    options.style = ui::TableViewStyle::Grouped;
    options.estimatedRowHeight = media::kPieceRowEstimate;
    options.emptyRow = false;
    options.loadingHUD = false;
    buildTable({0, 0, screen.width, screen.height - 153}, options);
    useStandardLook(UIColor::groupedBackground());
    usePlainRefreshHeader();
    table->setSectionFooterHeight(0.1);

    // The picture keeps a fixed ratio inside margins of 15: a screen 375 wide gives 193.2, and the
    // header is 30 higher to hold the margins above and below.
    const double pictureHeight = (screen.width - 30) * 0.56;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, pictureHeight + 30});
    header->setBackgroundColor(ui::Color::white());
    auto headerBtn = std::make_shared<ui::Button>(ui::Rect{15, 15, screen.width - 30, pictureHeight});
    headerBtn->setBackgroundColor(UIColor::groupedBackground());
    headerBtn->setBackgroundImage(render::Image::named("read_piece_header.jpg"));
    headerBtn->addTarget(guarded([this](ui::Control&) { headerBtnClick(); }), ui::TouchUpInside);
    header->addSubview(headerBtn);
    table->setTableHeaderView(header);

    loadNewReadData();
    // A login while this screen exists requests the list again, so the rows can reflect the
    // account now in use.
    loginObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        media::kLoginSuccessNotification, guarded([this](const core::Notification&) { loadNewReadData(); }));
}

// Choosing copy clears the label by itself, but a menu dismissed without a choice leaves it grey;
// coming back to the screen and scrolling both clear it.
void QHReadPieceViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

// The base screen's own blocks receive the records or the failure, so paging state is not touched
// here.
void QHReadPieceViewController::requestPage(int64_t page) {
    track(HTTPManager::v6_jokes_list(pageParameters(mustParameters(), page), recordsArrivedBlock(), pageFailedBlock()));
}

void QHReadPieceViewController::headerBtnClick() {
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    auto nav = navigationController();
    if (!nav) return;
    auto page = std::make_shared<QHIssuePieceViewController>();
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

// Sends the like for the row that holds the button and changes the record once the answer is in.
// Without a login it leads to the login page and sends nothing.
void QHReadPieceViewController::flagBtnClick(ui::Button& sender) {
    if (!currentUser()->isLogin()) {
        goToLogin();
        return;
    }
    // The button is shared by whatever record its row shows, so the record is found through the
    // enclosing row and its idxPath.
    auto cell = std::dynamic_pointer_cast<QHPieceCell>(findTableViewCell(sender.shared_from_this()));
    if (!cell) return;
    const Json& record = itemAt(cell->idxPath.row);
    // The id is copied out now, since rows can move or be replaced before the answer arrives.
    const std::string pieceId = strValue(record, "jok_id", "");
    Json p = mustParameters();
    p["infoType"] = 3;
    p["infoId"] = pieceId;
    auto button = std::static_pointer_cast<ui::Button>(sender.shared_from_this());
    // The button stays disabled until one of the two callbacks runs, so a second tap cannot send a
    // request that would undo the first.
    button->setEnabled(false);
    // The request does not keep the screen alive. The button is held strongly instead, so it is
    // enabled again even when the screen is gone.
    auto weak = std::weak_ptr<QHReadPieceViewController>(std::static_pointer_cast<QHReadPieceViewController>(shared_from_this()));
    (void)HTTPManager::liker_add(
        p,
        [weak, button, pieceId](bool, const api::Message& message, const Json&) {
            button->setEnabled(true);
            auto self = weak.lock();
            if (!self) return;
            // The answer goes to the piece that was liked, wherever its row is now.
            const int64_t row = self->rowOf("jok_id", pieceId);
            // A negative row means the list no longer holds the piece, and the answer is then
            // dropped.
            if (row >= 0)
                self->replaceRecord(row, media::likeAnswered(self->rows()[size_t(row)], message),
                                    ui::TableViewRowAnimation::Automatic);
        },
        [weak, button](bool, const api::Message& message) {
            button->setEnabled(true);
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        });
}

ui::TableViewCellPtr QHReadPieceViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHPieceCell>(tableView.dequeueReusableCell("Cell"));
    // Delegates and the like target are attached to new rows alone. Adding the target again on
    // reuse would make one tap send several requests.
    if (!cell) {
        cell = std::make_shared<QHPieceCell>();
        auto self = std::static_pointer_cast<QHReadPieceViewController>(shared_from_this());
        cell->delegate = std::static_pointer_cast<QHPieceCellDelegate>(self);
        cell->contentLbl->delegate = std::static_pointer_cast<QHMenuLabelDelegate>(self);
        cell->flagBtn->addTarget(
            guarded([this](ui::Control& sender) { flagBtnClick(static_cast<ui::Button&>(sender)); }),
            ui::TouchUpInside);
    }
    // updateData() reads dict, so the record has to be in place first.
    cell->dict = record;
    cell->updateData();
    return cell;
}

// The base class picks or builds the row through recordCell(), which knows the record but not its
// position; the position is added here. A row left with an old idxPath would like or fold the
// wrong piece.
ui::TableViewCellPtr QHReadPieceViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = RecordListScreen::cellForRow(tableView, indexPath);
    // The row's own buttons tell the screen which row they are in.
    if (auto piece = std::dynamic_pointer_cast<QHPieceCell>(cell)) piece->idxPath = indexPath;
    return cell;
}

double QHReadPieceViewController::recordHeight(const Json& record) { return QHPieceCell::cellForHeight(record); }

double QHReadPieceViewController::heightForHeader(ui::TableView&, int64_t) { return 0.01; }

double QHReadPieceViewController::heightForFooter(ui::TableView&, int64_t) { return 0.1; }

void QHReadPieceViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

// The record arrives with its new fold flag. Storing it keeps the fold when the row scrolls away
// and is filled again.
void QHReadPieceViewController::reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) {
    replaceRecord(indexPath.row, record);
}

void QHReadPieceViewController::clickPhotoAtIndex(int64_t index, const std::vector<std::string>& photos) {
    media::openPhotos(*this, index, photos);
}

void QHReadPieceViewController::menuLabelshouldCopy(QHMenuLabel& label) { media::keepSelectedLabel(selectedLbl, label); }
