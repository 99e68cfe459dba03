/*
 * Lists the agent's job posts, with one form serving both new and existing ones. The list and
 * delete requests start from dictionary, filled on load, and share one service in which "action"
 * picks the operation. Adding passes the form a null record and tapping a row passes that row's
 * record; when the form reports a save, the list is loaded again. A cell gets its dict first and
 * then updateData, which turns stored codes into text through QHRecruitModel and positions the
 * labels by their fitted sizes.
 */
#include "microsite/QHRecruitManageViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "microsite/QHRecruitModel.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kLineGap = 5;

// The label gets no frame here; place() or updateData sets one once the text is known.
std::shared_ptr<ui::Label> rowLabel(double size, const ui::Color& colour) {
    auto label = std::make_shared<ui::Label>();
    label->setFont(ui::Font::named(UIFont::kAppFontName, size));
    label->setTextColor(colour);
    return label;
}

// Sizes a label to its text, its top left at (x, y), or its top right at (right, y).
void place(ui::Label& label, double x, double y, bool fromRight = false) {
    // The text is measured within the screen width and a height of 40. Right-aligned at x = 365, a
    // label 60 wide starts at 305.
    const auto fitted = label.sizeThatFits({ui::Screen::size().width, 40});
    label.setFrame({fromRight ? x - fitted.width : x, y, fitted.width, fitted.height});
}

}  // namespace

// ---- The row

std::string QHRecruitManageCell::addressText(const Json& record) {
    // Education counts from 0, so "广东", "深圳" and 3 give "广东深圳|本科". The bar stays even when a side
    // is empty, as it is for an education value outside the list.
    return strValue(record, "zp_province", "") + strValue(record, "zp_city", "") + "|" +
           QHRecruitModel::sharedInstance().educationText(longValue(record, "zp_education"));
}

std::string QHRecruitManageCell::salaryText(const Json& record) {
    // Salary counts from 1: a stored 1 reads "1000元以下", while 0 lies outside the list and gives
    // "".
    return QHRecruitModel::sharedInstance().salaryText(longValue(record, "zp_salary"));
}

QHRecruitManageCell::QHRecruitManageCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kIdentifier) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const auto grey = UIColor::colorWithRedi(53, 53, 53);
    titleLabel = rowLabel(16, ui::Color::black());
    companyLabel = rowLabel(14, grey);
    addressLabel = rowLabel(14, grey);
    timeLabel = rowLabel(13, UIColor::colorWithRedi(203, 203, 203));
    moneyLabel = rowLabel(14, grey);
    for (const auto& label : {titleLabel, companyLabel, addressLabel, timeLabel, moneyLabel})
        contentView()->addSubview(label);
}

void QHRecruitManageCell::updateData() {
    const double width = ui::Screen::size().width;
    titleLabel->setText(strValue(dict, "zp_title", ""));
    place(*titleLabel, 10, 10);
    // The company comes from the signed-in user, not from the record, so it is the same in every
    // row.
    companyLabel->setText(currentUser()->company);
    // The lines sit 5 apart, not 10: this system's fonts stand taller than the phone's, and three
    // lines 10 apart would run past the 90-point row.
    place(*companyLabel, 10, titleLabel->frame().y + titleLabel->frame().height + kLineGap);
    addressLabel->setText(addressText(dict));
    // Title, company and address form a chain: each is placed below the finished frame of the one
    // before, so the order of these calls matters.
    place(*addressLabel, 10, companyLabel->frame().y + companyLabel->frame().height + kLineGap);
    timeLabel->setText(strValue(dict, "zp_show_date", ""));
    place(*timeLabel, width - 10, 10, true);
    moneyLabel->setText(salaryText(dict));
    const auto fitted = moneyLabel->sizeThatFits({width, 40});
    // Anchored to the bottom right, 10 from both edges; a text 20 high starts at 60. The 90 must
    // stay equal to cellForHeight().
    moneyLabel->setFrame({width - 10 - fitted.width, 90 - 10 - fitted.height, fitted.width, fitted.height});
}

// ---- The list

void QHRecruitManageViewController::viewDidLoad() {
    MicrositeListScreen::viewDidLoad();
    dictionary = currentUser()->mustParameters();
    // The requests write string keys into this value, which works for an object but throws on an
    // array or plain value.
    if (!dictionary.is_object()) dictionary = Json::object();
    // The row stays under "正在删除..." until the server answers; the list keeps a half-open
    // delete button when another screen covers it.
    buildList({"诚聘英才", "zp_id", DeleteOrder::AfterAnswer, false, false});
}

void QHRecruitManageViewController::requestPage(int64_t page) {
    Json parameters = pageParameters(dictionary, page);
    parameters["action"] = "list";
    track(HTTPManager::recruitmentManage(parameters, pageArrivedBlock(), pageFailedBlock()));
}

void QHRecruitManageViewController::recruitMessageSaveSuccess() { loadNewTableData(); }

void QHRecruitManageViewController::addAction() {
    if (addRefused(items().size())) return;
    // nullptr turns into a JSON null, so the form's dict is null for a new post and holds the
    // record for an existing one.
    openForm(nullptr);
}

void QHRecruitManageViewController::openForm(const Json& record) {
    auto form = std::make_shared<QHEditRecruitViewController>();
    form->dict = record;
    // The cast crosses from the base type of shared_from_this() to the form's delegate interface,
    // through which the save is reported back.
    form->delegate = std::dynamic_pointer_cast<QHEditRecruitViewControllerDelegate>(shared_from_this());
    pushScreen(form);
}


// reply itself serves as the success block, so the server's answer goes straight to the list; a
// failed request reaches it through deleteFailed.
void QHRecruitManageViewController::sendDelete(const Json&, const std::string& id, DeleteReply reply) {
    Json parameters = dictionary;
    parameters["action"] = "delete";
    // The id as text, whatever the list gave: ["502"].
    parameters["ids"] = JsonData::jsonStringForObj(Json::array({id})).value_or("[]");
    (void)HTTPManager::recruitmentManage_delete(parameters, reply, deleteFailed(reply));
}
