/*
 * Shows the invitation page: a header with the invite button, and below it either the list of
 * invited friends or an empty view. viewDidLoad() prepares the share content and the header, then
 * asks for the records; the answer decides which of the two bodies receives the one shared
 * topView. Sharing goes through the popup panel and selectShareButton(). A row's reminder stores
 * selectIndex, and the action sheet's answer later reads the record back through it to call or to
 * write a message.
 */
#include "rewards/QHInviteFriendViewController.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "api/HTTPManager.h"
#include "foundation/CommonCellParts.h"
#include "foundation/Dialing.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/QHShareContent.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "rewards/QHEventExplainViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

// Both bodies start this far below the top of the view: the table and the header of the empty
// view.
constexpr double kBarHeight = 64;
constexpr const char* kCellIdentifier = "QHInviteFriendCell";
constexpr const char* kLoadingText = "正在加载数据";
constexpr const char* kCannotSendText = "您的设备不能发送短息";

ui::Color grey153() { return UIColor::colorWithRedi(153, 153, 153); }
ui::Color lineGrey() { return UIColor::colorWithRedi(203, 203, 203); }

ui::ViewPtr makeLine(double y, double width) {
    auto line = std::make_shared<ui::View>(ui::Rect{0, y, width, 0.5});
    line->setBackgroundColor(lineGrey());
    return line;
}

// The two-line tip under the list and the empty view.
std::shared_ptr<ui::Label> makeTipLabel(const ui::Rect& frame) {
    auto label = CommonCellParts::label(frame, UIFont::regular(13), grey153());
    label->setNumberOfLines(2);
    label->setTextAlignment(ui::TextAlignment::Center);
    // The spacing between the two lines can only be given through the attributed text, so the
    // alignment is repeated there.
    ui::TextAttributes attributes;
    attributes.lineSpacing = 5;
    attributes.alignment = ui::TextAlignment::Center;
    label->setAttributedText(ui::AttributedString(QHInviteFriendViewController::kTipText, attributes));
    return label;
}

void showNotice(const std::string& message) {
    // The empty delegate means nobody is told when the notice is closed.
    auto alert = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("确定"));
    alert->show();
}

// The number a telephone address may carry: digits, with spaces and dashes dropped and one
// leading "+". The number comes from the server; anything else in it would change the address.
}  // namespace

// ---- The row

QHInviteFriendCell::QHInviteFriendCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setBackgroundColor(ui::Color::clear());
    const double width = ui::Screen::size().width;
    const double height = cellForHeight();
    const auto& content = contentView();
    avatar = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 50, 50});
    avatar->setImage(render::Image::named("common_default_person"));
    content->addSubview(avatar);
    phoneLabel = CommonCellParts::label({70, 0, 100, height}, UIFont::regular(13), ui::Color::black());
    content->addSubview(phoneLabel);
    actionBtn = std::make_shared<ui::Button>(ui::Rect{width - 50, 0, 50, height});
    actionBtn->setTitle("提醒他", ui::ControlStateNormal);
    actionBtn->setTitleColor(UIColor::colorWithHexString("f8655a"), ui::ControlStateNormal);
    actionBtn->titleLabel()->setFont(UIFont::regular(13));
    content->addSubview(actionBtn);
    // The status fills the gap between number and button: at a width of 375 it is 150 wide and
    // ends at 320, 5 before the button.
    statusLabel = CommonCellParts::label({170, 0, width - 50 - 170 - 5, height}, UIFont::regular(13), grey153());
    statusLabel->setTextAlignment(ui::TextAlignment::Right);
    content->addSubview(statusLabel);
    content->addSubview(makeLine(height - 0.5, width));
}

QHInviteFriendCell::State QHInviteFriendCell::stateOf(const Json& record) {
    // The two flags are in the order certified, registered. An unknown status yields an empty text
    // with both flags false, so such a row still offers the reminder.
    switch (intValue(record, "status")) {
        case 1: return {"未注册", false, false};
        case 2: return {"已注册,未认证", false, true};
        case 3: return {"已认证", true, false};
        default: return {};
    }
}

void QHInviteFriendCell::updateData() {
    // Every part is set again on each call, since a reused row still shows its former friend. That
    // includes unhiding the button after a certified one.
    avatar->setImageWithURL(strValue(dict, "avatar", ""), render::Image::named("common_default_person"));
    phoneLabel->setText(strValue(dict, "to_tel", ""));
    const State state = stateOf(dict);
    statusLabel->setText(state.text);
    // Only status 2 turns blue; a certified friend has registered false and is shown in grey.
    statusLabel->setTextColor(state.registered ? UIColor::colorWithHexString("1c89cc") : grey153());
    actionBtn->setHidden(state.certified);
}

// ---- The page

std::string QHInviteFriendViewController::invitationLink() {
    // User id 42 gives the base followed by "invite/1-42". A user without an id leaves the link
    // ending in the dash.
    return webMainRestBase() + "invite/1-" + currentUser()->userid.value_or("");
}

void QHInviteFriendViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("邀请好友");
    view()->setBackgroundColor(UIColor::grayf6());
    // The answer handler appends to this array, so it has to start as an empty array.
    dataArray = Json::array();
    auto user = currentUser();
    // The senders send a web link: title, description, thumbnail and link.
    user->shareModel = 0;

    const double width = ui::Screen::size().width;
    shareButtonsView = QHShareButtonsView::make({0, 0, width - 20, QHShareButtonsView::viewForHeight()});
    // The cast goes sideways from the page's base class to the delegate interface, which needs a
    // dynamic cast. The same holds for the table and composer delegates below.
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());

    // The link is built once and used twice, inside the description and as the url, so both name
    // the same address.
    const std::string link = invitationLink();
    shareContent = std::make_shared<QHShareContent>();
    shareContent->title = "hi,小伙伴";
    shareContent->descrip = "您的好友邀请您来Tallyo使用展业神器－TallyoAPP,还有红包让你拿到手软哦～点击" + link + "领取[Morvane]";
    shareContent->thumbImage = render::Image::named("icon-120");
    shareContent->url = link;

    // The header must exist before the records are requested, because both outcomes of the request
    // place topView on the page.
    makeTopView();

    std::weak_ptr<QHInviteFriendViewController> weak =
        std::static_pointer_cast<QHInviteFriendViewController>(shared_from_this());
    // The content counts as settled once the request has been answered or refused, or once the
    // page is gone. A page that no longer exists must not be waited for.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto page = weak.lock();
        return !page || page->answered_;
    });
    loadInviteLog();
    addShareAppNote();
}

void QHInviteFriendViewController::makeTopView() {
    const double width = ui::Screen::size().width;
    // The height is unknown until the last line is placed, so it starts at 0 and is set at the
    // end.
    topView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    topView->setBackgroundColor(ui::Color::clear());
    // The page owns the header, and the header owns its buttons and their handlers. A strong
    // pointer in a handler would close that circle and keep the page alive.
    std::weak_ptr<QHInviteFriendViewController> weak =
        std::static_pointer_cast<QHInviteFriendViewController>(shared_from_this());

    auto explain = std::make_shared<ui::Button>(ui::Rect{width - 10 - 70, 20, 70, 30});
    explain->setImage(render::Image::named("common_explain"), ui::ControlStateNormal);
    explain->setTitle(" 活动说明", ui::ControlStateNormal);
    explain->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    explain->titleLabel()->setFont(UIFont::regular(11));
    explain->addTarget([weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->explainBtnClick(&sender);
    }, ui::TouchUpInside);
    topView->addSubview(explain);

    auto photo = std::make_shared<ui::ImageView>(ui::Rect{(width - 80) / 2, 30, 80, 80});
    photo->setCornerRadius(40);
    photo->setClipsToBounds(true);
    photo->setBorderWidth(2);
    photo->setBorderColor(ui::Color::white());
    photo->setImageWithURL(currentUser()->avatar, render::Image::named("common_default_person"));
    topView->addSubview(photo);

    // From here each block is placed from the one above: the box starts at 130, the invite button
    // at 200 and the upper line at 260.
    auto box = std::make_shared<ui::View>(ui::Rect{(width - 160) / 2, 30 + 80 + 20, 160, 50});
    box->setBackgroundColor(ui::Color::white());
    auto promise = CommonCellParts::label({0, 0, 160, 50}, UIFont::regular(11), grey153());
    promise->setNumberOfLines(0);
    promise->setTextAlignment(ui::TextAlignment::Center);
    // Zero lines means no limit, so a long name wraps inside the box.
    promise->setText(currentUser()->realname + ",您的红包已准备好邀请新伙伴，各得20元");
    box->addSubview(promise);
    topView->addSubview(box);

    const double buttonTop = box->frame().y + 50 + 20;
    auto invite = std::make_shared<ui::Button>(ui::Rect{10, buttonTop, width - 20, 40});
    invite->setBackgroundColor(UIColor::colorWithHexString("ff4a34"));
    invite->setCornerRadius(8);
    invite->setClipsToBounds(true);
    invite->setTitle("选择邀请方式", ui::ControlStateNormal);
    invite->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    invite->titleLabel()->setFont(UIFont::regular(13));
    invite->addTarget([weak](ui::Control&) {
        if (auto page = weak.lock()) page->actionBtnClick();
    }, ui::TouchUpInside);
    topView->addSubview(invite);

    const double lineTop = buttonTop + 40 + 20;
    topView->addSubview(makeLine(lineTop, width));
    auto records = CommonCellParts::label({10, lineTop, 70, 40}, UIFont::regular(15), ui::Color::black());
    records->setText("邀请记录");
    topView->addSubview(records);
    auto goods = std::make_shared<ui::Button>(ui::Rect{width - 120, lineTop, 120, 40});
    goods->setTitle("查看我的红包", ui::ControlStateNormal);
    goods->setTitleColor(ui::Color::black(), ui::ControlStateNormal);
    goods->titleLabel()->setFont(UIFont::regular(15));
    goods->addTarget([weak](ui::Control& sender) {
        if (auto page = weak.lock()) page->goodsBtn(&sender);
    }, ui::TouchUpInside);
    topView->addSubview(goods);
    topView->addSubview(makeLine(lineTop + 40, width));

    auto frame = topView->frame();
    // With the line at 260 the header is 300.5 high, the last half point being the lower line. The
    // table header and the empty view both rely on this height.
    frame.height = lineTop + 40 + 0.5;
    topView->setFrame(frame);
}

void QHInviteFriendViewController::loadInviteLog() {
    // The loading sign lies on this page's view; both handlers take it away again.
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string(kLoadingText), view());
    std::weak_ptr<QHInviteFriendViewController> weak =
        std::static_pointer_cast<QHInviteFriendViewController>(shared_from_this());
    track(HTTPManager::getInviteLog(
        currentUser()->mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            auto page = weak.lock();
            if (!page) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            // Set on failure as well, otherwise the page would stay pending after a refused
            // request.
            page->answered_ = true;
            // Anything but a filled array, such as null, an object or an empty list, leads to the
            // empty view.
            if (data.is_array() && !data.empty()) {
                // The records go in before the table is made, because the table takes its row
                // count from dataArray.
                for (const auto& record : data) page->dataArray.push_back(record);
                page->initTableView();
            } else {
                page->initNoHistoryListView();
            }
        },
        [weak](bool, const api::Message&) {
            auto page = weak.lock();
            if (!page) return;
            // The list shows its header and tip with no row; nothing is said.
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            page->answered_ = true;
            page->initTableView();
        }));
}

void QHInviteFriendViewController::addShareAppNote() {
    // The page holds the shared report for as long as it lives.
    report_ = InviteShareReport::join(std::static_pointer_cast<QHBaseViewController>(shared_from_this()));
}

void QHInviteFriendViewController::initTableView() {
    // The table is made once; a second call leaves it as it is.
    if (table) return;
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    // From here topView belongs to the table and scrolls with the rows.
    table->setTableHeaderView(topView);
    table->setTableFooterView(makeTipLabel({0, 0, screen.width, 60}));
    view()->addSubview(table);
}

void QHInviteFriendViewController::initNoHistoryListView() {
    // The empty view is not built twice, nor on top of a list, which already uses topView as its
    // header.
    if (noHistoryLabel || table) return;
    const double width = ui::Screen::size().width;
    auto frame = topView->frame();
    // As a table header topView sits at 0; directly on the page it has to be moved below the bar.
    // It then ends at 364.5, the text runs to 404.5 and the tip follows.
    frame.y = kBarHeight;
    topView->setFrame(frame);
    view()->addSubview(topView);
    const double below = frame.y + frame.height;
    noHistoryLabel = CommonCellParts::label({0, below, width, 40}, UIFont::regular(15), grey153());
    noHistoryLabel->setTextAlignment(ui::TextAlignment::Center);
    noHistoryLabel->setText("暂无邀请记录");
    view()->addSubview(noHistoryLabel);
    noHistoryTipLabel = makeTipLabel({0, below + 40, width, 60});
    view()->addSubview(noHistoryTipLabel);
}

// ---- Actions

void QHInviteFriendViewController::explainBtnClick(ui::Control*) {
    // Without a navigation controller there is nothing to push onto, and the tap does nothing.
    auto nav = navigationController();
    if (!nav) return;
    auto explain = std::make_shared<QHEventExplainViewController>();
    explain->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(explain, true);
}

void QHInviteFriendViewController::goodsBtn(ui::Control*) { QHHelper::pushRedGoodsVCWithNavigation(navigationController()); }

void QHInviteFriendViewController::actionBtnClick() {
    // The same panel object is presented each time; it was made in viewDidLoad().
    if (shareButtonsView) ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHInviteFriendViewController::dismissShareButtonsView() {
    // Checked first because a dismissal may be asked for when no popup is up.
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHInviteFriendViewController::selectShareButton(int index) {
    auto user = currentUser();
    if (shareContent) {
        // Set before either way of sharing starts, so the user model already carries the link when
        // the sender runs.
        user->shareUrl = shareContent->url;
        switch (index) {
            // Buttons 0 to 4 hand the link to a share target under the same index. Button 5 is the
            // text message, and any other index only closes the panel.
            case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
            case 5:
                user->shareLinkToSms(*shareContent);
                // The description already contains the link, so the url is not appended. No
                // recipient is given; the user picks one in the composer.
                presentComposer(shareContent->title + shareContent->descrip, {});
                break;
            default: break;
        }
    }
    dismissShareButtonsView();
}

void QHInviteFriendViewController::actionBtnClick(ui::Button& button) {
    // The row is looked up at the moment of the tap, because a reused cell may stand for another
    // friend than the one it was made for. If cell, table or path cannot be found, no sheet
    // appears.
    auto cell = findTableViewCell(std::static_pointer_cast<ui::View>(button.shared_from_this()));
    if (!cell || !table) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    // The sheet answers later and knows nothing of the row, so the row is remembered here.
    selectIndex = path->row;
    auto sheet = std::make_shared<ui::ActionSheet>(
        std::string("请选择"), std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"电话", "短信"});
    sheet->showInView(view());
}

Json QHInviteFriendViewController::selectedRecord() const {
    // With three records the rows 0 to 2 are valid; -1 or 3 gives a JSON null. The record is
    // returned as a copy.
    if (selectIndex < 0 || size_t(selectIndex) >= dataArray.size()) return nullptr;
    return dataArray[size_t(selectIndex)];
}

void QHInviteFriendViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    // The choice is recognised by its title, not its position, so these two strings must match
    // those passed to the sheet in actionBtnClick().
    const std::string choice = sheet.buttonTitleAtIndex(index);
    if (choice == "电话") {
        // A false result from callNumber() means no call was started, and the user is told so.
        if (!callNumber(strValue(selectedRecord(), "to_tel", ""))) showNoNumberAlert();
    } else if (choice == "短信") {
        showMessageView();
    }
}

void QHInviteFriendViewController::showMessageView() {
    const std::string number = strValue(selectedRecord(), "to_tel", "");
    std::vector<std::string> recipients;
    // An empty number is left out instead of being passed as a blank recipient; the composer then
    // opens with nobody filled in.
    if (!number.empty()) recipients.push_back(number);
    presentComposer(std::string(kReminderText) + core::Settings::shared().string("rewards.smsDownloadLink"), recipients);
}

void QHInviteFriendViewController::presentComposer(const std::string& body, const std::vector<std::string>& recipients) {
    // Asked before the composer is made; a device that cannot send gets the notice and no
    // composer.
    if (!services::MessageComposeViewController::canSendText()) {
        showNotice(kCannotSendText);
        return;
    }
    auto composer = std::make_shared<services::MessageComposeViewController>();
    composer->body = body;
    composer->recipients = recipients;
    // Without the delegate nothing here would close the composer: the page dismisses it when the
    // result arrives.
    composer->messageComposeDelegate =
        std::dynamic_pointer_cast<services::MessageComposeViewControllerDelegate>(shared_from_this());
    presentViewController(composer, true);
}

void QHInviteFriendViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult result) {
    std::string message;
    switch (result) {
        case services::MessageComposeResult::Cancelled: message = "用户取消"; break;
        case services::MessageComposeResult::Sent: message = "发送成功"; break;
        case services::MessageComposeResult::Failed: message = "短信发送失败"; break;
    }
    // The notice waits until the composer has gone. The text is captured by value, since this
    // function has returned by then.
    controller.dismissViewController(true, [message] { showNotice(message); });
}

// ---- The list

int64_t QHInviteFriendViewController::numberOfRows(ui::TableView&, int64_t) { return int64_t(dataArray.size()); }

double QHInviteFriendViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHInviteFriendCell::cellForHeight();
}

ui::TableViewCellPtr QHInviteFriendViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHInviteFriendCell>(tableView.dequeueReusableCell(kCellIdentifier));
    // Noted before the pointer is filled, because afterwards a new cell and a reused one look
    // alike.
    const bool made = !cell;
    if (made) cell = std::make_shared<QHInviteFriendCell>(kCellIdentifier);
    // A row beyond the records gets a null record, not an access outside the array.
    cell->dict = size_t(indexPath.row) < dataArray.size() ? dataArray[size_t(indexPath.row)] : Json();
    if (made) {
        // A reused row keeps the one action it was given when made.
        std::weak_ptr<QHInviteFriendViewController> weak =
            std::static_pointer_cast<QHInviteFriendViewController>(shared_from_this());
        // Adding the action on each reuse would make one tap fire several times. The handler
        // passes the button itself, from which the row is found.
        cell->actionBtn->addTarget([weak](ui::Control& sender) {
            auto page = weak.lock();
            auto button = dynamic_cast<ui::Button*>(&sender);
            if (page && button) page->actionBtnClick(*button);
        }, ui::TouchUpInside);
    }
    // Has to follow the assignment of dict, which it reads.
    cell->updateData();
    return cell;
}
