/*
 * Runs the conversation page: viewDidLoad() builds the table and the reply bar, then starts the
 * first load. Pulls and pushes set the paging state and go through requestList(), whose answer
 * reaches listArrived(); that hands the records to the placer, updates title and reply notice, and
 * reloads the table from the placer. The placer is the only store of messages, so the table
 * callbacks read from it directly. The opener's values must be set before the view loads, because
 * the type chooses both the placer's kind and the server routes.
 */
#include "consult/QHChatViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultReplyParts.h"
#include "consult/ConsultRowParts.h"
#include "consult/QHChatBubbleFactory.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kBarHeight = 64;
}  // namespace

// The type is not known yet, so this placer only keeps placer() usable until viewDidLoad()
// replaces it.
QHChatViewController::QHChatViewController() : placer_(std::make_unique<QHChatPlacer>(QHChatPlacer::Kind::PeerChat)) {}
QHChatViewController::~QHChatViewController() = default;

std::weak_ptr<QHChatViewController> QHChatViewController::weakSelf() {
    // shared_from_this() needs an existing shared_ptr owner, so this cannot be called from the
    // constructor.
    return std::static_pointer_cast<QHChatViewController>(shared_from_this());
}

void QHChatViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that cannot be read as a number becomes 0, and keys not listed below are ignored.
    const int64_t number = json_convert::toInt64(value).value_or(0);
    if (key == "type") type = int32_t(number);
    else if (key == "ri_id") ri_id = number;
    else if (key == "ria_id") ria_id = number;
    else if (key == "quserID") quserID = number;
    else if (key == "planType") planType = number;
}

int64_t QHChatViewController::senderMark() const {
    const auto& me = currentUser()->userid;
    // With quserID 57 and a user id of "57" this gives 1; another id, or no user id at all, gives
    // 2.
    return me && quserID == json_convert::leadingInt64(*me) ? 1 : 2;
}

void QHChatViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("咨询");
    // Chosen here because setScreenValue() may have changed the type since construction.
    placer_ = std::make_unique<QHChatPlacer>(isClientThread() ? QHChatPlacer::Kind::ClientThread
                                                              : QHChatPlacer::Kind::PeerChat);
    const auto screen = ui::Screen::size();
    // The table fills what the title bar and reply bar leave: on a screen 667 high, 667 - 64 - 52
    // = 551.
    table = std::make_shared<ui::TableView>(
        ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight - kBottomBarHeight}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHChatViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setBackgroundColor(ui::Color::white());
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // Messages are measured as they come on screen; a thread of many pages opens at its end.
    table->setEstimatedRowHeight(80);
    view()->insertSubviewBelow(table, navView);
    // Must run before the first load, since listArrived() uses seeLabel without checking it.
    initBottomView();

    // The closures below are kept by objects this page owns or that may outlive it, so they hold
    // it weakly.
    auto weak = weakSelf();
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto chat = weak.lock()) chat->loadNewTableData();
    }));
    table->setRefreshFooter(ui::RefreshFooter::make([weak] {
        if (auto chat = weak.lock()) chat->loadMoreTableData();
    }));
    // The condition turns true with the first answer, whether success or failure, and also when
    // the page is gone.
    ui::PendingContent::add(self, [weak] {
        auto chat = weak.lock();
        return !chat || chat->firstAnswered_;
    });

    page = 0;
    offset = 0;
    isTopRefresh = false;
    loadChatData();
    // Registered last, when the table and its refresh controls exist, because getNewChatData()
    // uses them at once.
    chatObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kChatMessageNotification, [weak](const core::Notification& note) {
            if (auto chat = weak.lock()) chat->getNewChatData(note.object);
        });
}

void QHChatViewController::initBottomView() {
    auto weak = weakSelf();
    auto bar = consult::addReplyBar(*view(), kBottomBarHeight, [weak](const ui::Button& sender) {
        if (auto chat = weak.lock()) chat->barButtonItemClick(sender);
    });
    barView = bar.view;
    replyBarButton = bar.button;

    // Covers the bar exactly, so the bar has to be built first; being added later also puts the
    // notice above it.
    seeLabel = std::make_shared<ui::Label>(barView->frame());
    seeLabel->setBackgroundColor(ui::Color::white());
    seeLabel->setFont(UIFont::regular(14));
    seeLabel->setTextColor(ui::Color{0.6, 0.6, 0.6, 1});
    seeLabel->setTextAlignment(ui::TextAlignment::Center);
    seeLabel->setText("详细沟通内容已加密,仅本人可查看");
    // While it shows, the notice takes the touches: the bar beneath must not open a box that
    // is hidden.
    seeLabel->setUserInteractionEnabled(true);
    seeLabel->setHidden(true);
    view()->addSubview(seeLabel);
}

void QHChatViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // The box is made on first use, so there may be none yet; replyView() does this registration
    // itself for a box made while the page is showing.
    if (replyView_) replyView_->addKeyBordObserveNotification();
    auto user = currentUser();
    // The shared user object carries the ids of this conversation while the page is showing;
    // viewWillDisappear() sets them back to 0.
    user->qid = ri_id;
    user->aid = ria_id;
}

void QHChatViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    if (replyView_) replyView_->removeKeyBordObserveNotification();
    auto user = currentUser();
    user->qid = 0;
    user->aid = 0;
}

// ---- Loads

void QHChatViewController::loadNewTableData() {
    if (isClientThread())
        offset = int64_t(placer_->count());
    else
        page = 1;
    // Set before the request because listArrived() reads it to leave the footer alone and not to
    // scroll to the bottom.
    isTopRefresh = true;
    loadChatData();
}

void QHChatViewController::loadMoreTableData() {
    if (isClientThread())
        offset = 0;
    else
        page += 1;
    isTopRefresh = false;
    loadChatData();
}

void QHChatViewController::loadChatData() { requestList(isClientThread() ? offset : page, false); }

void QHChatViewController::getNewChatData(const Json& message) {
    // Both ids must match, as other conversations post the same notification.
    if (longValue(message, "qid") != ri_id || longValue(message, "aid") != ria_id) return;
    table->refreshFooter()->setHidden(true);
    // A push shows its message at the bottom, so listArrived() has to scroll there.
    isTopRefresh = false;
    getNotificationData();
}

void QHChatViewController::getNotificationData() { requestList(0, true); }

Json QHChatViewController::threadParameters() const {
    auto user = currentUser();
    Json parameters = isClientThread() ? user->mustAskParameters() : user->mustParameters();
    // Assigning by key throws on a JSON value such as an array or string, so anything but an
    // object is replaced by an empty one.
    if (!parameters.is_object()) parameters = Json::object();
    if (isClientThread()) {
        // The two sets of routes name the same pair of ids differently.
        parameters["qid"] = ri_id;
        parameters["aid"] = ria_id;
    } else {
        parameters["ri_id"] = ri_id;
        parameters["ria_id"] = ria_id;
    }
    return parameters;
}

void QHChatViewController::requestList(int64_t counter, bool live) {
    Json parameters = threadParameters();
    parameters[isClientThread() ? "offset" : "page"] = counter;
    auto weak = weakSelf();
    // The counter and the live flag are copied into the closure, so each answer is placed by its
    // own request's values.
    auto done = [weak, counter, live](bool, const api::Message&, const Json& data) {
        if (auto chat = weak.lock()) chat->listArrived(data, counter, live);
    };
    auto fail = [weak](bool, const api::Message& message) {
        if (auto chat = weak.lock()) chat->listFailed(message);
    };
    if (isClientThread())
        track(HTTPManager::rww_getqa(parameters, done, fail));
    else
        track(HTTPManager::getchat(parameters, done, fail));
}

void QHChatViewController::listArrived(const Json& list, int64_t counter, bool live) {
    firstAnswered_ = true;
    if (live) {
        placer_->placeLive(list);
    } else {
        // Placed by the counter the request went out with: a later pull may have moved it.
        const auto controls = placer_->placeList(list, counter, isTopRefresh);
        if (controls.headerHidden) table->refreshHeader()->setHidden(*controls.headerHidden);
        if (controls.footerHidden) table->refreshFooter()->setHidden(*controls.footerHidden);
    }
    // The title and notice rule counts the records held, so it has to follow the placing.
    checkChatViewHiddenOrNO();
    endPulls();
    reloadTableScrollingToBottom(!isTopRefresh);
}

void QHChatViewController::listFailed(const api::Message& message) {
    // A failure also ends the pending state; the records and the visibility of the pull controls
    // stay as they were.
    firstAnswered_ = true;
    endPulls();
    showHttpRequestFailMessage(message);
}

void QHChatViewController::endPulls() {
    table->refreshHeader()->endRefreshing();
    table->refreshFooter()->endRefreshing();
}

void QHChatViewController::checkChatViewHiddenOrNO() {
    const auto& records = placer_->records();
    const auto& me = currentUser()->userid;
    if (type == 1) {
        // The first record held supplies the name; with no records the title is just the suffix.
        const std::string nick = records.empty() ? std::string() : strValue(records.front(), "u_nick").value_or("");
        setTitleString(nick + "的咨询");
    } else {
        for (const auto& record : records) {
            // The title names the first sender who is not the user. If every record is the user's
            // own, the title stays as it was.
            if (me && strValue(record, "u_id") == *me) continue;
            setTitleString("与" + strValue(record, "u_nick").value_or("") + "的对话");
            break;
        }
    }
    auto mine = [&](const Json& record) { return me && strValue(record, "u_id") == *me; };
    // Left unset for a single record, which changes nothing. No records hide the reply box, two
    // hide it unless the user wrote one of them, and three or more show it.
    std::optional<bool> hidden;
    if (records.empty()) {
        hidden = true;
    } else if (records.size() == 2) {
        hidden = !(mine(records[0]) || mine(records[1]));
    } else if (records.size() >= 3) {
        hidden = false;
    }
    if (!hidden) return;
    // Remembered because the reply box may not exist yet; replyView() applies it when it makes the
    // box.
    replyHidden_ = *hidden;
    if (replyView_) replyView_->setHidden(replyHidden_);
    seeLabel->setHidden(!replyHidden_);
}

void QHChatViewController::reloadTableScrollingToBottom(bool scroll) {
    // The reload comes first so that the scroll below counts the new rows.
    table->reloadData();
    if (scroll) scrollToBottomAnimated(true);
}

void QHChatViewController::scrollToBottomAnimated(bool animated) {
    const int64_t rows = table->numberOfRows(0);
    // An empty table has no last row to scroll to.
    if (rows > 0) table->scrollToRow({0, rows - 1}, ui::TableViewScrollPosition::Bottom, animated);
}

// ---- Table

int64_t QHChatViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(placer_->count()); }

ui::TableViewCellPtr QHChatViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json& record = placer_->records().at(size_t(indexPath.row));
    // Measuring starts only when a picture's row is about to show, not for the whole thread at
    // once.
    if (QHChatBubbleFactory::kindOf(record) == QHChatBubbleFactory::Kind::Image)
        measurePicture(strValue(record, "imageUrl").value_or(""));
    return QHChatBubbleFactory::tableView(tableView, record);
}

double QHChatViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const size_t row = size_t(indexPath.row);
    // A row past the records gets height 0 rather than an out-of-range read.
    if (row >= placer_->count()) return 0;
    return QHChatBubbleFactory::cellHeightWithMessageItem(placer_->records()[row]);
}

void QHChatViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}

void QHChatViewController::measurePicture(const std::string& url) {
    // One measurement per address at a time: several rows with the same picture, or repeated
    // reloads, do not start it again.
    if (!QHChatImageCell::needsMeasuring(url) || measuring_.count(url)) return;
    auto weak = weakSelf();
    measuring_[url] = QHChatImageCell::measurePicture(url, [weak, url](bool found) {
        auto chat = weak.lock();
        if (!chat) return;
        // Removing the entry lets the picture be measured again later if it still needs it.
        chat->measuring_.erase(url);
        if (!found) return;  // the square stays
        // The rows of that picture are measured again as they show. Its new height moves what
        // lies below it: a thread shown at its end, or scrolling there, stays at its end.
        const auto& table = *chat->table;
        // Taken before the reload, which can change the maximum offset. The half point absorbs
        // rounding: an offset of 999.6 with a maximum of 1000 counts as the end.
        const bool atEnd = table.isScrollAnimating() || table.contentOffset().y >= table.maximumContentOffset().y - 0.5;
        chat->table->reloadData();
        if (atEnd) chat->scrollToBottomAnimated(false);
    });
}
