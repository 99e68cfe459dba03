/*
 * Builds the recruiting form as a table whose rows are made afresh from `dictionary`, and writes
 * each edit back into it, so a reload shows the current state. Text fields write on every change,
 * text views when editing ends, and option rows through an action sheet. Templates come back
 * through a delegate and regions through a notification. Submitting ends editing first, checks the
 * required keys, then sends the whole dictionary as JSON text. On success the delegate is told and
 * the page is popped.
 */
#include "microsite/QHEditRecruitViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/CommonCellParts.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHProvinceListViewController.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/QHTextViewCell.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeSupport.h"
#include "microsite/QHRecruitModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr const char* kRegionNotice = "NSNotification_AddRessList_GetCity";

// One choice row of section 1. The number of the chosen entry goes under `key` and its wording
// under `textKey`, so the row can show the choice without looking it up again.
struct OptionRow {
    const char* label;
    const char* key;
    const char* textKey;
    const char* prompt;
};
// The position here is the row number, and listOf picks its list by the same number, so the order
// of both and of the rows must change together.
const OptionRow kOptionRows[] = {
    {"经验要求", "zp_experience", "zp_experience_string", "请选择工作年限区间"},
    {"薪资待遇", "zp_salary", "zp_salary_string", "请选择薪资区间"},
    {"学历要求", "zp_education", "zp_education_string", "请选择学历要求"},
};

// Any row other than 0 and 1 gets the education list, so callers have to rule out rows beyond 2
// themselves, as optionText and chooseOption do.
const std::vector<std::string>& listOf(int64_t row) {
    const auto& model = QHRecruitModel::sharedInstance();
    return row == 0 ? model.experienceArray : row == 1 ? model.salaryArray : model.educationArray;
}

// A label whose trailing "*" is drawn in the palette's red.
void setRequiredLabel(ui::Label& label, const std::string& text, bool required) {
    if (!required) {
        label.setText(text);
        return;
    }
    ui::AttributedString attributed(text + "*");
    ui::TextAttributes star;
    star.foregroundColor = UIColor::red();
    // The range counts UTF-16 units, not bytes. For "职位名称" the star is at {4, 1}, whereas the byte
    // length of the UTF-8 text, 12, would point past its end.
    attributed.addAttributes(star, {ui::utf16Length(text), 1});
    label.setAttributedText(attributed);
}

// Needed for the text views, which share one end-of-editing callback and are told apart by tag.
// Text fields carry their key in their own change handler. An unknown tag gives null and nothing
// is stored.
const char* keyForTag(int64_t tag) {
    switch (tag) {
        case QHEditRecruitViewController::kNameTag: return "zp_name";
        case QHEditRecruitViewController::kPlaceTag: return "zp_contact_place";
        case QHEditRecruitViewController::kDescriptionTag: return "zp_description";
        case QHEditRecruitViewController::kNumberTag: return "zp_num";
        case QHEditRecruitViewController::kFuliTag: return "zp_fuli";
        case QHEditRecruitViewController::kPhoneTag: return "zp_contact_phone";
        default: return nullptr;
    }
}

}  // namespace

std::string QHEditRecruitViewController::text(const char* key) const { return strValue(dictionary, key, ""); }

void QHEditRecruitViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString(isChange() ? "编辑招聘信息" : "添加职位");
    // The form works on a copy, so `dict` keeps the post as it was handed in and isChange goes on
    // telling adding from changing. It must be filled before the table asks for its rows.
    dictionary = isChange() ? dict : Json::object();
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    std::weak_ptr<QHEditRecruitViewController> weakSelf =
        std::static_pointer_cast<QHEditRecruitViewController>(shared_from_this());
    table->setTableFooterView(makeMicrositeFormFooter("提交", [weakSelf] {
        if (auto self = weakSelf.lock()) self->submitBtnClick();
    }));
    view()->addSubview(table);

    // The handler holds the page weakly, since the shared notification centre would otherwise keep
    // it alive through the stored callback.
    regionObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kRegionNotice, [weakSelf](const core::Notification& note) {
            if (auto self = weakSelf.lock()) self->getCityMessage(note.object);
        });
}

// Tries three sources in order: the wording chosen or delivered, then the prompt when adding, then
// the stored number looked up in the row's list. The prompt has to come before the number, because
// a new form has no number yet.
std::string QHEditRecruitViewController::optionText(int64_t row) const {
    if (row < 0 || row > 2) return "";
    const auto& option = kOptionRows[row];
    const std::string chosen = text(option.textKey);
    if (!chosen.empty()) return chosen;
    if (!isChange()) return option.prompt;
    const int64_t value = longValue(dictionary, option.key);
    // Salary numbers start at 1 and the other two at 0. A stored 3 therefore means position 2 in
    // the salary list, but position 3 in the experience list.
    return QHRecruitModel::entry(listOf(row), row == 1 ? value - 1 : value);
}

// Positions outside the list and rows outside 0 to 2 change nothing.
void QHEditRecruitViewController::chooseOption(int64_t row, int64_t k) {
    if (row < 0 || row > 2) return;
    const auto& list = listOf(row);
    if (k < 0 || size_t(k) >= list.size()) return;
    // The reverse of the shift in optionText: picking position 2 stores 3 for salary and 2 for the
    // other rows. Both places must keep the same rule.
    dictionary[kOptionRows[row].key] = row == 1 ? k + 1 : k;
    dictionary[kOptionRows[row].textKey] = list[size_t(k)];
    table->reloadData();
}

std::string QHEditRecruitViewController::recruitData() const {
    // A dictionary that can't be turned into text is sent as an empty object, so the request still
    // carries valid JSON.
    return JsonData::jsonStringForObj(dictionary).value_or("{}");
}

// Province and city are both overwritten, even by empty text when the record lacks them. The
// reload is needed because the region row and the address row both show values changed here.
void QHEditRecruitViewController::getCityMessage(const Json& region) {
    const std::string province = strValue(region, "province", "");
    const std::string city = strValue(region, "city", "");
    dictionary["zp_province"] = province;
    dictionary["zp_city"] = city;
    // The region replaces any address typed before.
    dictionary["zp_contact_place"] = province + city;
    if (table) table->reloadData();
}

void QHEditRecruitViewController::selectStencil() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto stencils = std::make_shared<QHRecruitStencilViewController>();
    // The choice returns through didSelectRecruitStencilSuccess, so the delegate is set before the
    // page is pushed.
    stencils->delegate = std::dynamic_pointer_cast<QHRecruitStencilViewControllerDelegate>(shared_from_this());
    stencils->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(stencils, true);
}

// Replaces the name and the description, also with empty text when the template lacks one of them.
// The other answers in the form stay as they are.
void QHEditRecruitViewController::didSelectRecruitStencilSuccess(const Json& stencil) {
    dictionary["zp_name"] = strValue(stencil, "title", "");
    dictionary["zp_description"] = strValue(stencil, "description", "");
    table->reloadData();
}

// ---- Rows

double QHEditRecruitViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    // The 65 and the 45 are also used for the frames in makeNameRow and makeFieldRow, so a change
    // here has to be made there too.
    switch (indexPath.section) {
        case 0: return 65;
        case 1: return 50;
        case 2:
        case 4: return 100;
        default: return 45;
    }
}

// A new cell is built on each call and nothing is reused, so handlers and tags of an earlier row
// can't linger. What the user typed survives because it is read back from `dictionary`.
ui::TableViewCellPtr QHEditRecruitViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    switch (indexPath.section) {
        case 0: return makeNameRow();
        case 1: return makeValueRow(indexPath.row);
        case 2: return makeTextRow("职位描述", "zp_description", kDescriptionTag, true);
        case 3: return makeFieldRow("招聘人数", "zp_num", "输入招聘人数", kNumberTag, 150, 50, "人", true);
        case 4: return makeTextRow("其他福利", "zp_fuli", kFuliTag, false);
        default: return makeFieldRow("联系电话", "zp_contact_phone", "输入电话号码", kPhoneTag, 200, 10, nullptr, false);
    }
}

ui::TableViewCellPtr QHEditRecruitViewController::makeNameRow() {
    auto cell = std::make_shared<QHTextFiledCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->line->setHidden(true);
    const double width = ui::Screen::size().width;
    setRequiredLabel(*cell->txtLabel, "职位名称", true);
    const auto fitted = cell->txtLabel->sizeThatFits({width, 65});
    cell->txtLabel->setFrame({20, (65 - fitted.height) / 2, fitted.width, fitted.height});
    auto& field = cell->editField;
    // The field ends 5 points before the template button. On a 320 wide screen with a label 80
    // wide it starts at 105 and is 120 wide, so it ends at 225, and the button starts at 230.
    field->setFrame({20 + fitted.width + 5, 0, width - fitted.width - 120, 65});
    field->setTextAlignment(ui::TextAlignment::Left);
    field->setPlaceholder("职位名称");
    field->setText(text("zp_name"));
    field->setTag(kNameTag);
    field->returnKeyType = ui::ReturnKeyType::Done;
    field->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    std::weak_ptr<QHEditRecruitViewController> weakSelf =
        std::static_pointer_cast<QHEditRecruitViewController>(shared_from_this());
    // Storing on every change, not at the end of editing, keeps half-typed text when a template or
    // region reloads the table.
    field->addTarget([weakSelf](ui::Control& sender) {
        if (auto self = weakSelf.lock()) self->dictionary["zp_name"] = static_cast<ui::TextField&>(sender).text();
    }, ui::EditingChanged);
    cell->unitLabel->setHidden(true);
    cell->contentView()->addSubview(makeMicrositeBlueButton({width - 90, 10, 80, 45}, "模版选择", [weakSelf] {
        if (auto self = weakSelf.lock()) self->selectStencil();
    }, 14));
    return cell;
}

ui::TableViewCellPtr QHEditRecruitViewController::makeValueRow(int64_t row) {
    // Row 4 is typed, not chosen, and has to leave here: kOptionRows has entries for rows 0 to 2
    // only, and the branch below indexes it with whatever is not row 3.
    if (row == 4) {
        return makeFieldRow("详细地址", "zp_contact_place", "详细地址", kPlaceTag, 200, 10, nullptr, false);
    }
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->arrowImg->setHidden(false);
    if (row == 3) {
        cell->txtLabel->setText("工作地址");
        // The province alone decides whether a region counts as chosen. A city without a province
        // still shows the prompt.
        cell->valueLabel->setText(text("zp_province").empty() ? std::string("请选择工作地点")
                                                              : text("zp_province") + text("zp_city"));
    } else {
        cell->txtLabel->setText(kOptionRows[row].label);
        cell->valueLabel->setText(optionText(row));
    }
    auto frame = cell->valueLabel->frame();
    frame.width -= 20;
    cell->valueLabel->setFrame(frame);
    return cell;
}

// `right` is the gap between the field and the screen's right edge. With a 320 wide screen, width
// 150 and right 50, the field runs from 120 to 270 and leaves 50 points beside it for the unit.
ui::TableViewCellPtr QHEditRecruitViewController::makeFieldRow(const char* label, const char* key,
                                                               const char* placeholder, int64_t tag, double width,
                                                               double right, const char* unit, bool required) {
    auto cell = std::make_shared<QHTextFiledCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setRequiredLabel(*cell->txtLabel, label, required);
    const double screenWidth = ui::Screen::size().width;
    auto& field = cell->editField;
    field->setFrame({screenWidth - right - width, 0, width, 45});
    field->setTextAlignment(ui::TextAlignment::Right);
    field->setPlaceholder(placeholder);
    std::string value = text(key);
    // An empty address shows the region instead. This is display only: `dictionary` gets an
    // address when the user types one or a new region arrives.
    if (tag == kPlaceTag && value.empty() && !text("zp_province").empty()) value = text("zp_province") + text("zp_city");
    field->setText(value);
    field->setTag(tag);
    field->returnKeyType = ui::ReturnKeyType::Done;
    field->keyboardType = ui::KeyboardType::Default;
    field->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
    std::weak_ptr<QHEditRecruitViewController> weakSelf =
        std::static_pointer_cast<QHEditRecruitViewController>(shared_from_this());
    // The handler runs long after this call has returned, so it keeps its own copy of the key.
    const std::string stored = key;
    field->addTarget([weakSelf, stored](ui::Control& sender) {
        if (auto self = weakSelf.lock()) self->dictionary[stored] = static_cast<ui::TextField&>(sender).text();
    }, ui::EditingChanged);
    cell->unitLabel->setText(unit ? unit : "");
    cell->unitLabel->setHidden(!unit);
    return cell;
}

// Unlike the fields, a text view has no change handler here. Its text reaches `dictionary` in
// textViewDidEndEditing, which finds the key by the tag set below.
ui::TableViewCellPtr QHEditRecruitViewController::makeTextRow(const char* label, const char* key, int64_t tag,
                                                              bool required) {
    auto cell = std::make_shared<QHTextViewCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    setRequiredLabel(*cell->txtLabel, label, required);
    cell->textView->setText(text(key));
    cell->textView->setTextColor(ui::Color::black());
    cell->textView->setTag(tag);
    cell->textView->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    return cell;
}

// ---- Choosing

void QHEditRecruitViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section != 1) return;
    if (indexPath.row <= 2) {
        // The sheet's callback reports a button but not the row it was opened for, so the row is
        // kept until then.
        sheetRow_ = indexPath.row;
        auto sheet = std::make_shared<ui::ActionSheet>(
            std::nullopt, std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()), std::string("取消"),
            std::nullopt, listOf(indexPath.row));
        sheet->showInView(view());
    } else if (indexPath.row == 3) {
        // Set before the province page is pushed. The chosen region does not come back through a
        // delegate but through the notification observed in viewDidLoad.
        currentUser()->addRessLevel = 1;
        auto provinces = std::make_shared<QHProvinceListViewController>();
        provinces->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewController(provinces, true);
    }
}

void QHEditRecruitViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    // sheetRow_ is -1 until a choice row has been tapped, and listOf would answer that with the
    // education list.
    if (sheetRow_ < 0 || index == sheet.cancelButtonIndex()) return;
    // The sheet's buttons are the list's entries in order; the cancel button is not among them.
    const auto& list = listOf(sheetRow_);
    // The entry is found by its wording, so the result doesn't depend on how the sheet numbers its
    // buttons. This relies on the wordings within one list being different.
    const std::string title = sheet.buttonTitleAtIndex(index);
    for (size_t k = 0; k < list.size(); ++k)
        if (list[k] == title) chooseOption(sheetRow_, int64_t(k));
}

// ---- Typing and keeping the row in view

void QHEditRecruitViewController::keepVisible(ui::View& input) {
    // Saved before anything scrolls and before the early returns, so that scrollBack has a place
    // to go even when the row isn't found.
    contentoffset = table->contentOffset();
    auto cell = findTableViewCell(input.shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    const auto rect = table->rectForRow(*path);
    // Scrolls only when the row lies low in the table. A row at 500 with the table scrolled by 100
    // gives 450, which is over 200, so the offset becomes 400 and the row ends up 100 below the
    // table's top.
    if (rect.y + 50 - contentoffset.y > 200) table->setContentOffset({0, rect.y - 100}, true);
}

void QHEditRecruitViewController::scrollBack() { table->setContentOffset(contentoffset, true); }

void QHEditRecruitViewController::textFieldDidBeginEditing(ui::TextField& field) { keepVisible(field); }

// Scrolling back is done here because this form has no end-of-editing callback for text fields;
// the text views have one and scroll back there.
bool QHEditRecruitViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    scrollBack();
    return false;
}

void QHEditRecruitViewController::textViewDidBeginEditing(ui::TextView& view) { keepVisible(view); }

void QHEditRecruitViewController::textViewDidEndEditing(ui::TextView& view) {
    if (const char* key = keyForTag(view.tag())) dictionary[key] = view.text();
    scrollBack();
}

// Dragging closes the keyboard, which also ends editing in a text view and so stores its text.
void QHEditRecruitViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

// ---- Submitting

void QHEditRecruitViewController::submitBtnClick() {
    // Must come before the checks. A description still being typed is stored only when its text
    // view ends editing, so without this the check and the request would see the old text.
    view()->endEditing(true);
    // Checked in this order, and the first empty one stops the submit, so the user sees one
    // message at a time.
    const std::pair<const char*, const char*> required[] = {
        {"zp_name", "请输入职位名称"}, {"zp_description", "请输入职位描述"}, {"zp_num", "请输入招聘人数"}};
    for (const auto& [key, message] : required) {
        if (!notEmpty(text(key))) {
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string(message), 1.5, view());
            return;
        }
    }
    // Stops a second tap from sending the post twice. It comes after the checks, so a refused form
    // never leaves the flag set.
    if (saving_) return;
    saving_ = true;
    Json parameters = currentUser()->mustParameters();
    // Setting a key on a JSON array or plain value throws, so anything but an object is replaced
    // before the keys are added.
    if (!parameters.is_object()) parameters = Json::object();
    parameters["recruitData"] = recruitData();
    parameters["action"] = isChange() ? "modify" : "add";
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在保存..."), view());
    std::weak_ptr<QHEditRecruitViewController> weakSelf =
        std::static_pointer_cast<QHEditRecruitViewController>(shared_from_this());
    (void)HTTPManager::recruitmentManage_edit(
        parameters,
        [weakSelf](bool, const api::Message&, const Json&) {
            // If the page has gone before the answer arrives, nothing is left to update. The
            // locked pointer also keeps the page alive while it tells the delegate and pops
            // itself.
            auto self = weakSelf.lock();
            if (!self) return;
            self->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (auto target = self->delegate.lock()) target->recruitMessageSaveSuccess();
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHEditRecruitViewController::saving_));
}
