/*
 * Runs a form for adding an activity, with the JSON object `dic` as its store: cells are built
 * from it, and typing, the switch, the date sheet, the area notification and the template chooser
 * write to it. Changes made outside the text inputs then reload the table, so new cells show the
 * stored values. The description reaches `dic` when its editing ends, which is why submitting ends
 * editing first. Saving sends `dic` as a one-element array along with the user's base parameters;
 * on completion the page tells its delegate and leaves the navigation stack.
 */
#include "microsite/QHEditActivityViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelSwitchCell.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHProvinceListViewController.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/QHTextViewCell.h"
#include "microsite/MicrositeRequest.h"
#include "microsite/MicrositeAddButton.h"
#include "microsite/MicrositeSupport.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kSheetHeight = 256;
// Handed to `description_` in the constructor; shouldChangeText then asks that object about each
// edit.
constexpr size_t kDescriptionUnits = 255;
constexpr const char* kRegionNotice = "NSNotification_AddRessList_GetCity";

std::string today() { return core::formatDate(core::now(), "yyyy-MM-dd"); }

// The star's range counts UTF-16 units, not bytes. "活动名称" has 4 units but 12 bytes in UTF-8, so
// the star is at {4, 1}; the byte length would point beyond the text.
void setRequiredLabel(ui::Label& label, const std::string& text) {
    ui::AttributedString attributed(text + "*");
    ui::TextAttributes star;
    star.foregroundColor = UIColor::red();
    attributed.addAttributes(star, {ui::utf16Length(text), 1});
    label.setAttributedText(attributed);
}

}  // namespace

QHEditActivityViewController::QHEditActivityViewController()
    : description_(kDescriptionPlaceholder, kDescriptionUnits, ui::Color::black()) {}

void QHEditActivityViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加活动");
    dict = currentUser()->mustParameters();
    // Writing a string key into a JSON array or a plain value throws, and subminClick writes two
    // keys into a copy of this.
    if (!dict.is_object()) dict = Json::object();
    // Both dates start as today, so the date rows have a value to show and to send even if the
    // sheet is never opened. This has to be filled before the table asks for rows.
    dic = {{"forever", 0}, {"h_start_date", today()}, {"h_end_date", today()}};
    const auto screen = ui::Screen::size();
    tableView = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                                ui::TableViewStyle::Grouped);
    tableView->setBackgroundColor(ui::Color::clear());
    tableView->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    tableView->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    std::weak_ptr<QHEditActivityViewController> weakSelf =
        std::static_pointer_cast<QHEditActivityViewController>(shared_from_this());
    // The footer belongs to the table, which this controller holds, so the handler keeps a weak
    // pointer to avoid a cycle.
    auto footer = makeMicrositeFormFooter("确认", [weakSelf] {
        if (auto self = weakSelf.lock()) self->subminClick();
    });
    footer->setBackgroundColor(ui::Color::clear());
    tableView->setTableFooterView(footer);
    view()->addSubview(tableView);

    // Its top edge starts at the bottom of the screen, out of sight until slideSheet(true). It is
    // added after the table so that it lies over the rows.
    dataView = DataPickerView::make({0, screen.height, screen.width, kSheetHeight});
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    dataView->delegate = std::dynamic_pointer_cast<DataPickerViewDelegate>(shared_from_this());
    view()->addSubview(dataView);

    // The chosen area comes back as a notification and not through a delegate. The handler's weak
    // pointer lets a late notice find the page gone and do nothing.
    regionObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        kRegionNotice, [weakSelf](const core::Notification& note) {
            if (auto self = weakSelf.lock()) self->getCityMessage(note.object);
        });
}

// Gives the text of an array even for a single activity, such as
// `[{"forever":0,"h_title":"..."}]`, and an empty array if the conversion yields nothing.
std::string QHEditActivityViewController::addArray() const {
    return JsonData::jsonStringForObj(Json::array({dic})).value_or("[]");
}

// ---- Rows

int64_t QHEditActivityViewController::numberOfRows(ui::TableView&, int64_t section) {
    if (section == 0) return 2;
    // A long-term activity hides the two date rows, but their values stay in `dic`: they are still
    // sent, and they show again when the switch is turned off.
    if (section == 1) return intValue(dic, "forever") != 0 ? 1 : 3;
    return 1;
}

double QHEditActivityViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    // The 65 of the title row is used again in cellForRow to centre the label and size the field;
    // change them together.
    if (indexPath.section == 0) return indexPath.row == 0 ? 65 : 50;
    if (indexPath.section == 1) return indexPath.row == 0 ? 45 : 50;
    return 100;
}

// Makes a new cell on each call and reuses none, so a cell keeps nothing across a reload. Whatever
// must survive has to be in `dic` first.
ui::TableViewCellPtr QHEditActivityViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    std::weak_ptr<QHEditActivityViewController> weakSelf =
        std::static_pointer_cast<QHEditActivityViewController>(shared_from_this());
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto cell = std::make_shared<QHTextFiledCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->line->setHidden(true);
        cell->unitLabel->setHidden(true);
        setRequiredLabel(*cell->txtLabel, "活动名称");
        const auto fitted = cell->txtLabel->sizeThatFits({width, 65});
        cell->txtLabel->setFrame({20, (65 - fitted.height) / 2, fitted.width, fitted.height});
        auto& field = cell->editField;
        // The field starts 5 after the label and ends at 20 + label + 5 + (width - label - 120) =
        // width - 95, which leaves 5 before the template button at width - 90.
        field->setFrame({20 + fitted.width + 5, 0, width - fitted.width - 120, 65});
        field->setTextAlignment(ui::TextAlignment::Left);
        field->setPlaceholder("填写活动名称");
        field->setText(strValue(dic, "h_title", ""));
        field->returnKeyType = ui::ReturnKeyType::Done;
        field->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
        // Stores the title at each change, so a reload in the middle of typing does not bring back
        // an older text.
        field->addTarget([weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->dic["h_title"] = static_cast<ui::TextField&>(sender).text();
        }, ui::EditingChanged);
        cell->contentView()->addSubview(makeMicrositeBlueButton({width - 90, 10, 80, 45}, "模版选择", [weakSelf] {
            if (auto self = weakSelf.lock()) self->chooseTemplate();
        }, 14));
        return cell;
    }
    if (indexPath.section == 1 && indexPath.row == 0) {
        auto cell = std::make_shared<QHLabelSwitchCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->txtLabel->setText("是否长期有效");
        cell->onSwitch->setOn(intValue(dic, "forever") != 0);
        cell->onSwitch->addTarget([weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->switchAction(static_cast<ui::Switch&>(sender).isOn());
        }, ui::ValueChanged);
        return cell;
    }
    if (indexPath.section == 2) {
        auto cell = std::make_shared<QHTextViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        setRequiredLabel(*cell->txtLabel, "活动描述");
        cell->textView->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
        // The text goes through `description_` and not straight into the view, so that it can tell
        // a written text from the placeholder.
        description_.show(*cell->textView, strValue(dic, "h_content", ""));
        return cell;
    }
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->line->setHidden(true);
    if (indexPath.section == 0) {
        cell->arrowImg->setHidden(false);
        cell->txtLabel->setText("活动区域");
        const std::string province = strValue(dic, "prn", ""), city = strValue(dic, "city", "");
        // The prompt shows only while both parts are empty; with one of them missing the dot still
        // appears, as in "province." without a city.
        cell->valueLabel->setText(province.empty() && city.empty() ? std::string("请选择工作地点") : province + "." + city);
        cell->valueLabel->setTextAlignment(ui::TextAlignment::Left);
    } else {
        cell->txtLabel->setText(indexPath.row == 1 ? "开始时间" : "结束时间");
        cell->valueLabel->setText(strValue(dic, indexPath.row == 1 ? "h_start_date" : "h_end_date", ""));
    }
    return cell;
}

void QHEditActivityViewController::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    table.deselectRow(indexPath, true);
    if (indexPath.section == 0 && indexPath.row == 1) {
        currentUser()->addRessLevel = 1;
        auto provinces = std::make_shared<QHProvinceListViewController>();
        provinces->setHidesBottomBarWhenPushed(true);
        if (auto navigation = navigationController()) navigation->pushViewController(provinces, true);
    } else if (indexPath.section == 1 && indexPath.row > 0) {
        // Row 0 holds the switch and is left out; rows 1 and 2 are the start and end dates, and
        // the row number tells the sheet which one it edits.
        openDateSheet(indexPath.row);
    }
}

// ---- Area, validity, dates, template

void QHEditActivityViewController::getCityMessage(const Json& region) {
    // Both values are replaced together, an absent one by an empty text, so a new province cannot
    // stay beside an old city. The notice calls it "province", the form "prn".
    dic["city"] = strValue(region, "city", "");
    dic["prn"] = strValue(region, "province", "");
    if (tableView) tableView->reloadData();
}

void QHEditActivityViewController::switchAction(bool on) {
    dic["forever"] = on ? 1 : 0;
    // The number of rows in the section depends on this value, so the table has to be asked again.
    tableView->reloadData();
}

void QHEditActivityViewController::openDateSheet(int64_t row) {
    // The sheet serves both dates, and its answer carries just the date text, so the row is
    // remembered here for dataPickerViewSelectDate.
    sheetRow_ = row;
    dataView->setTag(row);
    // The sheet opens at the present moment, whatever the row shows.
    dataView->datePicker->setDate(core::now());
    slideSheet(true);
}

void QHEditActivityViewController::slideSheet(bool up) { dataView->slide(up); }

void QHEditActivityViewController::dataPickerViewSelectDate(const std::string& date) {
    if (sheetRow_ == 1) dic["h_start_date"] = date;
    else if (sheetRow_ == 2) dic["h_end_date"] = date;
    slideSheet(false);
    tableView->reloadData();
}

// Cancelling leaves `dic` untouched, so no reload is needed.
void QHEditActivityViewController::dataPickerViewcancelBtnClick() { slideSheet(false); }

void QHEditActivityViewController::chooseTemplate() {
    auto navigation = navigationController();
    if (!navigation) return;
    // The leading `::` is needed: this class has a method of the same name, which hides the type
    // inside its members.
    auto chooser = std::make_shared<::QHActivityChooseTemplateViewController>();
    chooser->delegate = std::dynamic_pointer_cast<QHActivityChooseTemplateViewControllerDelegate>(shared_from_this());
    chooser->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(chooser, true);
}

// Replaces title and description, even with empty texts when the template lacks them; area,
// validity and dates keep what was entered.
void QHEditActivityViewController::QHActivityChooseTemplateViewController(const Json& stencil) {
    dic["h_title"] = strValue(stencil, "h_title", "");
    dic["h_content"] = strValue(stencil, "h_content", "");
    tableView->reloadData();
}

// ---- Typing

bool QHEditActivityViewController::shouldChangeCharacters(ui::TextField& field, ui::TextRange range,
                                                          const std::string& replacement) {
    // A long template title can still be shortened; it cannot grow.
    return WrittenPlaceholder::admits(field, field.text(), range, replacement, kTitleUnits);
}

bool QHEditActivityViewController::textFieldShouldReturn(ui::TextField& field) {
    // Giving up the focus ends the editing, which leads to textFieldDidEndEditing and scrolls the
    // table back.
    field.resignFirstResponder();
    return true;
}

void QHEditActivityViewController::textFieldDidBeginEditing(ui::TextField& field) { keepVisible(field); }

void QHEditActivityViewController::textFieldDidEndEditing(ui::TextField&) { scrollBack(); }

void QHEditActivityViewController::textViewDidBeginEditing(ui::TextView& view) {
    description_.didBeginEditing(view);
    keepVisible(view);
}

void QHEditActivityViewController::textViewDidEndEditing(ui::TextView& view) {
    // Read before `description_` is told that editing has ended, while the view still holds what
    // was typed.
    dic["h_content"] = description_.text(view);
    description_.didEndEditing(view);
    scrollBack();
}

bool QHEditActivityViewController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                    const std::string& replacement) {
    return description_.shouldChangeText(view, range, replacement);
}

void QHEditActivityViewController::keepVisible(ui::View& input) {
    // Stored before the early returns, because scrollBack uses it even when the row was not found
    // and nothing moved.
    contentoffset = tableView->contentOffset();
    auto cell = findTableViewCell(input.shared_from_this());
    if (!cell) return;
    auto path = tableView->indexPathForCell(*cell);
    if (!path) return;
    const auto rect = tableView->rectForRow(*path);
    // Moves only rows that start more than 150 below the visible top. With the table at 0, a row
    // at 400 scrolls it to 300 and so sits 100 below the top; a row at 120 stays where it is.
    if (rect.y - contentoffset.y > 150) tableView->setContentOffset({0, rect.y - 100}, true);
}

void QHEditActivityViewController::scrollBack() { tableView->setContentOffset(contentoffset, true); }

// Dragging closes the keyboard, and a description being typed is thereby stored too.
void QHEditActivityViewController::scrollViewWillBeginDragging(ui::ScrollView&) { view()->endEditing(true); }

// ---- Submitting

void QHEditActivityViewController::subminClick() {
    // Must come before the checks: the description is written to `dic` when its editing ends, so
    // text just typed would otherwise count as missing.
    view()->endEditing(true);
    if (!notEmpty(strValue(dic, "h_title", ""))) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入活动名称"), 1.5, view());
        return;
    }
    if (!notEmpty(strValue(dic, "h_content", ""))) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入活动描述"), 1.5, view());
        return;
    }
    // Ignores further taps while a request is running. The flag is set after the checks, so a
    // rejected form can be sent again at once; the completion handler clears it, and failedRequest
    // is handed the same member.
    if (saving_) return;
    saving_ = true;
    // A copy, so "action" and "addarray" do not remain in the base parameters.
    Json parameters = dict;
    parameters["action"] = "add";
    parameters["addarray"] = addArray();
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在保存..."), view());
    std::weak_ptr<QHEditActivityViewController> weakSelf =
        std::static_pointer_cast<QHEditActivityViewController>(shared_from_this());
    (void)HTTPManager::get_activity_add(
        parameters,
        [weakSelf](bool, const api::Message&) {
            // The page may be gone when the answer arrives. If it still exists, this strong
            // pointer keeps it alive to the end of the handler, even after the pop below takes it
            // off the stack.
            auto self = weakSelf.lock();
            if (!self) return;
            self->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The delegate is told before the pop, while the page is still on the navigation
            // stack.
            if (auto target = self->delegate.lock()) target->editActivityViewControllerSaveSuccess(*self);
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        failedRequest(weakSelf, &QHEditActivityViewController::saving_));
}
