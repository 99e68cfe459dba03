/*
 * Lays out the customer record form and keeps its rows in step with `objectDict`. viewDidLoad
 * fills that object from `userDict` or from blank defaults, so a record to edit has to be set
 * before the view loads. Cells read their values from `objectDict`; typed text goes back into it
 * through the text-change notification and textChanged, while choices write a key and reload the
 * table. `phoneKeys_` binds each phone row to a record key, and `phoneCount` must stay equal to
 * its size because the table takes its row count from it.
 */
#include "customers/QHAddCustomerInfoViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "customers/RecordForm.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kRowHeight = 45;
constexpr double kPhotoRowHeight = 90;

// The row kinds of the form, by section and row.
enum Section : int64_t { kBasics = 0, kPhones = 1, kDetails = 2, kPhoto = 3 };

// An index outside the list gives empty text, which labelValueCell turns into a placeholder. With
// the eight customer sources, 7 is the last index that yields a name and 8 yields "".
std::string valueAt(const std::vector<std::string>& list, int64_t index) {
    return index >= 0 && size_t(index) < list.size() ? list[size_t(index)] : "";
}

}  // namespace

// The delegates and weak captures below need a shared pointer of this exact type. It works only
// once a shared_ptr owns the form, so it can't be called from a constructor.
std::shared_ptr<QHAddCustomerInfoViewController> QHAddCustomerInfoViewController::self() {
    return std::static_pointer_cast<QHAddCustomerInfoViewController>(shared_from_this());
}

// Other keys and values that aren't objects are ignored, which leaves the form in the mode it had.
// The value is read once, in viewDidLoad, so setting it later doesn't change the rows.
void QHAddCustomerInfoViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "userDict" && value.is_object()) userDict = value;
}

void QHAddCustomerInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加客户资料");
    setNavigationBarRightButtonTitle("保存");
    const auto screen = ui::Screen::size();

    // This is the request around the record: `action` tells an add from an edit, and the save puts
    // the record itself under "Object".
    dictionary = mustParameters();
    if (userDict) {
        dictionary["action"] = "edit";
        // The form works on a copy, so `userDict` keeps its values while the user edits.
        // setUserDict doesn't check the type, hence the fallback to an empty object, still in edit
        // mode.
        objectDict = userDict->is_object() ? *userDict : Json::object();
        // The rows show the numbers the record holds, each row bound to the key holding it.
        for (const char* key : kPhoneKeys)
            if (notEmpty(customers::text(objectDict, key))) phoneKeys_.push_back(key);
        // A record holding `phone` and `phone2` gets two rows bound to those two keys. One with no
        // number still gets one empty row, because the form keeps at least one phone row.
        if (phoneKeys_.empty()) phoneKeys_.push_back(kPhoneKeys[0]);
    } else {
        dictionary["action"] = "add";
        // Zero is a real position in the source and income lists, so a new record starts on "顾问"
        // and "30万以上". For `type_id` zero lies outside 1 to 4, so that row starts with its
        // placeholder.
        objectDict = {{"birthday", getDateString(core::now())}, {"source_id", 0}, {"type_id", 0}, {"income_id", 0}};
        // The whole record is sent on save, so fields the user never touches go out as empty
        // strings rather than as absent keys.
        for (const char* key : {"name", "sex", "phone", "phone1", "phone2", "phone3", "address_lon", "address_lat",
                                "address_info", "is_signed", "hobby", "photos"})
            objectDict[key] = "";
        phoneKeys_ = {kPhoneKeys[0]};
    }
    phoneCount = int64_t(phoneKeys_.size());

    customerFromArray = {"顾问", "增员", "缘故", "网上客户", "陌拜", "转介绍主顾", "开拓活动", "客户主动上门"};
    yearIncome = {"30万以上", "10万－30万", "3万－10万", "1万－3万", "1万以下"};

    table = customers::addFormTable(*this, std::static_pointer_cast<ui::TableViewDataSource>(self()),
                                    std::static_pointer_cast<ui::TableViewDelegate>(self()), ui::TableViewStyle::Grouped);

    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self()));
    // A birthday can't be picked later than the moment the form was loaded.
    dataView->datePicker->setMaximumDate(core::now());

    alertTable = QHAlertTableView::make({0, 0, screen.width - 40, 300});
    alertTable->delegate = std::static_pointer_cast<QHAlertTableViewDelegate>(self());
    tagView = QHCustomerTagView::make({0, 0, screen.width, 350}, {"音乐", "舞蹈", "瑜伽", "太极拳", "养生", "美容"});
    tagView->delegate = std::static_pointer_cast<QHCustomerTagViewDelegate>(self());

    // The handler holds the form weakly, so listening doesn't keep it alive and a late
    // notification does nothing.
    std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            if (auto form = weak.lock()) form->textChanged(note.object);
        }));
}

// The notification can come from any text field, so the sender is looked up among the form's own
// fields and ignored if it isn't there. Writing on each change keeps `objectDict` current, which
// lets a table reload redraw a row without losing what was typed.
void QHAddCustomerInfoViewController::textChanged(const Json& sender) {
    for (const auto& [field, key] : fields_) {
        auto shown = field.lock();
        if (shown && ui::isNotificationFrom(sender, shown.get())) {
            objectDict[key] = shown->text();
            return;
        }
    }
}

// --- The table

int64_t QHAddCustomerInfoViewController::numberOfRows(ui::TableView&, int64_t section) {
    switch (section) {
        case kBasics: return 4;
        case kPhones: return phoneCount;
        case kDetails: return 5;
        default: return 1;
    }
}

double QHAddCustomerInfoViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == kPhoto ? kPhotoRowHeight : kRowHeight;
}

double QHAddCustomerInfoViewController::heightForFooter(ui::TableView&, int64_t section) {
    // The footer with the add button takes up space only while a fourth number can still be added.
    // viewForFooter hides its view under the same condition, so change the two together.
    return section == kPhones && phoneCount <= 3 ? kRowHeight : 0.01;
}

ui::ViewPtr QHAddCustomerInfoViewController::viewForFooter(ui::TableView&, int64_t section) {
    if (section != kPhones) return nullptr;
    const double width = ui::Screen::size().width;
    // The footer is built once and kept in `headView`, because addBtnClick and deleteBtnClick
    // change its hidden state without asking the table for it again.
    if (!headView) {
        headView = std::make_shared<ui::View>(ui::Rect{0, 0, width, kRowHeight});
        headView->setBackgroundColor(ui::Color::white());
        auto label = std::make_shared<ui::Label>(ui::Rect{100, 0, width - 100, kRowHeight - 0.5});
        ui::AttributedString text(customers::glyph(0xE665), ui::TextAttributes{.font = UIFont::iconFont(16),
                                                                             .foregroundColor = UIColor::green()});
        text.append(ui::AttributedString("    新增手机号码", ui::TextAttributes{.font = UIFont::regular(15),
                                                                               .foregroundColor = ui::Color::black()}));
        label->setAttributedText(text);
        headView->addSubview(label);
        auto line = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 0.5, width, 0.5});
        line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
        headView->addSubview(line);
        auto button = std::make_shared<ui::Button>(ui::Rect{100, 0, 160, kRowHeight});
        // The clear button lies over the label and takes the tap for it, so it has to be added
        // after the label.
        button->setBackgroundColor(ui::Color::clear());
        std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
        button->addTarget([weak](ui::Control&) { if (auto form = weak.lock()) form->addBtnClick(); }, ui::TouchUpInside);
        headView->addSubview(button);
    }
    headView->setHidden(phoneCount > 3);
    return headView;
}

ui::TableViewCellPtr QHAddCustomerInfoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == kBasics && indexPath.row == 0) return fieldCell(tableView, "name", "姓名");
    if (indexPath.section == kPhones) {
        // The fallback covers a row that has no key bound to it, so the lookup can't read past the
        // end of the list.
        const std::string key = size_t(indexPath.row) < phoneKeys_.size() ? phoneKeys_[size_t(indexPath.row)] : "phone";
        return fieldCell(tableView, key, "手机号码");
    }
    if (indexPath.section == kDetails && indexPath.row == 0) return fieldCell(tableView, "address_info", "客户地址");
    if (indexPath.section == kPhoto) return photoCell(tableView);
    return labelValueCell(tableView, indexPath);
}

ui::TableViewCellPtr QHAddCustomerInfoViewController::fieldCell(ui::TableView& tableView, const std::string& key,
                                                                const std::string& label) {
    const double width = ui::Screen::size().width;
    // Each record key has its own reuse identifier. A reused cell therefore comes back with the
    // field that `fields_` already binds to that key, and with the right button beside it. With a
    // shared identifier, typed text could be written under another row's key.
    const std::string identifier = "field-" + key;
    std::shared_ptr<ui::TextField> field;
    auto cell = tableView.dequeueReusableCell(identifier);
    if (cell) {
        field = std::dynamic_pointer_cast<ui::TextField>(cell->contentView()->viewWithTag(1));
    } else {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::white());
        auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, 80, kRowHeight});
        name->setFont(UIFont::regular(15));
        name->setTextColor(UIColor::colorWithRedi(40, 40, 40));
        name->setText(label);
        cell->contentView()->addSubview(name);
        // Phone rows are told by their label, since their keys differ. Phone and address rows
        // leave 45 points at the right for a button, so their field is the screen width less 145;
        // the name field is the width less 120.
        const bool phone = label == "手机号码";
        const bool address = key == "address_info";
        const double right = phone || address ? 45 : 20;
        field = std::make_shared<ui::TextField>(ui::Rect{100, 0, width - 100 - right, kRowHeight});
        field->setTag(1);
        field->setFont(UIFont::regular(15));
        field->setTextAlignment(ui::TextAlignment::Right);
        field->setPlaceholder(label);
        field->returnKeyType = ui::ReturnKeyType::Done;
        if (phone) field->keyboardType = ui::KeyboardType::NumberPad;
        field->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
        cell->contentView()->addSubview(field);
        std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
        if (phone) {
            auto remove = std::make_shared<ui::Button>(ui::Rect{width - 45, 0, 45, 45});
            remove->setTitle(customers::glyph(0xE664));
            remove->titleLabel()->setFont(UIFont::iconFont(15));
            remove->setTitleColor(UIColor::red());
            remove->setTag(2);
            std::weak_ptr<ui::TableViewCell> row = cell;
            // The row is looked up at the time of the tap, because rows move up when one above is
            // deleted and a stored number would then point at the wrong phone. The cell is held
            // weakly since the button sits inside it, and a strong hold would form a cycle.
            remove->addTarget([weak, row](ui::Control&) {
                auto form = weak.lock();
                auto shown = row.lock();
                if (!form || !shown) return;
                if (auto path = form->table->indexPathForCell(*shown)) form->deleteBtnClick(path->row);
            }, ui::TouchUpInside);
            cell->contentView()->addSubview(remove);
        } else if (address) {
            auto locate = std::make_shared<ui::Button>(ui::Rect{width - 45, 0, 45, 45});
            locate->setTitle(customers::glyph(0xE65D));
            locate->titleLabel()->setFont(UIFont::iconFont(16));
            locate->setTitleColor(UIColor::colorWithRedi(153, 153, 153));
            locate->addTarget([weak](ui::Control&) { if (auto form = weak.lock()) form->addPointClick(); },
                              ui::TouchUpInside);
            cell->contentView()->addSubview(locate);
        }
        auto line = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 0.5, width, 0.5});
        line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
        cell->contentView()->addSubview(line);
        // The pair is added only when a cell is created, so reuse doesn't register the same field
        // twice.
        fields_.emplace_back(field, key);
    }
    // A field being edited keeps its text, so a reload during typing doesn't replace what the user
    // is entering.
    if (field && !field->isEditing()) field->setText(customers::text(objectDict, key));
    return cell;
}

ui::TableViewCellPtr QHAddCustomerInfoViewController::labelValueCell(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    struct Row {
        const char* label;
        std::string value;
    };
    Row row{"", ""};
    if (indexPath.section == kBasics) {
        switch (indexPath.row) {
            case 1: row = {"性别", customers::text(objectDict, "sex")}; break;
            case 2: row = {"生日", customers::text(objectDict, "birthday")}; break;
            default: row = {"客户来源", valueAt(customerFromArray, intValue(objectDict, "source_id"))}; break;
        }
    } else {
        switch (indexPath.row) {
            case 1: {
                // 2 means signed and 1 means not signed, as didSelectRow stores them. Other values
                // leave the text empty, so an unanswered row isn't shown as a no.
                const auto state = intValue(objectDict, "is_signed");
                row = {"是否签约", state == 2 ? "是" : state == 1 ? "否" : ""};
                break;
            }
            case 2: {
                // Grades 1 to 4 map to letters: 3 gives 'A' + 3 - 1, shown as "C类". The range
                // check keeps other numbers from turning into unrelated characters.
                const auto grade = intValue(objectDict, "type_id");
                row = {"客户类型", grade >= 1 && grade <= 4 ? std::string(1, char('A' + grade - 1)) + "类" : ""};
                break;
            }
            case 3: row = {"兴趣爱好", customers::text(objectDict, "hobby")}; break;
            default: row = {"年收入", valueAt(yearIncome, intValue(objectDict, "income_id"))}; break;
        }
    }
    // These rows share one identifier, so a reused cell may carry another row's content. Fonts and
    // frames are the same for all and are set once; label, value and text colour must be set on
    // every pass.
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell("QHLabelValueCell"));
    if (!cell) {
        cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "QHLabelValueCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->txtLabel->setFrame({20, 0, 80, kRowHeight});
        cell->txtLabel->setFont(UIFont::regular(15));
        cell->txtLabel->setTextColor(UIColor::colorWithRedi(40, 40, 40));
        cell->valueLabel->setFrame({100, 0, width - 140, kRowHeight});
        cell->valueLabel->setFont(UIFont::regular(15));
        cell->arrowImg->setImage(render::Image::named("common_down_arrow"));
        cell->arrowImg->setFrame({width - 30, (kRowHeight - 15) / 2, 15, 15});
        cell->arrowImg->setHidden(false);
        cell->line->setFrame({0, kRowHeight - 0.5, width, 0.5});
        cell->line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
    }
    cell->txtLabel->setText(row.label);
    // An empty value shows the row's own label as its placeholder.
    cell->valueLabel->setText(row.value.empty() ? row.label : row.value);
    // The colour follows the same test as the text, so a placeholder is grey and doesn't look like
    // a chosen value.
    cell->valueLabel->setTextColor(row.value.empty() ? UIColor::colorWithRedi(199, 199, 205) : UIColor::black95());
    return cell;
}

ui::TableViewCellPtr QHAddCustomerInfoViewController::photoCell(ui::TableView& tableView) {
    auto cell = tableView.dequeueReusableCell("photo");
    std::shared_ptr<ui::Button> button;
    if (cell) {
        button = std::dynamic_pointer_cast<ui::Button>(cell->contentView()->viewWithTag(1));
    } else {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "photo");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(ui::Color::white());
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 80, kPhotoRowHeight});
        label->setTextAlignment(ui::TextAlignment::Right);
        label->setFont(UIFont::regular(15));
        label->setTextColor(UIColor::colorWithRedi(40, 40, 40));
        label->setText("添加照片");
        cell->contentView()->addSubview(label);
        button = std::make_shared<ui::Button>(ui::Rect{100, 15, 60, 60});
        button->setTag(1);
        // Half of the button's 60-point side, which together with the clipping makes the photo
        // round.
        button->setCornerRadius(30);
        button->setClipsToBounds(true);
        std::weak_ptr<QHAddCustomerInfoViewController> weak = self();
        button->addTarget([weak](ui::Control&) { if (auto form = weak.lock()) form->addPicBtnClick(); }, ui::TouchUpInside);
        cell->contentView()->addSubview(button);
    }
    const auto placeholder = render::Image::named("common_default_person");
    const std::string url = customers::firstPhotoUrl(objectDict);
    // The image is set on every pass, also for a reused cell, so a photo uploaded by imagePickDone
    // appears after its table reload.
    if (url.empty()) button->setBackgroundImage(placeholder);
    else button->setBackgroundImageWithURL(url, placeholder);
    return cell;
}
