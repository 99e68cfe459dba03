/*
 * Shows the agent's activities as rows with date and area badges, and lets them be added and
 * deleted. The list mechanics, such as paging, swiping and the item store, come from the base
 * classes; this code supplies the requests, the row texts and the way to the editor. Requests
 * start from a copy of dic, so their own keys do not pile up in it. A saved activity comes back
 * through the editor's delegate call, which loads the list again.
 */
#include "microsite/QHActivityManageViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

std::shared_ptr<ui::Label> label(const ui::Rect& frame, double size, const ui::Color& colour) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setFont(ui::Font::named(UIFont::kAppFontName, size));
    made->setTextColor(colour);
    made->setBackgroundColor(ui::Color::clear());
    return made;
}

// Clipping goes with the corner radius, so the coloured background keeps to the rounded shape.
std::shared_ptr<ui::Label> badge(const ui::Rect& frame, const ui::Color& colour) {
    auto made = label(frame, 10, ui::Color::white());
    made->setBackgroundColor(colour);
    made->setCornerRadius(5);
    made->setClipsToBounds(true);
    made->setTextAlignment(ui::TextAlignment::Center);
    return made;
}

// "05月12日" from "2016-05-12" (month and day as they stand); "" for a shorter text.
std::string monthDay(const std::string& date, const char* suffix) {
    // The length is checked first because substr throws when its start lies past the end. Text
    // behind the tenth character is ignored, so "2016-05-12 08:00" reads like the plain date.
    if (date.size() < 10) return "";
    return date.substr(5, 2) + "月" + date.substr(8, 2) + "日" + suffix;
}

// Sized to its text, then 10 wider and 2 taller, keeping its origin.
void sizeBadge(ui::Label& badge) {
    // The screen's width and a height of 40 bound the measurement. A text that fits in 24 by 12
    // gives a badge of 34 by 14, and the centred text gets 5 points at either side.
    const auto fitted = badge.sizeThatFits({ui::Screen::size().width, 40});
    const auto frame = badge.frame();
    badge.setFrame({frame.x, frame.y, fitted.width + 10, fitted.height + 2});
}

}  // namespace

// ---- The row

QHActivityManageCell::Texts QHActivityManageCell::textsFor(const Json& record) {
    Texts texts;
    // A long-term activity skips its dates altogether, and texts.open stays empty, which clears
    // the time label of a reused row.
    if (intValue(record, "forever") == 1) {
        texts.finish = "长期";
    } else {
        const std::string start = strValue(record, "h_start_date", "");
        const std::string end = strValue(record, "h_end_date", "");
        // A date too short to read shows nothing, so a reused row never keeps another record's.
        texts.open = monthDay(start, "开启");
        // The raw texts are compared, not the days. Start and end both "2016-05-12" give
        // "05月12日开启" and "当天"; an end of "2016-05-14" gives "05月14日结束".
        texts.finish = start == end ? std::string("当天") : monthDay(end, "结束");
    }
    const std::string city = strValue(record, "city", "");
    // The dot appears only in front of a city: prn "A" with city "B" reads "A.B", and without a
    // city just "A".
    texts.address = strValue(record, "prn", "") + (city.empty() ? "" : "." + city);
    return texts;
}

QHActivityManageCell::QHActivityManageCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    const double w = ui::Screen::size().width;
    setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    titleLabel = label({10, 10, w - 140, 17}, 15, ui::Color::black());
    openTimeLabel = label({w - 110, 10, 100, 14}, 12, UIColor::colorWithRed(0.6, 0.6, 0.6));
    openTimeLabel->setTextAlignment(ui::TextAlignment::Right);
    addressLabel = badge({10, 35, 50, 13}, UIColor::colorWithRedi(128, 0, 128));
    finishTimeLabel = badge({70, 35, 50, 13}, UIColor::brandBlue());
    contentLabel = label({10, 58, w - 20, 14}, 12, UIColor::colorWithRed(0.6, 0.6, 0.6));
    for (const auto& part : {titleLabel, openTimeLabel, addressLabel, finishTimeLabel, contentLabel})
        contentView()->addSubview(part);
}

void QHActivityManageCell::updateData() {
    titleLabel->setText(strValue(dict, "h_title", ""));
    contentLabel->setText(strValue(dict, "h_content", ""));
    const Texts texts = textsFor(dict);
    openTimeLabel->setText(texts.open);
    finishTimeLabel->setText(texts.finish);
    addressLabel->setText(texts.address);
    // sizeBadge keeps the origin it finds, so both badges are put back to their starting frames
    // before they are fitted to the new texts.
    addressLabel->setFrame({10, 35, 50, 13});
    sizeBadge(*addressLabel);
    finishTimeLabel->setFrame({70, 35, 50, 13});
    sizeBadge(*finishTimeLabel);
    auto frame = finishTimeLabel->frame();
    // The second badge moves up to the first one's real width. An address badge 60 wide puts it at
    // 10 + 60 + 5 = 75, so this has to follow both size calls.
    frame.x = addressLabel->frame().x + addressLabel->frame().width + 5;
    finishTimeLabel->setFrame(frame);
}

// ---- The list

void QHActivityManageViewController::viewDidLoad() {
    MicrositeListScreen::viewDidLoad();
    dic = currentUser()->mustParameters();
    // dic has to be an object before requestPage or sendDelete copies it, since both add their
    // keys by name.
    if (!dic.is_object()) dic = Json::object();
    // The row leaves at once and comes back when the server keeps the activity.
    buildList({"活动管理", "h_id", DeleteOrder::BeforeAnswer});
    table->setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    table->setBounces(false);
}

// The page number is not passed on, so the request is the same whichever page is asked for. The
// two blocks from the base class take the answer or the failure.
void QHActivityManageViewController::requestPage(int64_t) {
    Json parameters = dic;
    parameters["action"] = "list";
    track(HTTPManager::get_activityList(parameters, pageArrivedBlock(), pageFailedBlock()));
}

void QHActivityManageViewController::addAction() {
    // The check uses the items now in the list and comes before the editor is built, so a refused
    // add opens no screen.
    if (addRefused(items().size())) return;
    auto editor = std::make_shared<QHEditActivityViewController>();
    // The shared pointer has a base type that knows nothing of the editor's delegate interface,
    // hence the dynamic cast across to it.
    editor->delegate = std::dynamic_pointer_cast<QHEditRecruitViewControllerDelegate>(shared_from_this());
    pushScreen(editor);
}

void QHActivityManageViewController::editActivityViewControllerSaveSuccess(QHEditActivityViewController&) {
    loadNewTableData();
}


// h_ids carries a JSON array written as text, here with a single id in it. The record must have an
// h_id, as at() throws without one. The reply goes into both outcomes, because the base class has
// already taken the row away and has to learn whether it stays away.
void QHActivityManageViewController::sendDelete(const Json& record, const std::string&, DeleteReply reply) {
    Json parameters = dic;
    parameters["action"] = "delete";
    // The id as the list gave it: a numeric id goes out as a number.
    parameters["h_ids"] = JsonData::jsonStringForObj(Json::array({record.at("h_id")})).value_or("[]");
    (void)HTTPManager::get_activity_delete(
        parameters, [reply](bool, const api::Message&) { reply(true); }, deleteFailed(reply));
}
