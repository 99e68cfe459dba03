/*
 * Lays out a managed list from its Kind and runs the swipe delete. buildList must come first, as
 * it stores the Kind that the later calls read and creates the table and the add limit. A delete
 * goes from commitEditingStyle through deleteItem to the list's own sendDelete, whose result comes
 * back through the reply; deleteFailed makes the block for the failing case.
 */
#include "microsite/MicrositeListScreen.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/OrdinaryUserLimit.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kDeletingText = "正在删除...";

}  // namespace

void MicrositeListScreen::buildList(const Kind& kind) {
    // The copy keeps the pointers for the title and the identity key, not their text, so these
    // must be strings that outlive the screen, such as literals.
    kind_ = kind;
    setTitleString(kind.title);
    limit_ = OrdinaryUserLimit::make(weak_from_this());
    const auto size = ui::Screen::size();
    Options options;
    options.paging.hidesFooterWhenShort = kind.hidesFooterWhenShort;
    options.refreshHeader = kind.paged;
    options.loadMoreFooter = kind.paged;
    // Rows are measured as they are asked for, lines drawn between them, and no list shows an
    // empty-list row.
    options.estimatedRowHeight = 0;
    options.emptyRow = false;
    options.deletingText = kDeletingText;
    // The table stops where the bar begins, so the last row is not covered. On a screen 667 tall
    // it gets 667 - 64 - 40 = 563 points, or 603 without the bar.
    const double bottom = kind.addBar ? kMicrositeAddButtonHeight : 0;
    buildTable({0, kBarHeight, size.width, size.height - kBarHeight - bottom}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    const auto& header = table->refreshHeader();
    // A list that is not paged has no header, so plainHeader has no effect there.
    if (header && kind.plainHeader) {
        // The text-only header, pulling into the same load.
        table->setRefreshHeader(std::make_shared<ui::RefreshHeader>(header->refreshingBlock()));
    }
    if (kind.addBar) editBtn = addMicrositeAddButton(*view(), guarded([this] { addAction(); }));
    loadNewTableData();
}

void MicrositeListScreen::viewWillDisappear(bool animated) {
    PagedListScreen::viewWillDisappear(animated);
    if (table && kind_.closesDeleteOnLeave) table->setEditing(false, false);
}

// Refuses nothing before buildList has made the limit.
bool MicrositeListScreen::addRefused(size_t count) { return limit_ && limit_->refuses(count); }

void MicrositeListScreen::pushScreen(const ui::ViewControllerPtr& screen) {
    auto navigation = navigationController();
    if (!navigation) return;
    screen->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(screen, true);
}

Json MicrositeListScreen::recordIdentity(const Json& record) const {
    // A record without its id (or with an empty one) cannot be named to the server.
    if (strValue(record, kind_.identityKey, "").empty()) return nullptr;
    return record.at(kind_.identityKey);
}

std::function<void(bool, const std::optional<std::string>&)> MicrositeListScreen::deleteFailed(DeleteReply reply) {
    return guarded([this, reply = std::move(reply)](bool shown, const std::optional<std::string>& message) {
        reply(false);
        if (shown) showHttpRequestFailMessage(message);
    });
}

void MicrositeListScreen::showDeleteTips(const std::optional<std::string>& tips) {
    if (notEmpty(tips)) HdMsgBox::sharedInstance()->showHUDTextOnly(tips, 1.5, view());
}

void MicrositeListScreen::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                             const ui::IndexPath& indexPath) {
    // A negative row turns into a huge number in the cast, so one comparison rejects rows before
    // the start and past the end.
    if (style != ui::TableViewCellEditingStyle::Delete || size_t(indexPath.row) >= items().size()) return;
    (void)deleteItem(itemAt(indexPath.row), kind_.deleteOrder,
                     guarded([this](const Json& record, DeleteReply reply) {
                         sendDelete(record, strValue(record, kind_.identityKey, ""), std::move(reply));
                     }));
}


