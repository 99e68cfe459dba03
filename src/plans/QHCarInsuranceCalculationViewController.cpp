/*
 * Drives a car insurance form whose whole state lives in one JSON object, dictionary. Rows are
 * drawn from it, while ticks, typing, sheets, the date panel and the pushed choosers write to it,
 * mostly followed by a table reload. The same object is sent as the quote request, so its keys are
 * both form state and request fields. A change of vehicle type also fetches a new compulsory
 * insurance price. A successful quote resets the form and pushes the preview page with the answer.
 */
#include "plans/QHCarInsuranceCalculationViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHCityListViewController.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHProvinceListViewController.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/ScreenRegistry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "plans/PlanSupport.h"
#include "plans/QHCarInsurancePreViewViewController.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Tags are how views are found again inside a cell and how shared callbacks tell their senders
// apart. viewWithTag searches nested views too, so the tags used within one row must differ from
// each other.
constexpr int64_t kPriceTag = 100;
constexpr int64_t kSeatTag = 101;
constexpr int64_t kImportedTag = 300;
constexpr int64_t kDomesticTag = 301;
constexpr int64_t kDotTag = 999;
constexpr int64_t kArrowTag = 998;
// These two tag action sheets, not views in a cell; the common sheet callback uses them to decide
// which field the choice belongs to.
constexpr int64_t kClaimsSheet = 200;
constexpr int64_t kScratchSheet = 201;
constexpr double kPanelHeight = 256;

ui::Color grey40() { return UIColor::colorWithRedi(40, 40, 40); }
double screenWidth() { return ui::Screen::size().width; }

// Both ends count: rows 6 to 16 use the tick-box cell, including row 7, which has a box but no
// entry in tickOf.
bool isCheckRow(int64_t row) { return row >= 6 && row <= 16; }

// The form key a check row's tick is stored under, and whether it is a "true"/"false" text.
struct Tick {
    // Points to a string literal, so it stays valid however long a Tick is kept.
    const char* key;
    bool text;
};
// Links a row number to its field. Options with a choice or amount of their own keep the tick in a
// separate "...Select" key holding 0 or 1, while plain options store the tick itself as text. Row
// 7 gives no value because its tick is not stored.
std::optional<Tick> tickOf(int64_t row) {
    switch (row) {
        case 6: return Tick{"isnocard", true};
        case 8: return Tick{"thirdIdSelect", false};
        case 9: return Tick{"carlossy", true};
        case 10: return Tick{"carsteal", true};
        case 11: return Tick{"burning", true};
        case 12: return Tick{"glassbreakSelect", false};
        case 13: return Tick{"contributing", true};
        case 14: return Tick{"withoutliability", true};
        case 15: return Tick{"carpeopleSelect", false};
        case 16: return Tick{"carscratchSelect", false};
        default: return std::nullopt;
    }
}

// Reads back the two forms that toggleRow writes: row 9 is ticked when "carlossy" is the text
// "true", row 12 when "glassbreakSelect" is 1 or more.
bool isTicked(const Json& form, const Tick& tick) {
    return tick.text ? plans::textOf(form, tick.key) == "true" : intValue(form, tick.key) >= 1;
}

std::shared_ptr<ui::Button> originButton(int64_t tag, const std::string& title, double x, bool chosen) {
    auto button = std::make_shared<ui::Button>(ui::Rect{x, 0, 60, 45});
    button->setTag(tag);
    button->setBackgroundColor(ui::Color::clear());
    button->setTitle(title);
    button->setTitleColor(grey40());
    button->titleLabel()->setFont(UIFont::regular(15));
    button->setImage(render::Image::named("common_circle"));
    button->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    button->setContentEdgeInsets({0, 5, 0, 0});
    // The blue dot is a subview laid over the circle image, so choosing a button only shows or
    // hides it. Its tag lets madeInChinaBtn find it within the button. In a button 45 high, a 15
    // high dot starting at 15 is centred.
    auto dot = std::make_shared<ui::ImageView>(render::Image::named("common_bluePoint"));
    dot->setFrame({5, 15, 15, 15});
    dot->setTag(kDotTag);
    dot->setHidden(!chosen);
    button->addSubview(dot);
    button->setSelected(chosen);
    return button;
}

}  // namespace

// ---- QHComplexSelectCell

QHComplexSelectCell::QHComplexSelectCell(std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = screenWidth();
    complexBtn = std::make_shared<ui::Button>(ui::Rect{0, 0, 45, 45});
    complexBtn->setBackgroundColor(ui::Color::clear());
    complexBtn->setImage(render::Image::named("commn_complex_unselected"));
    complexBtn->setImage(render::Image::named("commn_complex_selected"), ui::ControlStateSelected);
    complexBtn->setImageEdgeInsets({12, 20, 12, 4});
    contentView()->addSubview(complexBtn);
    txtLabel = std::make_shared<ui::Label>(ui::Rect{49, 0, 110, 45});
    txtLabel->setTextColor(grey40());
    txtLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(txtLabel);
    // This frame ends 10 before the right edge (169 + width - 179). Rows with an arrow get a
    // narrower frame from fillComplexRow.
    valueLabel = std::make_shared<ui::Label>(ui::Rect{169, 0, width - 179, 45});
    valueLabel->setTextAlignment(ui::TextAlignment::Right);
    valueLabel->setTextColor(UIColor::colorWithRedi(116, 116, 116));
    valueLabel->setFont(UIFont::regular(13));
    contentView()->addSubview(valueLabel);
    // Half a point high and starting at 44.5, the divider ends exactly at the row height of 45
    // that the other views here are laid out for.
    line = std::make_shared<ui::View>(ui::Rect{0, 44.5, width, 0.5});
    line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    contentView()->addSubview(line);
}

// ---- The form

std::string QHCarInsuranceCalculationViewController::getTitleWithIndexPath(int64_t row) {
    // The position in this table is the row number that tickOf, fillComplexRow, cellForRow and
    // didSelectRow all test for. Inserting or moving a title means changing those numbers too, as
    // well as the bound of 18 below.
    static const char* const kTitles[] = {"保险公司:", "行驶城市:", "提车时间:", "车价:", "理赔情况", "车座数:",
                                          "新车未上牌", "交强险", "第三责任险", "车辆损失险", "全车盗抢险",
                                          "自燃损失险", "玻璃单独破碎险", "不计免赔特约险", "无过责任险",
                                          "车辆人员责任险", "车辆划痕险", "选择折扣"};
    return row >= 0 && row < 18 ? kTitles[row] : "";
}

void QHCarInsuranceCalculationViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("车险计算");
    // The common request parameters go in first, and initDictionaryData then adds the form's
    // fields on top. As that method only assigns keys and clears nothing, these parameters survive
    // each later reset.
    dictionary = currentUser()->mustParameters();
    const auto screen = ui::Screen::size();
    auto self = std::static_pointer_cast<QHCarInsuranceCalculationViewController>(shared_from_this());

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 60});
    auto result = plans::blueButton({10, 10, screen.width - 20, 40}, "查看结果", 17);
    plans::onTap(result, self, [](ui::ViewController& page, ui::Button&) {
        static_cast<QHCarInsuranceCalculationViewController&>(page).resultBtnClick();
    });
    footer->addSubview(result);
    table->setTableFooterView(footer);
    view()->addSubview(table);
    // Runs after the table exists, since the price reply it sets off reloads the table without
    // checking for null.
    initDictionaryData();

    // The date panel starts with its top at the screen's bottom edge, so it is out of sight until
    // slideDatePanel(true). Being added after the table, it lies above it.
    dataView = DataPickerView::make({0, screen.height, screen.width, kPanelHeight});
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    dataView->delegate = std::weak_ptr<DataPickerViewDelegate>(self);
    view()->addSubview(dataView);

    std::weak_ptr<QHCarInsuranceCalculationViewController> weak = self;
    auto& center = core::NotificationCenter::defaultCenter();
    // The city pages are given no delegate; their result comes back through this notification. The
    // observers hold the form weakly, so they do not keep it alive.
    observers_.push_back(center.addObserver(QHCityListViewController::kGetCityNotification, [weak](const core::Notification& note) {
        if (auto form = weak.lock()) form->getCityMessage(note.object);
    }));
    observers_.push_back(center.addObserver(ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
        if (auto form = weak.lock()) form->getTextFieldText(note);
    }));
}

// Sets the starting values, both when the page loads and after a successful quote. Names and ids
// are stored side by side: the rows show the name, the id goes with it in the request.
void QHCarInsuranceCalculationViewController::initDictionaryData() {
    auto user = currentUser();
    Json& d = dictionary;
    d["companyid"] = 1001;
    d["companyname"] = "中国平安财产保险股份有限公司";
    d["prncode"] = user->ue_prncode;
    d["provinceName"] = user->province;
    d["citycode"] = user->ue_citycode;
    d["cityName"] = user->city;
    d["birthday"] = "2001-01";
    d["carprice"] = 0;
    d["claims"] = 0;
    d["claimsName"] = "上年无理赔";
    d["typeId"] = 0;
    d["typeName"] = "非营业个人6座以下";
    d["isnocard"] = "false";
    d["forceinsurediscount"] = "";
    d["thirdId"] = 0;
    // The tick is separate from the amount: the row can show "5万" from the start while the option
    // itself is still off.
    d["thirdIdSelect"] = 0;
    d["thirdName"] = "5万";
    d["carlossy"] = "false";
    d["carsteal"] = "false";
    d["burning"] = "false";
    d["glassbreak"] = 2;
    d["glassbreakSelect"] = 0;
    d["contributing"] = "false";
    d["withoutliability"] = "false";
    d["carpeople"] = 0;
    d["carpeopleSelect"] = 0;
    d["carscratch"] = "3000";
    d["carscratchSelect"] = 0;
    // The type id must match the typeId of 0 set above, so that the price shown belongs to the
    // type shown.
    getCarForcedInsure(0);
    if (table) table->reloadData();
}

// Each call raises the serial and its reply carries the number it was sent with. If type 3 is
// asked for as request 5 and type 4 as request 6, a late reply 5 finds priceSerial_ at 6 and is
// dropped.
void QHCarInsuranceCalculationViewController::getCarForcedInsure(int64_t typeId) {
    Json parameters = currentUser()->mustParameters();
    parameters["typeId"] = typeId;
    // Only the answer to the latest request counts: an older type's price never replaces it.
    const uint64_t serial = ++priceSerial_;
    std::weak_ptr<QHCarInsuranceCalculationViewController> weak =
        std::static_pointer_cast<QHCarInsuranceCalculationViewController>(shared_from_this());
    (void)HTTPManager::car_forced_insure(
        parameters,
        [weak, serial](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self || serial != self->priceSerial_) return;
            // Until the first reply arrives this key is absent, and fillComplexRow then leaves the
            // price out of row 7.
            self->dictionary["forcedinsureprice"] = longValue(data, "forcedinsureprice");
            self->table->reloadData();
        },
        [](bool, const api::Message&) {});
}

// ---- Rows

void QHCarInsuranceCalculationViewController::fillComplexRow(QHComplexSelectCell& cell, int64_t row) {
    const double width = screenWidth();
    const auto content = cell.contentView();
    cell.txtLabel->setText(getTitleWithIndexPath(row));
    cell.txtLabel->setTextColor(row == 7 ? UIColor::colorWithHexString("f8655a") : grey40());
    cell.setBackgroundColor(row == 6 ? UIColor::colorWithRedi(223, 223, 223) : ui::Color::white());
    auto tick = tickOf(row);
    // Row 7 is ticked by its number alone, since tickOf has no field for it; the other rows take
    // their state from dictionary.
    cell.complexBtn->setSelected(row == 7 || (tick && isTicked(dictionary, *tick)));
    cell.valueLabel->setText("");
    if (row == 7 || row == 8 || row == 16) {
        // The arrow looks the same on every fill, so it is added once and then kept by the
        // recycled cell. Views that depend on dictionary are removed and rebuilt instead.
        if (!content->viewWithTag(kArrowTag)) {
            auto arrow = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
            auto frame = arrow->frame();
            arrow->setFrame({width - 10 - frame.width, (45 - frame.height) / 2, frame.width, frame.height});
            arrow->setTag(kArrowTag);
            content->addSubview(arrow);
        }
    }
    if (row == 7) {
        // Ends 20 before the right edge (width - 170 + 150), which leaves room for the arrow,
        // whose own right edge is 10 from it.
        cell.valueLabel->setFrame({width - 170, 0, 150, 45});
        const std::string price = dictionary.contains("forcedinsureprice") ? plans::textOf(dictionary, "forcedinsureprice") + "元   " : "";
        const std::string chosen = plans::textOf(dictionary, "forceinsurediscount");
        const std::string discount = chosen.empty() ? "选择折扣" : chosen;
        ui::AttributedString text(price + discount);
        ui::TextAttributes grey;
        grey.foregroundColor = UIColor::colorWithRedi(153, 153, 153);
        // The range is a start and a length in UTF-16 units, not bytes. For "950元   " followed by
        // "选择折扣" it is {7, 4}, so only the discount part turns grey; a byte count would take 元 as
        // 3.
        text.addAttributes(grey, {ui::utf16Length(price), ui::utf16Length(discount)});
        cell.valueLabel->setAttributedText(text);
    } else if (row == 8 || row == 16) {
        cell.valueLabel->setFrame({width - 120, 0, 100, 45});
        cell.valueLabel->setText(row == 8 ? plans::textOf(dictionary, "thirdName") : plans::textOf(dictionary, "carscratch") + "元");
    }
    if (row == 12) {
        // The old pair is removed before a new one is added, otherwise every reload would stack
        // two more buttons on the recycled cell.
        for (int64_t tag : {kImportedTag, kDomesticTag})
            while (auto old = content->viewWithTag(tag)) old->removeFromSuperview();
        // Only the value 1 means imported; the starting value 2 puts the dot on the domestic
        // button.
        const bool imported = intValue(dictionary, "glassbreak") == 1;
        auto self = shared_from_this();
        for (auto button : {originButton(kImportedTag, " 进口", width - 150, imported),
                            originButton(kDomesticTag, " 国产", width - 80, !imported)}) {
            plans::onTap(button, self, [](ui::ViewController& page, ui::Button& sender) {
                static_cast<QHCarInsuranceCalculationViewController&>(page).madeInChinaBtn(sender);
            });
            content->addSubview(button);
        }
    }
    if (row == 15) {
        while (auto old = content->viewWithTag(kSeatTag)) old->removeFromSuperview();
        auto seats = std::make_shared<ui::TextField>(ui::Rect{width - 120, 0, 100, 45});
        seats->setPlaceholder("输入车座数");
        seats->setFont(UIFont::regular(14));
        seats->setTag(kSeatTag);
        seats->setTextAlignment(ui::TextAlignment::Right);
        seats->keyboardType = ui::KeyboardType::NumbersAndPunctuation;
        seats->returnKeyType = ui::ReturnKeyType::Done;
        seats->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
        // The seat count is filled in only while the option is ticked; otherwise the field is
        // created empty and shows its placeholder.
        if (intValue(dictionary, "carpeopleSelect") >= 1) seats->setText(plans::textOf(dictionary, "carpeople"));
        content->addSubview(seats);
    }
}

// Three kinds of cell serve the form: a text field for row 3, tick boxes for rows 6 to 16, and a
// label with a value for the rest. Everything shown comes from dictionary, so a change to it
// followed by a reload is enough to update a row.
ui::TableViewCellPtr QHCarInsuranceCalculationViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const int64_t row = indexPath.row;
    if (row == 3) {
        auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(tableView.dequeueReusableCell("QHTextFiledCell"));
        if (!cell) {
            cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, "QHTextFiledCell");
            cell->editField->setPlaceholder("输入价位");
            cell->editField->setTag(kPriceTag);
            cell->editField->delegate = std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this());
            cell->editField->setTextAlignment(ui::TextAlignment::Right);
            cell->editField->keyboardType = ui::KeyboardType::NumbersAndPunctuation;
            cell->editField->returnKeyType = ui::ReturnKeyType::Done;
            cell->unitLabel->setText("万元");
        }
        cell->txtLabel->setText(getTitleWithIndexPath(row));
        // The starting price of 0 is shown as an empty field, so that the placeholder appears
        // instead of a digit to delete.
        cell->editField->setText(intValue(dictionary, "carprice") >= 1 ? plans::textOf(dictionary, "carprice") : "");
        return cell;
    }
    if (isCheckRow(row)) {
        // One identifier per row keeps the extra views apart: the seat field of row 15 or the
        // buttons of row 12 can never turn up in a cell recycled for another row.
        const std::string identifier = "QHComplexSelectCell_" + std::to_string(row);
        auto cell = std::dynamic_pointer_cast<QHComplexSelectCell>(tableView.dequeueReusableCell(identifier));
        if (!cell) {
            cell = std::make_shared<QHComplexSelectCell>(identifier);
            // The handler is attached only when the cell is created; a recycled cell brings it
            // along. It needs no row number, because complexBtnClick looks that up at the time of
            // the tap.
            plans::onTap(cell->complexBtn, shared_from_this(), [](ui::ViewController& page, ui::Button& sender) {
                static_cast<QHCarInsuranceCalculationViewController&>(page).complexBtnClick(sender);
            });
        }
        fillComplexRow(*cell, row);
        return cell;
    }
    const std::string identifier = "QHLabelValueCell_" + std::to_string(row);
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell(identifier));
    if (!cell) cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, identifier);
    cell->arrowImg->setHidden(false);
    cell->txtLabel->setText(getTitleWithIndexPath(row));
    std::string value;
    switch (row) {
        case 0: value = plans::textOf(dictionary, "companyname"); break;
        case 1: value = plans::textOf(dictionary, "provinceName") + "  " + plans::textOf(dictionary, "cityName"); break;
        case 2: value = plans::textOf(dictionary, "birthday"); break;
        case 4: value = plans::textOf(dictionary, "claimsName"); break;
        case 5: value = plans::textOf(dictionary, "typeName"); break;
        case 17: value = plans::textOf(dictionary, "commerceinsurediscount"); break;
        default: break;
    }
    cell->valueLabel->setText(value);
    return cell;
}

void QHCarInsuranceCalculationViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const int64_t row = indexPath.row;
    auto navigation = navigationController();
    auto self = shared_from_this();
    auto sheet = [this](int64_t tag, std::vector<std::string> titles) {
        auto shown = std::make_shared<ui::ActionSheet>(std::string("请选择"),
                                                       std::dynamic_pointer_cast<ui::ActionSheetDelegate>(shared_from_this()),
                                                       std::string("取消"), std::nullopt, std::move(titles));
        shown->setTag(tag);
        shown->showInView(view());
    };
    if (row == 0) {
        // The company page is made by its registered name, and its delegate is set through an
        // interface, so this code does not depend on its concrete class. An unregistered name
        // gives a null pointer, and the tap then does nothing.
        auto chooser = ui::ScreenRegistry::shared().make("QHCompanyListViewController");
        if (!chooser || !navigation) return;
        setScreenValue(chooser, "action", "property");
        if (auto taker = std::dynamic_pointer_cast<QHCompanyListDelegateTaker>(chooser))
            taker->setCompanyListDelegate(std::dynamic_pointer_cast<QHCompanyListViewControllerDelegate>(self));
        navigation->pushViewController(chooser, true);
    } else if (row == 1) {
        currentUser()->addRessLevel = 1;
        auto provinces = std::make_shared<QHProvinceListViewController>();
        provinces->setHidesBottomBarWhenPushed(true);
        if (navigation) navigation->pushViewController(provinces, true);
    } else if (row == 2) {
        slideDatePanel(true);
    } else if (row == 4) {
        // The order of these titles matters: the position of the chosen one is stored as "claims",
        // so "上年无理赔" is 0 and "上年2次理赔" is 3.
        sheet(kClaimsSheet, {"上年无理赔", "两年无理赔", "上年1次理赔", "上年2次理赔"});
    } else if (row == 5 || row == 8) {
        std::shared_ptr<QHCarChooserController> chooser;
        if (row == 5) {
            auto types = std::make_shared<QHCarVehicleTypeViewController>();
            types->delegate = std::dynamic_pointer_cast<QHCarVehicleTypeViewControllerDelegate>(self);
            chooser = types;
        } else {
            auto amounts = std::make_shared<QHThirdCoverageViewController>();
            amounts->delegate = std::dynamic_pointer_cast<QHThirdCoverageViewControllerDelegate>(self);
            chooser = amounts;
        }
        chooser->setHidesBottomBarWhenPushed(true);
        if (navigation) navigation->pushViewController(chooser, true);
    } else if (row == 7 || row == 17) {
        // Both discount rows open the same chooser, whose answer is only a text. The row is
        // remembered here, before the push, so that getDiscountMessage knows which field to fill.
        selectDiscount = row;
        auto discounts = std::make_shared<QHDiscountViewController>();
        discounts->delegate = std::dynamic_pointer_cast<QHDiscountViewControllerDelegate>(self);
        discounts->setHidesBottomBarWhenPushed(true);
        if (navigation) navigation->pushViewController(discounts, true);
    } else if (row == 16) {
        // This test comes before the tick test below, as does the one for row 8. A tap on either
        // row therefore opens its choices, and only the box itself changes the tick; rows 6 and 9
        // to 15 toggle on a tap anywhere.
        sheet(kScratchSheet, {"3000", "5000"});
    } else if (tickOf(row)) {
        // toggleRow works from the button's current state, so it needs the live cell; if the table
        // returns none, nothing is toggled.
        auto cell = std::dynamic_pointer_cast<QHComplexSelectCell>(tableView.cellForRow(indexPath));
        if (cell) toggleRow(row, *cell->complexBtn);
        table->reloadData();
    }
}

void QHCarInsuranceCalculationViewController::complexBtnClick(ui::Button& sender) {
    auto cell = findTableViewCell(sender.superview());
    if (!cell) return;
    // The row is asked from the table at the time of the tap, starting from the cell that contains
    // the button. No row number is stored in the button that could go out of date.
    auto path = table->indexPathForCell(*cell);
    if (path) toggleRow(path->row, sender);
}

void QHCarInsuranceCalculationViewController::toggleRow(int64_t row, ui::Button& button) {
    // The compulsory insurance always stays ticked.
    if (row == 7) return;
    // The button's new state is the source and dictionary follows it. The form of the value must
    // match what isTicked reads: text for some keys, 1 or 0 for the others.
    button.setSelected(!button.isSelected());
    auto tick = tickOf(row);
    if (!tick) return;
    if (tick->text) dictionary[tick->key] = button.isSelected() ? "true" : "false";
    else dictionary[tick->key] = button.isSelected() ? 1 : 0;
}

// Changes the pair in place instead of reloading, as a reload would replace the very buttons being
// handled. Both are visited, so choosing one also clears the other.
void QHCarInsuranceCalculationViewController::madeInChinaBtn(ui::Button& sender) {
    auto content = sender.superview();
    if (!content) return;
    for (int64_t tag : {kImportedTag, kDomesticTag}) {
        auto button = std::dynamic_pointer_cast<ui::Button>(content->viewWithTag(tag));
        if (!button) continue;
        const bool chosen = button.get() == &sender;
        button->setSelected(chosen);
        if (auto dot = button->viewWithTag(kDotTag)) dot->setHidden(!chosen);
    }
    dictionary["glassbreak"] = sender.tag() == kImportedTag ? 1 : 2;
}

// ---- Typing

void QHCarInsuranceCalculationViewController::getTextFieldText(const core::Notification& note) {
    auto field = plans::fieldOfNotice(table, note.object);
    if (!field) return;
    if (field->tag() == kPriceTag) dictionary["carprice"] = field->text();
    else if (field->tag() == kSeatTag) dictionary["carpeople"] = field->text();
}

bool QHCarInsuranceCalculationViewController::textFieldShouldReturn(ui::TextField& field) {
    if (field.tag() == kPriceTag || field.tag() == kSeatTag) field.resignFirstResponder();
    return true;
}

// ---- Answers

void QHCarInsuranceCalculationViewController::getTheSelectedCompantMessage(const Json& company) {
    // Id and name are replaced together, so the company shown is the one sent.
    dictionary["companyid"] = longValue(company, "companyid");
    dictionary["companyname"] = plans::textOf(company, "companyname");
    table->reloadData();
}

// Receives the region carried by the city notification and copies it to the form's own keys:
// provinceID becomes "prncode" and cityID becomes "citycode".
void QHCarInsuranceCalculationViewController::getCityMessage(const Json& region) {
    dictionary["prncode"] = longValue(region, "provinceID");
    dictionary["provinceName"] = plans::textOf(region, "province");
    dictionary["citycode"] = longValue(region, "cityID");
    dictionary["cityName"] = plans::textOf(region, "city");
    table->reloadData();
}

void QHCarInsuranceCalculationViewController::slideDatePanel(bool up) { dataView->slide(up); }

void QHCarInsuranceCalculationViewController::dataPickerViewSelectDate(const std::string& date) {
    // Turns the dashes into commas so that splitComma can cut the date, then keeps the year and
    // month: "2015-06-20" becomes "2015,06,20" and is stored as "2015-06", the same form as the
    // starting value. A date with fewer than two parts is stored as it came.
    const auto parts = plans::splitComma([&] {
        std::string commas = date;
        for (char& c : commas)
            if (c == '-') c = ',';
        return commas;
    }());
    dictionary["birthday"] = parts.size() >= 2 ? parts[0] + "-" + parts[1] : date;
    slideDatePanel(false);
    table->reloadData();
}

void QHCarInsuranceCalculationViewController::dataPickerViewcancelBtnClick() { slideDatePanel(false); }

void QHCarInsuranceCalculationViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    // Cancel must change nothing, and indexes below the first choice are no choices either. Both
    // are dropped before the title is read.
    if (index == sheet.cancelButtonIndex() || index < sheet.firstOtherButtonIndex()) return;
    const std::string title = sheet.buttonTitleAtIndex(index);
    if (sheet.tag() == kClaimsSheet) {
        // Counts from the first real choice, so the result does not depend on where the cancel
        // button sits. If the choices start at 1, index 3 gives 2, the third title.
        dictionary["claims"] = index - sheet.firstOtherButtonIndex();
        dictionary["claimsName"] = title;
    } else if (sheet.tag() == kScratchSheet) {
        dictionary["carscratch"] = title;
    }
    table->reloadData();
}

void QHCarInsuranceCalculationViewController::getCarVehicleTypeMessage(const Json& vehicleType) {
    dictionary["typeId"] = longValue(vehicleType, "typeId");
    dictionary["typeName"] = plans::textOf(vehicleType, "typeName");
    table->reloadData();
    // The compulsory insurance price depends on the type, so it is asked for again; the table is
    // reloaded once more when the reply comes.
    getCarForcedInsure(longValue(vehicleType, "typeId"));
}

void QHCarInsuranceCalculationViewController::getThirdCoverageMessage(const Json& coverage) {
    dictionary["thirdId"] = longValue(coverage, "thirdId");
    dictionary["thirdName"] = plans::textOf(coverage, "thirdName");
    table->reloadData();
}

void QHCarInsuranceCalculationViewController::getDiscountMessage(const std::string& discount) {
    // The row number stored when the chooser was opened selects the field: 7 is the compulsory
    // insurance, 17 the general discount row at the end of the form.
    if (selectDiscount == 7) dictionary["forceinsurediscount"] = discount;
    else if (selectDiscount == 17) dictionary["commerceinsurediscount"] = discount;
    table->reloadData();
}

// ---- Submission

void QHCarInsuranceCalculationViewController::resultBtnClick() {
    // Blocks a second request while one is under way. The flag is raised only after the price
    // check, so the early return there cannot leave it set, and both callbacks lower it.
    if (quoting_) return;
    if (intValue(dictionary, "carprice") < 1) {
        auto alert = std::make_shared<ui::AlertView>("提示", "请输入车价", std::weak_ptr<ui::AlertViewDelegate>(), std::string("确定"));
        alert->show();
        return;
    }
    // An amount may be stored for an option that is not ticked, so it is set to 0 before sending;
    // the request then carries no liability or glass choice that the user left off.
    if (intValue(dictionary, "thirdIdSelect") != 1) dictionary["thirdId"] = 0;
    if (intValue(dictionary, "glassbreakSelect") != 1) dictionary["glassbreak"] = 0;
    quoting_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHCarInsuranceCalculationViewController> weak =
        std::static_pointer_cast<QHCarInsuranceCalculationViewController>(shared_from_this());
    (void)HTTPManager::car_insure_culator(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->quoting_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Resets the form only after a successful quote, which also asks for the price of type
            // 0 again. The preview is unaffected, since it is filled from the reply and not from
            // dictionary.
            self->initDictionaryData();
            auto quote = std::make_shared<QHCarInsurancePreViewViewController>();
            // The reply and its url are set before the push, so the preview page has its data by
            // the time it is shown.
            quote->dict = data;
            quote->url = plans::textOf(data, "url");
            quote->setHidesBottomBarWhenPushed(true);
            if (auto navigation = self->navigationController()) navigation->pushViewController(quote, true);
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Lowering the flag lets the user try again. The form is not reset here, so the price
            // and ticks entered are still there.
            self->quoting_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2.0, self->view());
        });
}
