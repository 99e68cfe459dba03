/*
 * Edits one policy as a JSON object, dictionary, which the rows are drawn from and typed text is
 * written back to. viewDidLoad seeds it, text arrives through a change notification, and the date
 * and photo rows hand over to the shared form this class extends. Whether dict is set decides
 * between adding and editing, so it has to be settled before the view loads. Saves and deletions
 * end in the same notification, told apart by its action value.
 */
#include "customers/QHAddPolicyViewController.h"

#include <nlohmann/json.hpp>

#include "customers/CustomerRecords.h"
#include "foundation/JsonData.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr double kRowHeight = 45;
const char* const kPolicySaved = "NSNotification_Policy_AddSuccess";
}  // namespace

QHAddPolicyViewController::QHAddPolicyViewController()
    : CustomerRecordForm({.addTitle = "新增保单", .editTitle = "编辑保单", .save = &HTTPManager::address_book_baodan}) {}

void QHAddPolicyViewController::viewDidLoad() {
    CustomerRecordForm::viewDidLoad();
    const auto screen = ui::Screen::size();
    // With dict set, the photos already stored join imageArray; otherwise the date is preset to
    // the current day, so its row shows a value instead of the prompt.
    if (dict) {
        for (const auto& entry : customers::photoEntries(dictionary)) imageArray.push_back(entry);
    } else {
        dictionary["can_time"] = getDateString(core::now());
    }
    // Annual payment is the only mode; the photo row stays unfolded.
    dictionary["type_id"] = 0;
    // Set on edits as well, like type_id, so a value that came with the record is overwritten.
    dictionary["isOff"] = false;

    if (dict) {
        auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 140});
        footer->setBackgroundColor(ui::Color::white());
        auto send = std::make_shared<ui::Button>(ui::Rect{60, 20, screen.width - 120, 40});
        send->setTitle("发送保单日提醒");
        send->setTitleColor(ui::Color::white());
        send->setBackgroundColor(UIColor::brandBlue());
        send->titleLabel()->setFont(UIFont::regular(18));
        send->setCornerRadius(8);
        send->addTarget(guarded([this](ui::Control&) { sendBtnClick(); }), ui::TouchUpInside);
        footer->addSubview(send);
        auto remove = std::make_shared<ui::Button>(ui::Rect{60, 80, screen.width - 120, 40});
        remove->setTitle("删除此保单");
        remove->setTitleColor(UIColor::brandBlue());
        remove->setBackgroundColor(ui::Color::white());
        remove->setBorderWidth(0.5);
        remove->setBorderColor(UIColor::brandBlue());
        remove->titleLabel()->setFont(UIFont::regular(18));
        remove->setCornerRadius(8);
        remove->addTarget(guarded([this](ui::Control&) { deleteBtnClick(); }), ui::TouchUpInside);
        footer->addSubview(remove);
        table->setTableFooterView(footer);
    }

    // The observation names no particular field, so textChanged has to find out for itself whose
    // text changed.
    observe(ui::kTextFieldTextDidChangeNotification, [this](const core::Notification& note) { textChanged(note.object); });
}

// Looks for the sender among the fields this form created and copies its text into dictionary,
// where cellForRow finds it again on a reload. Destroyed fields fail to lock and are skipped, and
// a sender that matches none changes nothing.
void QHAddPolicyViewController::textChanged(const Json& sender) {
    for (const auto& weakField : fields_) {
        auto field = weakField.lock();
        if (!field || !ui::isNotificationFrom(sender, field.get())) continue;
        if (field->tag() == kNameTag) dictionary["name"] = field->text();
        else if (field->tag() == kNumberTag) dictionary["num"] = field->text();
        return;
    }
}

// --- The table

int64_t QHAddPolicyViewController::numberOfRows(ui::TableView&, int64_t) { return hasPhotoRow() ? 6 : 5; }

// Rows 0 to 4 are name, number, date, payment and the photo heading. Row 5 holds the pictures and
// exists only while hasPhotoRow() is true.
double QHAddPolicyViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.row < 5 ? kRowHeight : photoRowHeight();
}

ui::TableViewCellPtr QHAddPolicyViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    const auto labelColour = UIColor::colorWithRedi(40, 40, 40);
    // Adds the row title and a half-point line at y 44.5, the bottom edge. Each call adds new
    // views, so it must run once per cell: a dequeued cell already has both.
    auto label = [&](ui::TableViewCell& cell, const char* text) {
        auto name = std::make_shared<ui::Label>(ui::Rect{0, 0, 80, kRowHeight});
        name->setTextAlignment(ui::TextAlignment::Right);
        name->setFont(UIFont::regular(15));
        name->setTextColor(labelColour);
        name->setText(text);
        cell.contentView()->addSubview(name);
        auto line = std::make_shared<ui::View>(ui::Rect{0, kRowHeight - 0.5, width, 0.5});
        line->setBackgroundColor(UIColor::colorWithRedi(229, 229, 229));
        cell.contentView()->addSubview(line);
    };
    // Name and number have separate reuse identifiers, so a dequeued cell holds the matching
    // field. The identifier is also the key of the value in dictionary.
    if (indexPath.row <= 1) {
        const bool isName = indexPath.row == 0;
        const std::string identifier = isName ? "name" : "num";
        auto cell = tableView.dequeueReusableCell(identifier);
        std::shared_ptr<ui::TextField> field;
        if (cell) {
            field = std::dynamic_pointer_cast<ui::TextField>(cell->contentView()->viewWithTag(isName ? kNameTag : kNumberTag));
        } else {
            cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            label(*cell, isName ? "保单名称" : "保单编号");
            field = std::make_shared<ui::TextField>(ui::Rect{100, 0, width - 120, kRowHeight});
            field->setTag(isName ? kNameTag : kNumberTag);
            field->setPlaceholder(isName ? "名称" : "单号");
            field->setFont(UIFont::regular(15));
            field->returnKeyType = ui::ReturnKeyType::Done;
            // shared_from_this() needs the screen to be owned by a shared_ptr. The inner cast goes
            // down to this class first, because the delegate interface is a separate base of it.
            field->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(
                std::static_pointer_cast<QHAddPolicyViewController>(shared_from_this()));
            cell->contentView()->addSubview(field);
            // Registered once, on creation; the field of a reused cell is already listed. Weak
            // pointers keep the list from prolonging a field's life.
            fields_.push_back(field);
        }
        // A reload in the middle of typing leaves the field alone, since setting its text could
        // disturb the caret or an unfinished input-method composition.
        if (field && !field->isEditing()) field->setText(customers::text(dictionary, identifier));
        return cell;
    }
    if (indexPath.row <= 4) {
        // Built anew each time and without an identifier, so calling label on it cannot stack a
        // second title.
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const char* titles[] = {"生效时间", "缴费方式", "保单照片"};
        label(*cell, titles[indexPath.row - 2]);
        auto value = std::make_shared<ui::Label>(ui::Rect{100, 0, width - 140, kRowHeight});
        value->setFont(UIFont::regular(15));
        value->setTextColor(UIColor::colorWithRedi(43, 43, 43));
        if (indexPath.row == 2) {
            const std::string date = customers::text(dictionary, "can_time");
            value->setText(notEmpty(date) ? date : "请选择时间");
            auto arrow = std::make_shared<ui::ImageView>(render::Image::named("common_down_arrow"));
            // (45 - 15) / 2 puts the arrow at y 15, centred in the row.
            arrow->setFrame({width - 30, (kRowHeight - 15) / 2, 15, 15});
            cell->contentView()->addSubview(arrow);
        } else if (indexPath.row == 3) {
            value->setText("年缴");
        } else {
            value->setFont(UIFont::iconFont(20));
            value->setTextColor(UIColor::brandBlue());
            value->setText(customers::glyph(0xE63C));
        }
        cell->contentView()->addSubview(value);
        return cell;
    }
    return photoCell(tableView);
}

void QHAddPolicyViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    view()->endEditing(true);
    if (indexPath.row == 2) {
        slideDateSheet(true);
        return;
    }
    // Any row but the date row closes the sheet, row 4 before it goes on to the photos.
    slideDateSheet(false);
    if (indexPath.row == 4) choosePhotos();
}

void QHAddPolicyViewController::textFieldDidBeginEditing(ui::TextField& field) {
    contentoffset = customers::liftRowOfField(*table, field);
}

bool QHAddPolicyViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    table->setContentOffset(contentoffset, true);
    return true;
}

// --- Save, delete, remind

std::optional<std::string> QHAddPolicyViewController::checkBeforeSave() {
    // The name alone is required; an empty number or date passes. A returned text is the reason to
    // refuse, and nullopt means there is none.
    if (!notEmpty(strValue(dictionary, "name"))) return "请输入保单名称";
    return std::nullopt;
}

void QHAddPolicyViewController::recordSaved(const Json& data) {
    // A reply that is not an object is replaced by an empty one, because adding a string key to a
    // JSON array or plain value would throw.
    Json saved = data.is_object() ? data : Json::object();
    saved["action"] = customers::text(dictionary, "action");
    auto& center = core::NotificationCenter::defaultCenter();
    center.post(kPolicySaved, saved);
    center.post("NSNotification_RemindCare_ShouldUpdate");
}

void QHAddPolicyViewController::deleteBtnClick() {
    if (!dict) return;
    auto shown = std::make_shared<ui::AlertView>("提示", "确定要删除此保单?", std::weak_ptr<ui::AlertViewDelegate>(),
                                                 std::string("取消"), std::vector<std::string>{"确定"});
    shown->onClick = guarded([this](ui::AlertView& alert, int64_t index) {
        if (index == alert.cancelButtonIndex()) return;
        // Starts from fresh parameters instead of dictionary, so unsaved edits in the form are not
        // sent with the deletion.
        Json parameters = mustParameters();
        parameters["action"] = "del";
        parameters["id"] = longValue(*dict, "id");
        // Like a save, one request at a time, but without the loading HUD.
        submit(
            &HTTPManager::address_book_baodan, parameters,
            [this](const Json&) {
                // The announcement copies dict, not the edited dictionary, and marks the copy so
                // that dict itself stays unchanged.
                Json removed = *dict;
                removed["action"] = "del";
                core::NotificationCenter::defaultCenter().post(kPolicySaved, removed);
            },
            false);
    });
    shown->show();
}

void QHAddPolicyViewController::sendBtnClick() {
    if (!dict) return;
    QHHelper::pushScreenNamed("QHSendRemindViewController", navigationController(), {{"id_", longValue(*dict, "id")}});
}
