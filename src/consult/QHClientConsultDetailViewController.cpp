/*
 * Shows one question above its list of answers and decides what the signed-in agent is offered: an
 * upgrade line, a call to answer, or nothing more once the first answer is theirs. viewDidLoad
 * builds the table, header and reply bar, then starts the first load through answers_. A reply
 * that still belongs to the current load replaces questionRecord, passes the answers to answers_
 * and redraws header, table and bar from these two. Callbacks hold the screen weakly and carry the
 * generation of their load, so late replies change nothing.
 */
#include "consult/QHClientConsultDetailViewController.h"

#include <nlohmann/json.hpp>

#include "consult/ConsultReplyParts.h"
#include "consult/ConsultRowParts.h"
#include "consult/QHConsultAnswerCell.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "platform/render/Image.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"

using consult::clearLabel;

namespace {

constexpr double kBarHeight = 64;
// Upper part of the card, with avatar, name, city and date. The dividing line takes its last point
// (y 49) and the title starts 15 below it, at 65.
constexpr double kBandHeight = 50;
constexpr double kTitleSpacing = 8;
constexpr const char* kAnswerCell = "QHConsultAnswerCell";

ui::LabelPtr label(const ui::Rect& frame, double size, uint32_t colour) {
    return clearLabel(frame, size, UIColor::colorWithRGB(colour));
}

}  // namespace

QHClientConsultDetailViewController::QHClientConsultDetailViewController() = default;
QHClientConsultDetailViewController::~QHClientConsultDetailViewController() = default;

// Needs a shared_ptr that already owns the screen, so it cannot be used in the constructor; here
// it is called from viewDidLoad onwards.
std::weak_ptr<QHClientConsultDetailViewController> QHClientConsultDetailViewController::weakSelf() {
    return std::static_pointer_cast<QHClientConsultDetailViewController>(shared_from_this());
}

void QHClientConsultDetailViewController::setScreenValue(const std::string& key, const Json& value) {
    // A value that cannot be read as an integer gives 0, and other keys are ignored.
    if (key == "qid") qid = json_convert::toInt64(value).value_or(0);
}

Json QHClientConsultDetailViewController::baseParameters() const {
    Json parameters = currentUser()->mustAskParameters();
    // Setting a value by key throws in nlohmann::json when the value is an array, a string or a
    // number, so whatever is not an object is replaced by an empty one first.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["qid"] = qid;
    return parameters;
}

void QHClientConsultDetailViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("客户咨询详情");
    setNavigationBarRightButtonImage("dialogue_uncollection");

    // The table comes first because initTopView ends in updateTopViewData, which hangs the header
    // on it. The bar must exist before the load starts, since an arriving reply shows or hides it.
    buildAnswersTable();
    initTopView();
    initBottomView();
    // Whether the agent may answer depends on the first answer too, which is not known yet;
    // updateBottomBar decides when the reply arrives.
    bottomView->setHidden(true);

    // The first load runs at once, without the header showing it.
    answers_.refresh();
}

void QHClientConsultDetailViewController::initTopView() {
    const double width = ui::Screen::size().width;
    // Heights of 0 here are filled in by updateTopViewData at the end. The card is white and the
    // status line lies below it on the clear part of topView.
    topView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    topView->setBackgroundColor(ui::Color::clear());

    cardView = std::make_shared<ui::View>(ui::Rect{0, 0, width, 0});
    cardView->setBackgroundColor(ui::Color::white());
    topView->addSubview(cardView);

    avatarBtn = std::make_shared<ui::Button>(ui::Rect{15, 10, 30, 30});
    avatarBtn->setBackgroundColor(ui::Color::clear());
    avatarBtn->setCornerRadius(15);
    avatarBtn->setClipsToBounds(true);
    cardView->addSubview(avatarBtn);

    nameLabel = label({avatarBtn->frame().maxX() + 12, 12, 150, 13}, 12, 0x333333);
    consult::fitLineHeight(*nameLabel);
    cardView->addSubview(nameLabel);
    cityLabel = label({nameLabel->frame().x, 12 + 13 + 7, 150, 11}, 10, 0x959595);
    consult::fitLineHeight(*cityLabel);
    cardView->addSubview(cityLabel);
    dateLabel = label({width - 162, 0, 150, kBandHeight}, 10, 0x959595);
    dateLabel->setTextAlignment(ui::TextAlignment::Right);
    cardView->addSubview(dateLabel);

    auto line = std::make_shared<ui::View>(ui::Rect{0, kBandHeight - 1, width, 1});
    line->setBackgroundColor(UIColor::grayf6());
    cardView->addSubview(line);

    titleLabel = label({15, kBandHeight + 15, width - 30, 0}, 15, 0x555555);
    titleLabel->setNumberOfLines(0);
    cardView->addSubview(titleLabel);

    statusLabel = label({0, 0, width, 30}, 13, 0x959595);
    statusLabel->setTextAlignment(ui::TextAlignment::Center);
    topView->addSubview(statusLabel);
    // Lies over the label with the same frame and is added after it, so it takes the taps while
    // the label shows the text. The two are moved and hidden together.
    statusBtn = std::make_shared<ui::Button>(ui::Rect{0, 0, width, 30});
    statusBtn->setBackgroundColor(ui::Color::clear());
    // The screen owns the button, so a strong reference in the button's handler would make a cycle
    // and keep both alive.
    auto weak = weakSelf();
    statusBtn->addTarget(
        [weak](ui::Control&) {
            if (auto detail = weak.lock()) detail->statusBtnClick();
        },
        ui::TouchUpInside);
    topView->addSubview(statusBtn);

    updateTopViewData();
}

// Runs once with the empty record, to give the header a first size, and again after each reply.
// The order counts: the title's height gives the card's, the card's bottom places the status line,
// and that gives the whole height. A title 40 high ends at 105, the card at 120, the status line
// runs from 125 to 155 and the header is 160 high, or 125 without the line.
void QHClientConsultDetailViewController::updateTopViewData() {
    const double width = ui::Screen::size().width;
    setFavourite(intValue(questionRecord, "isfav") == 1);

    avatarBtn->setImageWithURL(strValue(questionRecord, "avatar").value_or(""),
                               render::Image::named("common_default_person"));
    nameLabel->setText(consult::askerName(questionRecord, "u_nick"));
    cityLabel->setText(strValue(questionRecord, "city").value_or(""));
    dateLabel->setText(strValue(questionRecord, "q_update_date").value_or(""));
    titleLabel->setFrame({15, kBandHeight + 15, width - 30, 0});
    consult::fitSpacedText(*titleLabel, strValue(questionRecord, "q_title").value_or(""), kTitleSpacing, width - 30);
    auto card = cardView->frame();
    card.height = titleLabel->frame().maxY() + 15;
    cardView->setFrame(card);

    const auto user = currentUser();
    bool statusShown = true;
    // The level is tested first: below 1 the upgrade line shows even when the first answer is the
    // agent's own.
    if (user->agent_level < 1) {
        // The tap is the upgrade page's (statusBtnClick checks the level again).
        const std::string prompt = "您还不是认证用户,暂无法回答客户提问";
        ui::AttributedString text(prompt + "[立即升级]");
        ui::TextAttributes link;
        link.foregroundColor = UIColor::colorWithRedi(76, 137, 204);
        // Start and length are in UTF-16 units: the prompt takes 18, so the link colour covers the
        // 6 units from 18 on, brackets included.
        text.addAttributes(link, {ui::utf16Length(prompt), ui::utf16Length("[立即升级]")});
        statusLabel->setAttributedText(text);
    } else if (firstAnswerIsMine()) {
        statusShown = false;
    } else {
        statusLabel->setText("您还没有回答当前客户的咨询,用您的专业帮助客户");
    }
    statusLabel->setHidden(!statusShown);
    statusBtn->setHidden(!statusShown);
    const ui::Rect status{0, card.maxY() + 5, width, 30};
    statusLabel->setFrame(status);
    statusBtn->setFrame(status);

    auto top = topView->frame();
    top.height = (statusShown ? status.maxY() : card.maxY()) + 5;
    topView->setFrame(top);
    // Set again, so the table takes the new height.
    table->setTableHeaderView(topView);
}

// The bar is added to the screen's view, not to the table, so it does not scroll with the answers.
// The view is kept for updateBottomBar, which hides it and gives its room to the table.
void QHClientConsultDetailViewController::initBottomView() {
    auto weak = weakSelf();
    auto bar = consult::addReplyBar(*view(), kBottomBarHeight, [weak](const ui::Button& sender) {
        if (auto detail = weak.lock()) detail->barButtonItemClick(sender);
    });
    bottomView = bar.view;
    replyBarButton = bar.button;
}

// ---- Loads


void QHClientConsultDetailViewController::loadDetailData(int64_t page) {
    Json parameters = baseParameters();
    parameters["page"] = page;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    auto weak = weakSelf();
    // Taken before the request goes out and copied into both handlers. If a refresh starts
    // meanwhile, the number no longer matches and the reply is dropped.
    const auto load = answers_.generation();
    track(HTTPManager::rww_getanswers(
        parameters,
        [weak, load](bool, const api::Message&, const Json& data) {
            if (auto detail = weak.lock()) detail->answersArrived(load, data);
        },
        [weak, load](bool shown, const api::Message& message) {
            if (auto detail = weak.lock()) detail->answersFailed(load, shown, message);
        }));
}

void QHClientConsultDetailViewController::answersArrived(PagedList::Generation load, const Json& data) {
    // A load a refresh superseded: the refresh brings the question again.
    if (!answers_.isCurrent(load)) return;
    firstAnswered_ = true;
    HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
    // Data that is not an object becomes an empty record, so the readers below fall back to empty
    // texts instead of meeting another type.
    questionRecord = data.is_object() ? data : Json::object();
    // Has to come before the three updates below: the status line and the bar ask
    // firstAnswerIsMine, and the table counts its rows, all from the records in answers_.
    answers_.finish(load, arrayValue(questionRecord, "answer_info"));
    updateTopViewData();
    table->reloadData();
    updateBottomBar();
    refreshShareContent();
}

void QHClientConsultDetailViewController::answersFailed(PagedList::Generation load, bool shown,
                                                        const api::Message& message) {
    // The failure of a superseded load shows no message and leaves the loading sign to the load
    // that replaced it. For a current one, questionRecord and the header stay as the last good
    // reply left them.
    if (!answers_.isCurrent(load)) return;
    firstAnswered_ = true;
    answers_.fail(load);
    // A refusal the server keeps quiet about ends the loading without a word.
    if (shown)
        showHttpRequestFailMessage(message);
    else
        HdMsgBox::sharedInstance()->hideAllHUDsInView(view());
}

// Looks at the first record only, so an own answer further down does not count. Without answers or
// without a user id the result is false; the id is optional and must be tested before it is read.
bool QHClientConsultDetailViewController::firstAnswerIsMine() const {
    const Json& list = answers_.records();
    if (list.empty()) return false;
    const auto user = currentUser();
    if (!user->userid) return false;
    return longValue(list.front(), "u_id") == json_convert::leadingInt64(*user->userid);
}

void QHClientConsultDetailViewController::updateBottomBar() {
    const auto screen = ui::Screen::size();
    // Level 0 has no bar; a negative level keeps it (its tap offers the upgrade, and the
    // server checks the right to answer anyway).
    bool shown = currentUser()->agent_level != 0;
    // Overrides the level: once the first answer is the agent's own, the bar goes at any level.
    if (firstAnswerIsMine()) shown = false;
    bottomView->setHidden(!shown);
    auto frame = table->frame();
    // The table gives up the bar's height only while the bar shows. On a screen 667 high that is
    // 667 - 64 - 52 = 551 with the bar and 603 without.
    frame.height = screen.height - kBarHeight - (shown ? kBottomBarHeight : 0);
    table->setFrame(frame);
}

// ---- Table

int64_t QHClientConsultDetailViewController::numberOfRows(ui::TableView&, int64_t) {
    return int64_t(answers_.records().size());
}

ui::TableViewCellPtr QHClientConsultDetailViewController::cellForRow(ui::TableView& tableView,
                                                                     const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QHConsultAnswerCell>(tableView.dequeueReusableCell(kAnswerCell));
    // Covers both an empty reuse queue and a cell of another type, as the cast gives null for
    // either.
    if (!cell) cell = std::make_shared<QHConsultAnswerCell>(ui::TableViewCellStyle::Default, kAnswerCell);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // at throws for a row beyond the records, so the table has to be reloaded whenever they
    // change, as answersArrived does.
    const Json& record = answers_.records().at(size_t(indexPath.row));
    cell->updateData(record);
    const auto& me = currentUser()->userid;
    // Set on each use in both directions, because a reused cell still has the state of its
    // previous row. Shown only for the user's own answers, and hidden throughout when there is no
    // user id.
    cell->imageIV->setHidden(!(me && strValue(record, "u_id") == *me));
    return cell;
}

double QHClientConsultDetailViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return QHConsultAnswerCell::cellForHeight(answers_.records().at(size_t(indexPath.row)));
}

void QHClientConsultDetailViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json& list = answers_.records();
    // A tap on a row that the records no longer hold is ignored.
    if (size_t(indexPath.row) >= list.size()) return;
    const Json& answer = list.at(size_t(indexPath.row));
    // Only ria_id comes from the tapped answer. The question id is the one this screen was opened
    // with, and the asker's id and the plan type come from the last loaded question.
    consult::pushScreen(*this, "QHChatViewController",
                        {{"type", 1},
                         {"ri_id", qid},
                         {"ria_id", longValue(answer, "qa_id")},
                         {"quserID", longValue(questionRecord, "u_id")},
                         {"planType", longValue(questionRecord, "type")}});
}
