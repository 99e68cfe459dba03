/*
 * Lets the agent fill in the terms of each picked clause, then passes them to the plan editor or
 * requests a comparison plan. Three arrays run in parallel by section: clauseArray (picked
 * clauses), dataArray (the server's detail records) and dictArray (the values entered). rowsFor
 * derives a section's rows from its detail record, and cells, taps and sheets all go through it.
 * Typed text reaches dictArray by way of the field's tag, sheet choices by way of the sheet's tag
 * and editIndexPath. The details must be loaded before there is anything to edit.
 */
#include "plans/QHPlanEditClauseViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "plans/PlanSupport.h"
#include "plans/QHPlanClauseListViewController.h"
#include "plans/QHPlanPreviewEditorViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {

// Sheet tags tell the answer handler which value was chosen. Extra choices use 600 plus their
// index, so the fixed sheet tags must stay below 600.
constexpr int64_t kPeriodSheet = 500;
constexpr int64_t kOptionSheet = 501;
constexpr int64_t kExtraSheet = 600;
// These two tags find the buttons again inside a reused cell; they must differ from each other and
// from the field tags 300 to 308.
constexpr int64_t kSwitchTag = 99;
constexpr int64_t kRewardTag = 9999;
constexpr int64_t kUnitsTag = 301;
constexpr int64_t kAmountTag = 302;
constexpr double kRowHeight = 45;

// The option row needs two options at least and a label to show.
bool hasOptionRow(const Json& detail) {
    const Json option = dictionaryValue(detail, "extra_option");
    return arrayValue(option, "_data").size() >= 2 && notEmpty(plans::textOf(option, "data"));
}

// An extra with this name makes rowsFor leave out the basic premium row.
bool hasOccupationChoice(const Json& detail) {
    for (const auto& extra : arrayValue(detail, "extra"))
        if (plans::textOf(extra, "name") == "职业类别") return true;
    return false;
}

// The one key and value of an extra choice's input entry.
std::string onlyValue(const Json& entry) {
    if (!entry.is_object() || entry.empty()) return "";
    return json_convert::toText(entry.begin().value()).value_or("");
}

std::shared_ptr<ui::Button> smallBlueButton(int64_t tag, const std::string& title) {
    const double width = ui::Screen::size().width;
    auto button = std::make_shared<ui::Button>(ui::Rect{width - 100, 10, 80, 25});
    button->setTag(tag);
    button->setBackgroundColor(UIColor::blue());
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->titleLabel()->setFont(UIFont::regular(14));
    button->setCornerRadius(4);
    return button;
}

}  // namespace

// Ties a text field to its key in the section's input. cellForRow reads and getTextFieldText
// writes through the same mapping, so a new text row needs a case here; an unknown tag gives an
// empty key, and typing in such a field is dropped.
std::string QHPlanEditClauseViewController::keyForTag(int64_t tag) {
    switch (tag) {
        case 300: return "payperiod";
        case 301: return "insurecount";
        case 302: return "base_insuremoney";
        case 303: return "receiveage";
        case 304: return "downpayment";
        case 305: return "downpaymentyear";
        case 306: return "additionalperiod";
        case 307: return "additionalamount";
        case 308: return "premium";
        default: return "";
    }
}

// Works from the detail record alone and is called afresh for row counts, cells and taps, so the
// same record must give the same order each time. With periods "10,20", no option row, "isshare" 1
// and one extra that is not the occupation choice, the rows are period, units, premium, receiving
// age and the extra.
std::vector<QHPlanEditClauseViewController::Row> QHPlanEditClauseViewController::rowsFor(const Json& detail) {
    std::vector<Row> rows;
    auto text = [](std::string label, std::string placeholder, int64_t tag) {
        Row row;
        row.kind = RowKind::Text;
        row.label = std::move(label);
        row.placeholder = std::move(placeholder);
        row.tag = tag;
        return row;
    };
    // These clauses get five typed rows and nothing else: options, periods and extras in the
    // record are not looked at.
    if (intValue(detail, "iswanneng") == 1) {
        rows.push_back(text("缴费金额", "输入金额", 304));
        rows.push_back(text("缴费年限", "输入缴费年限", 305));
        rows.push_back(text("追加年限", "输入年限(选填)", 306));
        rows.push_back(text("追加金额", "输入金额(选填)", 307));
        rows.push_back(text("领取年龄", "输入领取年龄", 303));
        return rows;
    }
    const std::string periods = plans::textOf(detail, "payperiods");
    if (hasOptionRow(detail)) {
        Row option;
        option.kind = RowKind::Option;
        option.label = plans::textOf(dictionaryValue(detail, "extra_option"), "name");
        rows.push_back(option);
    }
    // A list of periods is offered in a sheet; without one the agent types the period. Both end up
    // under "payperiod".
    if (notEmpty(periods)) {
        Row period;
        period.kind = RowKind::PeriodChoice;
        period.label = "缴费期限";
        rows.push_back(period);
    } else {
        rows.push_back(text("缴费期限", "输入缴费期限", 300));
    }
    Row amount = text("投保份数", "输入投保份数", kUnitsTag);
    // Marks the row that cellForRow may switch between units and insured amount.
    amount.amount = true;
    rows.push_back(amount);
    if (notEmpty(periods) && !hasOccupationChoice(detail)) {
        Row premium = text("基本保费", "输入保费", 308);
        premium.premium = true;
        rows.push_back(premium);
    }
    if (intValue(detail, "isshare") == 1) rows.push_back(text("领取年龄", "输入领取年龄", 303));
    const Json extras = arrayValue(detail, "extra");
    for (size_t j = 0; j < extras.size(); ++j) {
        Row extra;
        extra.kind = RowKind::Extra;
        extra.label = plans::textOf(extras[j], "name");
        // The index in "extra" travels with the row: it finds the choices in the detail record and
        // the chosen value in the input.
        extra.extra = j;
        rows.push_back(extra);
    }
    return rows;
}

// Builds the values a section starts with, so that a choice row already shows its first option
// before the agent touches it. The keys of the typed-only rows 304 to 307 are not set here; they
// appear once something is typed.
Json QHPlanEditClauseViewController::initialInput(const Json& clause, const Json& detail) {
    Json input = Json::object();
    input["clauseid"] = json_convert::leadingInt64(plans::textOf(clause, "productid"));
    // The first period is preselected: "10,20" starts as "10". A record without the text leaves
    // the key out.
    if (auto periods = strValue(detail, "payperiods")) input["payperiod"] = plans::splitComma(*periods).front();
    input["insurecount"] = "";
    input["base_insuremoney"] = "";
    input["receiveage"] = "";
    input["premium"] = "";
    if (hasOptionRow(detail))
        input["extraoption"] = plans::textOf(arrayValue(dictionaryValue(detail, "extra_option"), "_data")[0], "lingqu");
    const Json extras = arrayValue(detail, "extra");
    if (!extras.empty()) {
        Json chosen = Json::array();
        // One single-key object per extra, in the order of the detail's "extra". The rows and the
        // sheet handler find an entry by that position, so none may be skipped or moved.
        for (const auto& extra : extras) {
            Json entry = Json::object();
            entry[plans::textOf(extra, "key")] = plans::splitComma(plans::textOf(extra, "data")).front();
            chosen.push_back(std::move(entry));
        }
        input["extra"] = std::move(chosen);
    }
    return input;
}

// A clause list or person of the wrong JSON type is ignored and the earlier value stays, while an
// unreadable "useForType" falls back to 0 and an unreadable "myUrl" to empty text.
void QHPlanEditClauseViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "selectClauses" && value.is_array()) selectClauses = value;
    else if (key == "planPersonDict" && value.is_object()) planPersonDict = value;
    else if (key == "useForType") useForType = json_convert::toInt64(value).value_or(0);
    else if (key == "myUrl") myUrl = json_convert::toText(value).value_or("");
}

void QHPlanEditClauseViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("填写条款信息");
    // clauseArray serves this screen's headers, the detail request and the report back to the
    // picker; selectClauses is what goes on to the editor or the comparison request.
    clauseArray = selectClauses.is_array() ? selectClauses : Json::array();
    dictArray = Json::array();
    dataArray = Json::array();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHPlanEditClauseViewController>(shared_from_this());

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 60}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    loadDetails();

    auto bar = plans::bottomBar(60);
    // useForType picks both the button's title and, at the tap, its action: 0 opens the editor,
    // anything else asks for a comparison.
    bottomButton = plans::blueButton({10, 10, screen.width - 20, 40}, useForType != 0 ? "开始对比" : "快速生成计划书");
    plans::onTap(bottomButton, self, [](ui::ViewController& page, ui::Button&) {
        auto& form = static_cast<QHPlanEditClauseViewController&>(page);
        if (form.useForType != 0) form.compareClick();
        else form.expressBtnClick();
    });
    bar->addSubview(bottomButton);
    view()->addSubview(bar);

    // The observer holds the form weakly, so listening for text changes does not keep the screen
    // alive.
    std::weak_ptr<QHPlanEditClauseViewController> weak = self;
    textObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            if (auto form = weak.lock()) form->getTextFieldText(note);
        });
}

// Asks for the details of all picked clauses in one request, with their ids joined in clauseArray
// order, such as "12,34". From then on the answer's records are matched to the clauses by
// position, not by id.
void QHPlanEditClauseViewController::loadDetails() {
    std::string ids;
    for (size_t i = 0; i < clauseArray.size(); ++i) {
        if (i > 0) ids += ",";
        ids += plans::textOf(clauseArray[i], "productid");
    }
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    // Parameters handed over by the opener are kept; the current user's set is only the fallback.
    // The id list stays in chainParameters, so it also goes along to the editor and into the
    // comparison request.
    if (!chainParameters.is_object() || chainParameters.empty()) chainParameters = currentUser()->mustParameters();
    chainParameters["clauseid"] = ids;
    std::weak_ptr<QHPlanEditClauseViewController> weak =
        std::static_pointer_cast<QHPlanEditClauseViewController>(shared_from_this());
    track(HTTPManager::getClausesDetail911(
        chainParameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // An answer that is no array counts as empty, which leaves the table without sections.
            self->dataArray = data.is_array() ? data : Json::array();
            // The inputs must exist before the reload, as the cells read their values from them.
            self->initDictArrayData();
            self->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            if (auto self = weak.lock()) self->showHttpRequestFailMessage(message);
        }));
}

// Appends one input per picked clause, counting on viewDidLoad having emptied dictArray. With
// three clauses and two detail records the third input is built from a null record, which keeps
// dictArray as long as clauseArray.
void QHPlanEditClauseViewController::initDictArrayData() {
    for (size_t i = 0; i < clauseArray.size(); ++i)
        dictArray.push_back(initialInput(clauseArray[i], i < dataArray.size() ? dataArray[i] : Json()));
}

// Answers a copy, and null when out of range, so callers need no check of their own. Changes to a
// record must go to dataArray directly, as the sheet handler does.
Json QHPlanEditClauseViewController::detailAt(int64_t section) const {
    if (section < 0 || section >= static_cast<int64_t>(dataArray.size())) return Json();
    return dataArray[section];
}

// Sections follow the server's answer, not the picked clauses, so a picked clause without a detail
// record has no section.
int64_t QHPlanEditClauseViewController::numberOfSections(ui::TableView&) { return static_cast<int64_t>(dataArray.size()); }

int64_t QHPlanEditClauseViewController::numberOfRows(ui::TableView&, int64_t section) {
    return static_cast<int64_t>(rowsFor(detailAt(section)).size());
}

double QHPlanEditClauseViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return kRowHeight; }
double QHPlanEditClauseViewController::heightForHeader(ui::TableView&, int64_t) { return 60; }
double QHPlanEditClauseViewController::heightForFooter(ui::TableView&, int64_t) { return 10; }

ui::ViewPtr QHPlanEditClauseViewController::viewForHeader(ui::TableView&, int64_t section) {
    const double width = ui::Screen::size().width;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, width, 60});
    header->setBackgroundColor(ui::Color::white());
    auto badge = std::make_shared<ui::Label>(ui::Rect{10, 20, 20, 20});
    badge->setBackgroundColor(UIColor::brandBlue());
    badge->setCornerRadius(10);
    badge->setClipsToBounds(true);
    badge->setText(std::to_string(section + 1));
    badge->setTextColor(ui::Color::white());
    badge->setTextAlignment(ui::TextAlignment::Center);
    badge->setFont(UIFont::regular(14));
    header->addSubview(badge);
    // The badge ends at 30, so the name starts at 40 and keeps 40 points free on the right: 295
    // points wide on a 375 point screen.
    const double nameX = badge->frame().maxX() + 10;
    auto name = std::make_shared<ui::Label>(ui::Rect{nameX, 0, width - 40 - nameX, 60});
    const Json clause = section < static_cast<int64_t>(clauseArray.size()) ? clauseArray[section] : Json();
    name->setText(plans::textOf(clause, "productname"));
    name->setTextColor(UIColor::brandBlue());
    name->setFont(UIFont::regular(14));
    name->setNumberOfLines(2);
    header->addSubview(name);
    return header;
}

// Choice rows become label and value cells, typed rows become text field cells. The identifier
// holds section and row, so a cell is reused only at its own position; the switch's selected state
// depends on that.
ui::TableViewCellPtr QHPlanEditClauseViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const Json detail = detailAt(indexPath.section);
    const auto rows = rowsFor(detail);
    const Row row = indexPath.row < static_cast<int64_t>(rows.size()) ? rows[indexPath.row] : Row();
    // The server may answer more records than clauses were picked: those sections edit nothing.
    Json spare = Json::object();
    Json& input = indexPath.section < static_cast<int64_t>(dictArray.size()) ? dictArray[indexPath.section] : spare;
    const std::string position = std::to_string(indexPath.section) + "_" + std::to_string(indexPath.row);
    auto self = shared_from_this();

    if (row.kind != RowKind::Text) {
        const std::string identifier = "QHLabelValueCell_" + position;
        auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell(identifier));
        if (!cell) cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, identifier);
        cell->arrowImg->setHidden(false);
        cell->txtLabel->setText(row.label);
        std::string value;
        if (row.kind == RowKind::Option) value = plans::textOf(input, "extraoption");
        else if (row.kind == RowKind::PeriodChoice) value = plans::textOf(input, "payperiod");
        else {
            const Json chosen = arrayValue(input, "extra");
            // The index is checked because the spare input, or one made from a record without
            // extras, has no entries to read.
            value = row.extra < chosen.size() ? onlyValue(chosen[row.extra]) : "";
        }
        cell->valueLabel->setText(value);
        return cell;
    }

    const std::string identifier = "QHTextFiledCell_" + position;
    auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) {
        cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->editField->setFont(UIFont::regular(14));
        cell->editField->setTextAlignment(ui::TextAlignment::Left);
        cell->editField->returnKeyType = ui::ReturnKeyType::Done;
        cell->editField->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(self);
        auto fieldFrame = cell->editField->frame();
        fieldFrame.x = cell->txtLabel->frame().maxX();
        cell->editField->setFrame(fieldFrame);
    }
    Row shown = row;
    auto switchButton = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(kSwitchTag));
    // The switch is offered only where the detail record has a "baoe" text; other amount rows take
    // units alone.
    const bool hasSwitch = row.amount && notEmpty(plans::textOf(detail, "baoe"));
    if (hasSwitch && !switchButton) {
        // The mode lives in this button, which stays with the row's own cell.
        switchButton = smallBlueButton(kSwitchTag, "按保额计算");
        switchButton->setTitle("按份数计算", ui::ControlStateSelected);
        plans::onTap(switchButton, self, [](ui::ViewController& page, ui::Button& sender) {
            static_cast<QHPlanEditClauseViewController&>(page).changeEditType(sender);
        });
        cell->contentView()->addSubview(switchButton);
    }
    // Rows can shift within a section when an option changes the periods, so a reused cell may
    // hold a switch its new row must not show. It is hidden, not removed.
    if (switchButton) switchButton->setHidden(!hasSwitch);
    // A selected switch turns the row into the amount row: tag 302 instead of 301, so the field
    // reads and writes "base_insuremoney" instead of "insurecount".
    if (hasSwitch && switchButton->isSelected()) {
        shown.label = "投保额度";
        shown.placeholder = "输入保额";
        shown.tag = kAmountTag;
    }
    // Handled like the switch: added once per cell, then shown or hidden by the row's premium
    // flag.
    auto reward = cell->contentView()->viewWithTag(kRewardTag);
    if (row.premium && !reward) {
        auto button = smallBlueButton(kRewardTag, "有奖征集");
        plans::onTap(button, self, [](ui::ViewController& page, ui::Button&) {
            static_cast<QHPlanEditClauseViewController&>(page).labelBtnClick();
        });
        cell->contentView()->addSubview(button);
        reward = button;
    }
    if (reward) reward->setHidden(!row.premium);
    cell->txtLabel->setText(shown.label);
    cell->editField->setPlaceholder(shown.placeholder);
    // The tag set here also picks the key the text is read from, so typing goes back to the entry
    // that was shown.
    cell->editField->setTag(shown.tag);
    cell->editField->setText(plans::textOf(input, keyForTag(shown.tag)));
    return cell;
}

void QHPlanEditClauseViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The sheet answers later and carries only its tag, so the tapped section is remembered here.
    editIndexPath = indexPath;
    const Json detail = detailAt(indexPath.section);
    const auto rows = rowsFor(detail);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(rows.size())) return;
    const Row& row = rows[indexPath.row];
    std::vector<std::string> titles;
    switch (row.kind) {
        case RowKind::Option:
            for (const auto& option : arrayValue(dictionaryValue(detail, "extra_option"), "_data"))
                titles.push_back(plans::textOf(option, "lingqu"));
            showSheet(kOptionSheet, titles);
            break;
        case RowKind::PeriodChoice:
            showSheet(kPeriodSheet, plans::splitComma(plans::textOf(detail, "payperiods")));
            break;
        case RowKind::Extra:
            // The tag carries the extra's index: the third extra opens a sheet tagged 602, and the
            // handler takes 600 off again to reach index 2.
            showSheet(kExtraSheet + static_cast<int64_t>(row.extra),
                      plans::splitComma(plans::textOf(arrayValue(detail, "extra")[row.extra], "data")));
            break;
        case RowKind::Text:
            break;
    }
}

void QHPlanEditClauseViewController::showSheet(int64_t tag, const std::vector<std::string>& titles) {
    auto sheet = std::make_shared<ui::ActionSheet>(std::string("选择"),
                                                   std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
                                                   std::string("取消"), std::nullopt, titles);
    sheet->setTag(tag);
    sheet->showInView(view());
}

// Writes the chosen title into the remembered section's input. Cancelling changes nothing, and a
// section outside either array is ignored.
void QHPlanEditClauseViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex() || index < sheet.firstOtherButtonIndex()) return;
    const int64_t section = editIndexPath.section;
    if (section < 0 || section >= static_cast<int64_t>(dataArray.size()) ||
        section >= static_cast<int64_t>(dictArray.size()))
        return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    // Button indexes count from the sheet's first option button: with that at 1, button 3 is
    // choice 2 in the option list.
    const int64_t choice = index - sheet.firstOtherButtonIndex();
    // Both are references, so the changes below land in the arrays that the reload reads.
    Json& detail = dataArray[section];
    Json& input = dictArray[section];
    if (sheet.tag() == kPeriodSheet) {
        input["payperiod"] = title;
    } else if (sheet.tag() == kOptionSheet) {
        input["extraoption"] = title;
        const Json options = arrayValue(dictionaryValue(detail, "extra_option"), "_data");
        if (choice < static_cast<int64_t>(options.size())) {
            const std::string periods = plans::textOf(options[choice], "jiaofei");
            // An option with other payment periods offers those and starts from the first.
            if (periods != plans::textOf(detail, "payperiods")) {
                // The detail record itself is changed because rowsFor and the period sheet read
                // the periods from it. If the option's periods are the same, the period already
                // chosen stays.
                detail["payperiods"] = periods;
                input["payperiod"] = plans::splitComma(periods).front();
            }
        }
    } else if (sheet.tag() >= kExtraSheet) {
        const size_t j = static_cast<size_t>(sheet.tag() - kExtraSheet);
        if (input.contains("extra") && input["extra"].is_array() && j < input["extra"].size()) {
            Json& entry = input["extra"][j];
            // Only the value is replaced; the key came from the detail record and must stay.
            if (entry.is_object() && !entry.empty()) entry.begin().value() = title;
        }
    }
    // The whole table is reloaded because new periods can change the rows too: empty ones turn the
    // period sheet into a typed row and drop the premium row.
    table->reloadData();
}

// Stores the text at each change, so no separate save is needed before the bottom button is
// tapped. The tag gives the key and the cell's present position gives the section; a field for
// which either cannot be found is ignored.
void QHPlanEditClauseViewController::getTextFieldText(const core::Notification& note) {
    auto field = plans::fieldOfNotice(table, note.object);
    if (!field) return;
    const std::string key = keyForTag(field->tag());
    if (key.empty()) return;
    auto cell = findTableViewCell(field);
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path || path->section >= static_cast<int64_t>(dictArray.size())) return;
    dictArray[path->section][key] = field->text();
}

// Changes the visible cell in place, without a reload. Labels, placeholders and tags must match
// those cellForRow derives from the button's selected state, or the row would change its meaning
// when next drawn.
void QHPlanEditClauseViewController::changeEditType(ui::Button& sender) {
    sender.setSelected(!sender.isSelected());
    auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(findTableViewCell(sender.superview()));
    if (!cell) return;
    const bool amount = sender.isSelected();
    cell->txtLabel->setText(amount ? "投保额度" : "投保份数");
    cell->editField->setPlaceholder(amount ? "输入保额" : "输入投保份数");
    cell->editField->setTag(amount ? kAmountTag : kUnitsTag);
    cell->editField->setText("");
    auto path = table->indexPathForCell(*cell);
    // The key of the mode just switched to is emptied along with the field, so the shown text and
    // the stored value agree.
    if (path && path->section < static_cast<int64_t>(dictArray.size()))
        dictArray[path->section][keyForTag(amount ? kAmountTag : kUnitsTag)] = "";
}

void QHPlanEditClauseViewController::labelBtnClick() { QHHelper::pushScreenNamed("QHPlanRewardViewController", navigationController()); }

void QHPlanEditClauseViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // Kept so that the return key can scroll back to where the table stood.
    contentoffset = table->contentOffset();
    auto cell = findTableViewCell(field.superview());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    const double rowTop = table->rectForRow(*path).y;
    // Scrolls a row whose top lies more than 150 points below the visible top up to that mark.
    // With the offset at 0 and the row at 400, 450 exceeds 200 and the offset becomes 250.
    if (rowTop + 50 - contentoffset.y > 200) table->setContentOffset({contentoffset.x, rowTop - 150}, true);
}

bool QHPlanEditClauseViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    table->setContentOffset(contentoffset, true);
    return true;
}

void QHPlanEditClauseViewController::navigationBarLeftButtonPressed(ui::Control*) {
    // The picker gets the clauses before the pop, so its selection can be brought in line by the
    // time it shows again.
    if (auto picker = delegate.lock()) picker->updateSelectClauseWith(clauseArray);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

// Sends no request itself: the editor receives the person, the entered values, the clauses and the
// request parameters and carries on from there.
void QHPlanEditClauseViewController::expressBtnClick() {
    auto editor = std::make_shared<QHPlanPreviewEditorViewController>();
    editor->planPersonDict = planPersonDict;
    editor->planDictArray = dictArray;
    editor->selectClauses = selectClauses;
    editor->chainParameters = chainParameters;
    editor->setHidesBottomBarWhenPushed(true);
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void QHPlanEditClauseViewController::compareClick() {
    // Further taps are ignored while a request is running. Both answers clear the flag, so a new
    // path out of this request must clear it too.
    if (comparing_) return;
    comparing_ = true;
    const Json parameters = plans::proposalParameters(chainParameters, planPersonDict, selectClauses, dictArray);
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHPlanEditClauseViewController> weak =
        std::static_pointer_cast<QHPlanEditClauseViewController>(shared_from_this());
    (void)HTTPManager::v3PlanCustom(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->comparing_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The compared plan's name and address come from the answer; the agent's own page is
            // the address handed to this form.
            QHHelper::pushScreenNamed("QHPlanCompareViewController", self->navigationController(), {{"companyName", plans::textOf(data, "companyname")},
                                    {"companyUrl", plans::textOf(data, "url")},
                                    {"myUrl", self->myUrl}});
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->comparing_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // The waiting display goes away on any failure, but the message appears only when the
            // callback's flag asks for it.
            if (shown) self->showHttpRequestFailMessage(message);
        });
}
