/*
 * Shows one post as the header of a table whose rows are its answers, with a reply bar that comes
 * and goes. The post id has to arrive through setScreenValue before viewDidLoad, which builds the
 * views and then starts the first load. Each loaded page passes through detailArrived, which
 * stores the post in dataDic, redraws the header, hands the answers to answers_ and decides on the
 * bar. dataDic and answers_ are the shared state that the layout, the reply bar and the tap rule
 * read.
 */
#include "consult/QHMyPeersDetailViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultReplyParts.h"
#include "consult/ConsultRowParts.h"
#include "consult/QHPeersAnswerCell.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"

using consult::clearLabel;

namespace {
constexpr double kBarHeight = 64;
constexpr const char* kAnswerCell = "QHPeersAnswerCell";

}  // namespace

QHMyPeersDetailViewController::QHMyPeersDetailViewController() : AnswerThreadScreen(PagedList::Options{10, true, true}) {}

// Works only once a shared_ptr owns the screen, so it must not be called from the constructor.
std::weak_ptr<QHMyPeersDetailViewController> QHMyPeersDetailViewController::weakSelf() {
    return std::static_pointer_cast<QHMyPeersDetailViewController>(shared_from_this());
}

void QHMyPeersDetailViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that does not convert sets the id to 0 instead of keeping an earlier one.
    if (key == "id_") id_ = json_convert::toInt64(value).value_or(0);
}

// Compares the ids as text. With no user id at hand no record counts as the user's own.
bool QHMyPeersDetailViewController::isMine(const Json& record) const {
    const auto& me = currentUser()->userid;
    return me && strValue(record, "u_id") == *me;
}

Json QHMyPeersDetailViewController::threadParameters() const {
    Json parameters = currentUser()->mustParameters();
    // Assigning by key to a JSON array or string throws, so anything but an object is replaced by
    // an empty one first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["ri_id"] = id_;
    // Loading and replying both send 0 here; the id of a particular answer is passed on only by
    // didSelectRow.
    parameters["ria_id"] = 0;
    return parameters;
}

void QHMyPeersDetailViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("内容详情");
    buildAnswersTable();
    initTopView();
    initBottomView();
    // Stays hidden until a loaded post lets checkCanReplay decide.
    barView->setHidden(true);
    // Comes last because an arriving post writes straight into the header labels, the table and
    // the bar, which must all exist by then.
    answers_.refresh();
}

void QHMyPeersDetailViewController::initTopView() {
    const double width = ui::Screen::size().width;
    topView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    topView->setBackgroundColor(ui::Color::clear());
    // The white card holds the post itself. statusLabel is added to topView instead, so the notice
    // stands below the card and not on it.
    topBgView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    topBgView->setBackgroundColor(ui::Color::white());
    topView->addSubview(topBgView);

    avatarBtn = std::make_shared<ui::Button>(ui::Rect{15, 10, 30, 30});
    avatarBtn->setCornerRadius(15);
    avatarBtn->setClipsToBounds(true);
    topBgView->addSubview(avatarBtn);
    nameLabel = clearLabel({57, 12, 150, 13}, 12, UIColor::colorWithRGB(0x333333));
    consult::fitLineHeight(*nameLabel);
    topBgView->addSubview(nameLabel);
    levalIcon = std::make_shared<ui::ImageView>(ui::Rect{nameLabel->frame().maxX() + 5, 0, 12, 12});
    levalIcon->setCenter({levalIcon->center().x, nameLabel->center().y});
    topBgView->addSubview(levalIcon);
    cityCompanyLabel = clearLabel({57, 12 + 13 + 7, 150, 11}, 10, UIColor::black95());
    consult::fitLineHeight(*cityCompanyLabel);
    topBgView->addSubview(cityCompanyLabel);
    timeLabel = clearLabel({width - 162, 0, 150, 50}, 10, UIColor::black95());
    timeLabel->setTextAlignment(ui::TextAlignment::Right);
    topBgView->addSubview(timeLabel);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    topBgView->addSubview(line);
    contentLabel = clearLabel({15, 65, width - 30, 40}, 15, UIColor::colorWithRGB(0x555555));
    contentLabel->setNumberOfLines(0);
    topBgView->addSubview(contentLabel);

    statusLabel = clearLabel({0, 0, width, 30}, 13, UIColor::black95());
    statusLabel->setTextAlignment(ui::TextAlignment::Center);
    statusLabel->setHidden(true);
    topView->addSubview(statusLabel);
}

// Assigns the header again after resizing it, so that the table gets the new height. The table
// must already have been built.
void QHMyPeersDetailViewController::setHeaderHeight(double height) {
    auto frame = topView->frame();
    frame.height = height;
    topView->setFrame(frame);
    table->setTableHeaderView(topView);
}

void QHMyPeersDetailViewController::updateTopViewData() {
    const double width = ui::Screen::size().width;
    avatarBtn->setImageWithURL(strValue(dataDic, "avatar").value_or(""), render::Image::named("common_default_person"));
    // Saved before sizeToFit, which may change the whole frame: only the fitted width is taken
    // over, while origin and line height stay. A name 40 wide ends at 97, which puts the level
    // icon at 102.
    const auto nameLine = nameLabel->frame();
    nameLabel->setText(strValue(dataDic, "name").value_or(""));
    nameLabel->sizeToFit();
    nameLabel->setFrame({nameLine.x, nameLine.y, nameLabel->frame().width, nameLine.height});
    auto level = levalIcon->frame();
    level.x = nameLabel->frame().maxX() + 5;
    levalIcon->setFrame(level);
    const auto levelName = consult::levelIconName(intValue(dataDic, "user_icon"));
    levalIcon->setImage(levelName.empty() ? nullptr : render::Image::named(levelName));
    timeLabel->setText(strValue(dataDic, "ri_create_time").value_or(""));
    cityCompanyLabel->setText(consult::cityCompanyLine(dataDic, "  "));
    // Undoes the size left by the previous load before the new text is fitted.
    contentLabel->setFrame({15, 65, width - 30, 40});
    consult::fitSpacedText(*contentLabel, strValue(dataDic, "ri_content").value_or(""), 8, width - 30);

    // Hidden on each redraw; detailArrived shows it again and lengthens the header if this post
    // needs it.
    statusLabel->setHidden(true);
    auto card = topBgView->frame();
    // For a text 40 high the label ends at 105, the card is 120 high and the header 125.
    card.height = contentLabel->frame().maxY() + 15;
    topBgView->setFrame(card);
    setHeaderHeight(card.maxY() + 5);
}

void QHMyPeersDetailViewController::initBottomView() {
    auto weak = weakSelf();
    // The bar lives inside this screen's view, so its handler holds the screen weakly to avoid
    // keeping it alive.
    auto bar = consult::addReplyBar(*view(), kBottomBarHeight, [weak](const ui::Button& sender) {
        if (auto detail = weak.lock()) detail->barButtonItemClick(sender);
    });
    barView = bar.view;
    replyBarButton = bar.button;
}

// ---- Loads


void QHMyPeersDetailViewController::loadDetailData(int64_t page) {
    Json parameters = threadParameters();
    parameters["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    auto weak = weakSelf();
    // Taken before the request leaves, so both callbacks can tell whether a newer load has
    // replaced this one.
    const auto load = answers_.generation();
    track(HTTPManager::my_cityonline_answer(
        parameters,
        [weak, load](bool, const api::Message&, const Json& data) {
            if (auto detail = weak.lock()) detail->detailArrived(load, data);
        },
        [weak, load](bool, const api::Message& message) {
            auto detail = weak.lock();
            // A late failure of a replaced load must neither end the newer one nor show its
            // message.
            if (!detail || !detail->answers_.isCurrent(load)) return;
            detail->firstAnswered_ = true;
            detail->answers_.fail(load);
            detail->showHttpRequestFailMessage(message);
        }));
}

void QHMyPeersDetailViewController::detailArrived(PagedList::Generation load, const Json& post) {
    // A load a refresh superseded: the refresh brings the post again.
    if (!answers_.isCurrent(load)) return;
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // Anything but an object becomes an empty one, so the header falls back to its defaults. The
    // post comes with each page of answers, so later pages redraw the header too.
    dataDic = post.is_object() ? post : Json::object();
    updateTopViewData();
    const double width = ui::Screen::size().width;
    // Runs after updateTopViewData, which hides the notice and settles the card height used here.
    // With a card 120 high the notice stands at 125 to 155 and the header grows to 165.
    if (intValue(dataDic, "ri_answer_see") == 1 && !isMine(dataDic)) {
        statusLabel->setHidden(false);
        statusLabel->setNumberOfLines(2);
        statusLabel->setText("该信息为\"私密信息\",回复仅其本人可见哦!");
        statusLabel->setFrame({15, topBgView->frame().maxY() + 5, width - 30, 30});
        setHeaderHeight(statusLabel->frame().maxY() + 10);
    }
    // The records have to be stored before the next two calls, since the table's rows and
    // checkCanReplay both read them.
    answers_.finish(load, arrayValue(dataDic, "answer_list"));
    table->reloadData();
    checkCanReplay();
}

// Shows the bar on another agent's post until the user's own answer is among the records. On the
// user's own post it is hidden while there are no answers and shown once others have answered. An
// own answer hides it in either case, which is why that test comes last.
void QHMyPeersDetailViewController::checkCanReplay() {
    const auto screen = ui::Screen::size();
    const auto& me = currentUser()->userid;
    bool shown = !(me && json_convert::leadingInt64(*me) == longValue(dataDic, "u_id"));
    const Json& answers = answers_.records();
    if (!answers.empty()) shown = true;
    for (const auto& answer : answers) {
        if (isMine(answer)) {
            shown = false;
            break;
        }
    }
    barView->setHidden(!shown);
    auto frame = table->frame();
    // The table gives up the bar's height only while the bar is visible: on a 568-high screen it
    // is 452 high with the bar and 504 without.
    frame.height = screen.height - kBarHeight - (shown ? kBottomBarHeight : 0);
    table->setFrame(frame);
}

// ---- Replying

void QHMyPeersDetailViewController::barButtonItemClick(const ui::Button& sender) {
    if (sender.tag() != 1) return;
    auto box = replyView();
    ui::Popup::present(*this, box, ui::PopupAnimation::Fade, false);
    // Asks for the keyboard only after the box has been presented.
    box->editView()->becomeFirstResponder();
}

void QHMyPeersDetailViewController::didFinishReadReplyAction(bool isSend, const std::string& content) {
    auto weak = weakSelf();
    // Copied now because the screen may be gone when the dismissal ends; the event is still logged
    // then, but the text is not sent.
    const std::string name = className();
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade, [weak, isSend, content, name] {
        if (!isSend) return;
        consult::logEvent("v6_dlrzq_click_hffs", name);
        if (auto detail = weak.lock()) detail->sendText(content);
    });
}

// Sends the reply with the same ids as the page loads. The text also goes to the failure block,
// and unlike the loads this request is not passed to track.
void QHMyPeersDetailViewController::sendText(const std::string& text) {
    Json parameters = threadParameters();
    parameters["content"] = text;
    parameters["ra"] = 2;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在发送", view());
    (void)HTTPManager::addchat(parameters, [sent = replySentBlock()](bool) { sent(); }, replyFailedBlock(text));
}

// ---- Table

int64_t QHMyPeersDetailViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t(answers_.records().size());
}

ui::TableViewCellPtr QHMyPeersDetailViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHPeersAnswerCell>(tableView.dequeueReusableCell(kAnswerCell));
    if (!cell) cell = std::make_shared<QHPeersAnswerCell>(ui::TableViewCellStyle::Default, kAnswerCell);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // at() throws when the row is out of range, so the table has to be reloaded whenever the
    // records change.
    const Json& answer = answers_.records().at(size_t(indexPath.row));
    cell->updateData(answer);
    // Set both ways on each fill, because a reused row may still show the mark of another answer.
    cell->imageIV->setHidden(!isMine(answer));
    return cell;
}

double QHMyPeersDetailViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHPeersAnswerCell::cellForHeight(answers_.records().at(size_t(indexPath.row)));
}

void QHMyPeersDetailViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& answers = answers_.records();
    // A tap may refer to a row that the current records no longer have.
    if (size_t(indexPath.row) >= answers.size()) return;
    const Json& answer = answers.at(size_t(indexPath.row));
    // Only the two people the conversation concerns may open it.
    if (!isMine(dataDic) && !isMine(answer)) return;
    // The answer's "ra_id" travels under the name "ria_id", and quserID is the poster's id
    // whichever of the two people taps.
    consult::pushScreen(*this, "QHChatViewController",
                        {{"type", 0}, {"ri_id", id_}, {"ria_id", longValue(answer, "ra_id")},
                         {"quserID", longValue(dataDic, "u_id")}});
}
