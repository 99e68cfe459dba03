/*
 * Shows two piece lists side by side under a bar with two title buttons and a sliding mark, and
 * holds the list screen code that loads, shows and deletes pieces. The outer screen builds buttons
 * and pages in the same order and leaves switching to SwipePager. In the list, type_ 1 changes the
 * request, adds a delete button to the rows and hides the footer after a failed load. Records,
 * paging and row replacement are kept by the base list, to which the methods here hand their
 * results.
 */
#include "media/QHManagePieceViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "media/MediaCommon.h"
#include "media/QHReadPieceViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kMarkWidth = 72.5;
// Title and screen name of each tab. The order matters, because the fallback in viewDidLoad picks
// its class by the same index.
const char* const kPages[][2] = {{"我的段子", "QHMyPieceViewController"}, {"审核失败", "QHPieceFailedViewController"}};
}  // namespace

// Centres the mark under the button of a half-width tab. On a width of 375 each half is 187.5, so
// the mark stands at 57.5 for index 0 and at 245 for index 1.
double QHManagePieceViewController::markX(int64_t index) {
    const double half = ui::Screen::size().width / 2;
    return (half - kMarkWidth) / 2 + static_cast<double>(index) * half;
}

void QHManagePieceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("段子管理");
    const auto screen = ui::Screen::size();
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 64, screen.width, 40});
    bar->setBackgroundColor(ui::Color::white());
    view()->addSubview(bar);

    std::vector<ui::ViewControllerPtr> pages;
    for (int i = 0; i < 2; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{i * screen.width / 2, 0, screen.width / 2, 40});
        button->setTitle(std::string(kPages[i][0]));
        button->titleLabel()->setFont(UIFont::regular(14));
        button->setTitleColor(UIColor::black95());
        button->setTitleColor(UIColor::brandBlue(), ui::ControlStateSelected);
        bar->addSubview(button);
        titleBtns.push_back(button);
        // The registry is asked first; only when it returns nothing is the page constructed
        // directly.
        auto page = ui::ScreenRegistry::shared().make(kPages[i][1]);
        if (!page) page = i == 0 ? ui::ViewControllerPtr(std::make_shared<QHMyPieceViewController>())
                                 : ui::ViewControllerPtr(std::make_shared<QHPieceFailedViewController>());
        pages.push_back(page);
    }
    auto line = std::make_shared<ui::View>(ui::Rect{0, 39, screen.width, 1});
    line->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(line);
    auto divider = std::make_shared<ui::View>(ui::Rect{(screen.width - 1) / 2, 4, 1, 32});
    divider->setBackgroundColor(UIColor::colorWithHexString("f6f6f9"));
    bar->addSubview(divider);
    // Added after the grey line because both lie at y = 39, and the later view is drawn on top.
    colorView = std::make_shared<ui::View>(ui::Rect{markX(0), 39, kMarkWidth, 1});
    colorView->setBackgroundColor(UIColor::brandBlue());
    bar->addSubview(colorView);

    SwipePager::Options options;
    options.duration = 0.3;
    options.tagBase = 999;
    // Only x follows the index; y and size stay as the pager passes them.
    options.markFrameFor = [](int64_t index, const ui::Rect& frame) {
        return ui::Rect{markX(index), frame.y, frame.width, frame.height};
    };
    // The pages start at 104, below the 64 of the navigation bar and the 40 of the button bar.
    pager = SwipePager::make(*this, {0, 104, screen.width, screen.height - 104}, titleBtns, colorView, pages, options);
}

// ---- The two lists

void QHPieceListViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The surrounding screen already shows a navigation bar with the title.
    navView->setHidden(true);
    const auto screen = ui::Screen::size();
    Options options;
    options.estimatedRowHeight = media::kPieceRowEstimate;
    options.loadingHUD = false;
    options.deletingHUD = false;
    // Takes off the same 64 and 40 as the pager's frame, so on a screen 667 high both are 563 and
    // the last row can be scrolled fully into view.
    buildTable({0, 0, screen.width, screen.height - 64 - 40}, options);
    useStandardLook(UIColor::groupedBackground());
    usePlainRefreshHeader();
    loadNewReadData();
}

void QHPieceListViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Removes the highlight left on a label from its copy menu; selectedLbl may still be empty.
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

void QHPieceListViewController::requestPage(int64_t page) {
    Json p = mustParameters();
    if (type_ == 1) p["type"] = 1;
    // Noted when the request is made, so the failure handler can tell whether a newer load has
    // begun since.
    const auto load = list().generation();
    track(HTTPManager::v6_jokes_person(
        pageParameters(std::move(p), page), pageArrivedBlock(),
        guarded([this, load](bool shown, const api::Message& message) {
            // Without this check a late failure of an earlier load would hide the footer that
            // belongs to the newer one.
            if (!list().isCurrent(load)) return;
            pageFailed(load, shown, message);
            if (type_ == 1 && table->refreshFooter()) table->refreshFooter()->setHidden(true);
        })));
}

// The id is taken as text; a record without jok_id gives null and so has no identity.
Json QHPieceListViewController::recordIdentity(const Json& record) const {
    const auto id = strValue(record, "jok_id");
    return id ? Json(*id) : Json();
}

// Finds the row from the tapped button and takes its record through idxPath, which cellForRow
// keeps up to date. A button outside such a row is ignored. The record stays in the list until the
// server has answered.
void QHPieceListViewController::deleteBtnClick(ui::Button& sender) {
    auto cell = std::dynamic_pointer_cast<QHPieceManageCell>(findTableViewCell(sender.shared_from_this()));
    if (!cell) return;
    // The piece that was sent goes when the server agrees, wherever it stands by then.
    deleteItem(itemAt(cell->idxPath.row), DeleteOrder::AfterAnswer, [this](const Json& record, DeleteReply reply) {
        Json p = mustParameters();
        p["jok_id"] = strValue(record, "jok_id", "");
        (void)HTTPManager::v6_jokes_del(
            p, guarded([reply](bool, const api::Message&, const Json&) { reply(true); }),
            guarded([this, reply](bool, const api::Message& message) {
                // The failure must be reported as well as the success, so that the base learns the
                // deletion is over; the record then stays.
                reply(false);
                showHttpRequestFailMessage(message);
            }));
    });
}

ui::TableViewCellPtr QHPieceListViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = RecordListScreen::cellForRow(tableView, indexPath);
    // The row's own buttons tell the screen which row they are in.
    if (auto piece = std::dynamic_pointer_cast<QHPieceManageCell>(cell)) piece->idxPath = indexPath;
    return cell;
}

// Delegates and the delete handler are attached only when a row is created. Attaching them on each
// reuse would add up handlers, and one tap would then send several deletions.
ui::TableViewCellPtr QHPieceListViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHPieceManageCell>(tableView.dequeueReusableCell("Cell"));
    if (!cell) {
        cell = std::make_shared<QHPieceManageCell>(ui::TableViewCellStyle::Default, "Cell", type_);
        auto self = std::static_pointer_cast<QHPieceListViewController>(shared_from_this());
        cell->delegate = std::static_pointer_cast<QHPieceManageCellDelegate>(self);
        cell->contentLbl->delegate = std::static_pointer_cast<QHMenuLabelDelegate>(self);
        if (type_ == 1)
            cell->deleteBtn->addTarget(
                guarded([this](ui::Control& sender) { deleteBtnClick(static_cast<ui::Button&>(sender)); }),
                ui::TouchUpInside);
    }
    // The record goes in before updateData, which fills the row; a reused row would otherwise be
    // filled from its last piece.
    cell->dict = record;
    cell->updateData();
    return cell;
}

double QHPieceListViewController::recordHeight(const Json& record) { return QHPieceManageCell::cellForHeight(record); }

// Scrolling ends the highlight just as returning to the screen does.
void QHPieceListViewController::scrollViewDidScroll(ui::ScrollView&) {
    if (selectedLbl) selectedLbl->setBackgroundColor(ui::Color::clear());
}

void QHPieceListViewController::reloadRowAtIndexPath(const ui::IndexPath& indexPath, const Json& record) {
    replaceRecord(indexPath.row, record, ui::TableViewRowAnimation::Automatic);
}

// Hands over selectedLbl together with the new label, so that scrolling and viewWillAppear know
// which highlight to clear.
void QHPieceListViewController::menuLabelshouldCopy(QHMenuLabel& label) { media::keepSelectedLabel(selectedLbl, label); }
