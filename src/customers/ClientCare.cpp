/*
 * Runs the customer-care screens: a list of contacts, a form that adds one and a detail page that
 * edits one. The list opens the detail page with a reshaped copy of a row, or the form, blank or
 * prefilled from the device's address book. Both send their whole record through add_address_book,
 * told apart by the "action" key, and report through a weak delegate: an add reloads the list, an
 * edit patches the matching row. Photos are matched by phone number, decoded off the main thread
 * and then put into cells already on screen.
 */
#include "customers/ClientCare.h"

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/RecordForm.h"
#include "foundation/AppDelegateBase.h"
#include "foundation/Contacts.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHAvatarCell.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextFiledCell.h"
#include "platform/core/AppHome.h"
#include "platform/core/Dispatch.h"
#include "platform/core/RunLoop.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/services/AddressBook.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "foundation/QHHelper.h"

namespace {
// The keys of the record handed to the detail page, in that page's naming. detailRecord walks this
// list, so a field left out here does not reach the page even when the server's row has it.
const char* const kFields[] = {"id", "u_id", "clientName", "sex", "phone", "birthday", "timing", "is_del", "is_push"};

ui::Color grey(int value) { return UIColor::colorWithRedi(value, value, value); }

// The blue full-width button in the table's 60-point footer.
std::shared_ptr<ui::Button> addFooterButton(ui::TableView& table, const char* title) {
    // The width is read once, when the footer is built. On a screen 320 points wide the button is
    // 300 wide with 10 left at either side, and its offset of 20 plus its height of 40 ends at the
    // footer's bottom edge.
    const double width = ui::Screen::size().width;
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, width, 60});
    auto button = std::make_shared<ui::Button>(ui::Rect{10, 20, width - 20, 40});
    button->setTitle(title);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(UIColor::brandBlue());
    button->setCornerRadius(4);
    footer->addSubview(button);
    table.setTableFooterView(footer);
    return button;
}

}  // namespace

// --- The form

std::shared_ptr<QHAddClientViewController> QHAddClientViewController::self() {
    // shared_from_this needs a shared_ptr to own the object already, so this cannot be called from
    // a constructor; on an object nobody owns it throws std::bad_weak_ptr.
    return std::static_pointer_cast<QHAddClientViewController>(shared_from_this());
}

// Fills the request before building the table, because cellForRow takes its texts from dictionary.
// The name and phone members are copied once, here, so a caller has to set them before the view
// loads, as addByHand does.
void QHAddClientViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加客户");
    const auto screen = ui::Screen::size();
    const std::string today = getDateString(core::now());
    dictionary = mustParameters();
    dictionary["action"] = "add";
    dictionary["name"] = notEmpty(name) ? name : "";
    // The defaults go out as they stand when the user leaves them alone, since saveBtnClick checks
    // just the name and the phone: an untouched form saves "男" with today as both the birthday and
    // the visit date.
    dictionary["sex"] = "男";
    dictionary["phone"] = notEmpty(phone) ? phone : "";
    dictionary["birthday"] = today;
    dictionary["timing"] = today;

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 50}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setBackgroundColor(ui::Color::clear());
    // The view holds the table, the table its footer button and the button this closure. A strong
    // pointer to the form in the closure would close that ring and keep the form alive after it
    // leaves the screen.
    std::weak_ptr<QHAddClientViewController> weak = self();
    addFooterButton(*table, "保存")->addTarget([weak](ui::Control&) {
        if (auto form = weak.lock()) form->saveBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(table);

    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self()));

    // Copies typing into dictionary as it happens, so saveBtnClick need not ask the fields. The
    // sender is compared with the fields this form made, so a text field of another screen changes
    // nothing; the tag then tells which of the two keys to write.
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            auto form = weak.lock();
            if (!form) return;
            for (const auto& weakField : form->fields_) {
                auto field = weakField.lock();
                if (!field || !ui::isNotificationFrom(note.object, field.get())) continue;
                form->dictionary[field->tag() == kNameTag ? "name" : "phone"] = field->text();
                return;
            }
        }));
}

ui::TableViewCellPtr QHAddClientViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    const int64_t row = indexPath.row;
    if (row == 0 || row == 2) {
        // One string serves as both the reuse identifier and the key into dictionary, so it has to
        // match the request's key. Separate identifiers also keep a name cell from coming back as
        // the phone row, whose tag and placeholder are set only on creation.
        const std::string identifier = row == 0 ? "name" : "phone";
        auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(tableView.dequeueReusableCell(identifier));
        if (!cell) {
            cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, identifier);
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            cell->txtLabel->setText(row == 0 ? "姓名" : "手机号");
            cell->editField->setFrame({100, 0, width - 120, 50});
            cell->editField->setTextAlignment(ui::TextAlignment::Right);
            cell->editField->setPlaceholder(row == 0 ? "输入客户姓名" : "输入客户手机号");
            cell->editField->setTag(row == 0 ? kNameTag : kPhoneTag);
            cell->editField->returnKeyType = ui::ReturnKeyType::Done;
            cell->editField->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
            if (cell->unitLabel) cell->unitLabel->setHidden(true);
            fields_.push_back(cell->editField);
        }
        // A field being typed in keeps its own text, so a reload in the middle of editing does not
        // replace it; an idle field is refreshed from dictionary.
        if (!cell->editField->isEditing()) cell->editField->setText(customers::text(dictionary, identifier));
        return cell;
    }
    if (row == 1) {
        // Built afresh on every call instead of dequeued, so the dots can be set once at creation
        // and a change of sex needs no more than a reload of this row.
        auto cell = std::make_shared<ui::TableViewCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, 80, 45});
        label->setFont(UIFont::regular(15));
        label->setTextColor(grey(40));
        label->setText("性别");
        cell->contentView()->addSubview(label);
        const bool male = customers::text(dictionary, "sex") == "男";
        std::weak_ptr<QHAddClientViewController> weak = self();
        for (int i = 0; i < 2; ++i) {
            // On a screen 375 points wide the two buttons start at 215 and 305, and the second
            // ends at 365.
            auto button = std::make_shared<ui::Button>(ui::Rect{width - 160 + 90.0 * i, 0, 60, 45});
            button->setTag(i == 0 ? kMaleTag : kFemaleTag);
            button->setImage(render::Image::named("common_circle"));
            button->setTitle(i == 0 ? "  男" : "  女");
            button->setTitleColor(grey(40));
            button->titleLabel()->setFont(UIFont::regular(15));
            auto dot = std::make_shared<ui::ImageView>(render::Image::named("common_bluePoint"));
            dot->setFrame({10, 15, 15, 15});
            // Hidden when the button and the stored sex disagree. With "女" stored, male is false:
            // button 0 compares true with false and hides its dot, button 1 compares false with
            // false and shows it. A stored value other than "男" counts as female here.
            dot->setHidden((i == 0) != male);
            // The dot lies on top of the button, so it must let touches through for a tap on it to
            // count as a tap on the button.
            dot->setUserInteractionEnabled(false);
            button->addSubview(dot);
            const int64_t tag = button->tag();
            button->addTarget([weak, tag](ui::Control&) { if (auto form = weak.lock()) form->sexBtnClick(tag); },
                              ui::TouchUpInside);
            cell->contentView()->addSubview(button);
        }
        auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, width, 0.5});
        line->setBackgroundColor(grey(229));
        cell->contentView()->addSubview(line);
        return cell;
    }
    // The two date rows end up here. Row 3 is the birthday and row 4 the visit date, and
    // dataPickerViewSelectDate relies on the same numbering.
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->txtLabel->setText(row == 3 ? "客户生日" : "拜访日期");
    cell->valueLabel->setText(customers::text(dictionary, row == 3 ? "birthday" : "timing"));
    return cell;
}

// Stores the choice and then rebuilds row 1 alone, which moves the dot and leaves the name and
// phone cells as they are.
void QHAddClientViewController::sexBtnClick(int64_t tag) {
    dictionary["sex"] = tag == kMaleTag ? "男" : "女";
    (void)table->reloadRows({ui::IndexPath{0, 1}}, ui::TableViewRowAnimation::None);
}

void QHAddClientViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.row != 3 && indexPath.row != 4) return;
    view()->endEditing(true);
    // Both date rows share one sheet, and the sheet reports nothing but a date. The tapped row is
    // remembered here, before the sheet slides in, so the answer can be stored under the right
    // key.
    editIndexRow = indexPath.row;
    dataView->slide(true);
}

void QHAddClientViewController::dataPickerViewSelectDate(const std::string& date) {
    dictionary[editIndexRow == 3 ? "birthday" : "timing"] = date;
    table->reloadData();
    dataView->slide(false);
}

void QHAddClientViewController::dataPickerViewcancelBtnClick() { dataView->slide(false); }

void QHAddClientViewController::textFieldDidBeginEditing(ui::TextField& field) {
    // Keeps the offset that liftRowOfField returns; textFieldShouldReturn scrolls the table back
    // to it when the keyboard's return key ends the editing.
    contentoffset = customers::liftRowOfField(*table, field);
}

bool QHAddClientViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    table->setContentOffset(contentoffset, true);
    return true;
}

void QHAddClientViewController::saveBtnClick() {
    // Further taps are ignored while a request is out, so one form cannot add the same customer
    // twice by a double tap. The flag is set after the checks below, which leaves the button
    // working when a blank name or phone is refused.
    if (saving_) return;
    view()->endEditing(true);
    if (!notEmpty(customers::text(dictionary, "name"))) {
        customers::showNotice("请输入客户姓名");
        return;
    }
    if (!notEmpty(customers::text(dictionary, "phone"))) {
        customers::showNotice("请输入客户手机号");
        return;
    }
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在添加", view());
    // The answer may come after the user has left the form. The callbacks then find the weak
    // pointer empty and do nothing, so the list is not told of the add.
    std::weak_ptr<QHAddClientViewController> weak = self();
    (void)HTTPManager::add_address_book(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(form->view());
            // The listener is told before the form is popped. The locked pointer above keeps the
            // form alive until this callback ends, even if the pop drops the last other owner.
            if (auto listener = form->delegate.lock()) listener->addClientItemSuccess();
            if (auto navigation = form->navigationController()) navigation->popViewController(true);
        },
        [weak](bool, const api::Message& message) {
            auto form = weak.lock();
            if (!form) return;
            // The form stays open with dictionary untouched, so the user can press save again
            // without retyping.
            form->saving_ = false;
            form->showHttpRequestFailMessage(message);
        });
}

// --- The detail page

std::shared_ptr<QHClientDetailViewController> QHClientDetailViewController::self() {
    return std::static_pointer_cast<QHClientDetailViewController>(shared_from_this());
}

void QHClientDetailViewController::setScreenValue(const std::string& key, const Json& value) {
    // Values for other keys, and a "dict" that is not an object, are dropped silently. The record
    // has to arrive before the view loads, because viewDidLoad copies it into the request.
    if (key == "dict" && value.is_object()) dict = value;
}

void QHClientDetailViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("客户详情");
    const auto screen = ui::Screen::size();
    // dict stays the record as it was opened, while dictionary is the request that edits write to
    // and rows show. Only the six keys below are copied over, so others in dict, such as "u_id" or
    // "is_push", are not taken from it.
    dictionary = mustParameters();
    dictionary["action"] = "edit";
    for (const char* key : {"id", "clientName", "sex", "phone", "birthday", "timing"})
        dictionary[key] = customers::text(dict, key);
    // The state to go back to if the first edit fails; it has to be taken after the fields are
    // filled in and before the user can change one.
    saved_ = dictionary;

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    std::weak_ptr<QHClientDetailViewController> weak = self();
    addFooterButton(*table, "发送贺卡")->addTarget([weak](ui::Control&) {
        if (auto page = weak.lock()) page->sendBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(table);

    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self()));
}

ui::ImagePtr QHClientDetailViewController::contactPicture(const std::string& phone) {
    // The lookup starts once per number, not once per cell: reloadData rebuilds the avatar cell
    // after each edit, and with the same number this branch is skipped and the stored picture is
    // returned. A new number drops the old picture and cancels its decode first.
    if (phone != picturePhone_) {
        picturePhone_ = phone;
        picture_ = nullptr;
        pictureDecode_.cancel();
        if (isCanVisitAddressBook()) {
            // The book and the contact's photo, outside bytes of any size, are read and decoded
            // off the main thread; the photos are kept as files, never all held at once. As
            // getPersonItemByPhone matches: the number without its "-", the last contact with a
            // photo.
            std::weak_ptr<QHClientDetailViewController> weak = self();
            // For the pixels the avatar cell's button shows.
            const double side = QHAvatarCell::kAvatarSide * ui::Screen::scale();
            // Whether the book was cut at what one book may hold: said once a screen.
            auto cut = std::make_shared<std::atomic<bool>>(false);
            pictureDecode_ = net::ImageLoader::shared().decode(
                [phone, file = services::AddressBook::path(), caches = core::AppHome::caches(), side, cut]() -> net::Decoded {
                    // This runs on a worker, so it uses copies captured beforehand and does not
                    // touch the screen. The loop has no early exit because a later match must be
                    // able to replace an earlier one.
                    std::string photo;
                    bool cutHere = false;
                    const auto contacts = contactsWithPhotoFiles(file, caches, &cutHere);
                    // The decode's result has room for a picture alone, so the flag travels beside
                    // it in this shared atomic, written here and read by the callback. It is
                    // stored before the photo is looked for, so the notice appears even when no
                    // photo is found.
                    cut->store(cutHere);
                    for (const auto& contact : contacts) {
                        const bool holds = std::any_of(contact.phones.begin(), contact.phones.end(), [&](std::string number) {
                            std::erase(number, '-');
                            return number == phone;
                        });
                        if (holds && !contact.photo.empty()) photo = contact.photo;
                    }
                    return photo.empty() ? nullptr : render::Image::fromFile(photo, {side, side});
                },
                [weak, cut](const net::Decoded& decoded) {
                    auto screen = weak.lock();
                    if (screen && cut->load() && !screen->cutSaid_) {
                        screen->cutSaid_ = true;
                        HdMsgBox::sharedInstance()->showHUDTextOnly(services::AddressBook::kCutWord, 3.0, screen->view());
                    }
                    if (!screen || !decoded) return;
                    // The picture is stored as well as set on the cell, so that a cell built later
                    // gets it straight from this method. If the avatar row has no cell at this
                    // moment, storing it is all that happens.
                    screen->picture_ = std::static_pointer_cast<const render::Image>(decoded);
                    auto cell = std::dynamic_pointer_cast<QHAvatarCell>(screen->table->cellForRow({0, 0}));
                    if (cell && cell->avatarBtn) cell->avatarBtn->setBackgroundImage(screen->picture_);
                });
        }
    }
    // The caller gets an answer at once: the default picture while the decode runs, when access to
    // the address book is refused, or when no photo was found.
    return picture_ ? picture_ : render::Image::named("common_default_person");
}

double QHClientDetailViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == 0 ? QHAvatarCell::cellForHeight() : QHLabelValueCell::cellForHeight();
}

ui::TableViewCellPtr QHClientDetailViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::make_shared<QHAvatarCell>();
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        if (cell->avatarBtn) cell->avatarBtn->setBackgroundImage(contactPicture(customers::text(dict, "phone")));
        return cell;
    }
    static const std::pair<const char*, const char*> rows[] = {
        {"姓名", "clientName"}, {"性别", "sex"}, {"手机号码", "phone"}, {"出生日期", "birthday"}, {"拜访日期", "timing"}};
    // The row number indexes the table directly, with no range check, so the section must have at
    // most five rows. The order is shared with didSelectRow, where row 1 is the sex and row 3 the
    // birthday; moving an entry means changing both.
    const auto& [label, key] = rows[size_t(indexPath.row)];
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->txtLabel->setText(label);
    cell->valueLabel->setText(customers::text(dictionary, key));
    return cell;
}

void QHClientDetailViewController::askText(const std::string& title, const std::string& placeholder,
                                           const std::string& key, const std::string& blankMessage) {
    // No delegate is passed because the answer is handled by onClick below. The key and the
    // message are captured by value, since the alert is answered after this method has returned.
    auto shown = std::make_shared<ui::AlertView>(title, "", std::weak_ptr<ui::AlertViewDelegate>(), std::string("取消"),
                                                 std::vector<std::string>{"确定"});
    shown->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    if (auto field = shown->textFieldAtIndex(0)) field->setPlaceholder(placeholder);
    std::weak_ptr<QHClientDetailViewController> weak = self();
    shown->onClick = [weak, key, blankMessage](ui::AlertView& alertView, int64_t index) {
        auto page = weak.lock();
        if (!page || index == alertView.cancelButtonIndex()) return;
        auto field = alertView.textFieldAtIndex(0);
        const std::string text = field ? field->text() : "";
        // A blank entry shows the notice and returns before change, so neither dictionary nor the
        // server sees an empty name or phone.
        if (!notEmpty(text)) {
            customers::showNotice(blankMessage);
            return;
        }
        page->change(key, text);
    };
    shown->show();
}

void QHClientDetailViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (indexPath.section != 1) return;
    switch (indexPath.row) {
        case 0: askText("修改客户姓名", "输入客户姓名", "clientName", "客户姓名不能为空"); break;
        case 1: {
            auto sheet = std::make_shared<ui::ActionSheet>(std::string("请选择"), std::weak_ptr<ui::ActionSheetDelegate>(),
                                                           std::string("取消"), std::nullopt, std::vector<std::string>{"男", "女"});
            std::weak_ptr<QHClientDetailViewController> weak = self();
            sheet->onClick = [weak](ui::ActionSheet& shown, int64_t index) {
                auto page = weak.lock();
                if (!page || index == shown.cancelButtonIndex()) return;
                // The button's title is itself the stored value, so the sheet's titles must stay
                // the "男" and "女" that the add form writes.
                page->change("sex", shown.buttonTitleAtIndex(index));
            };
            sheet->showInView(view());
            break;
        }
        case 2: askText("修改手机号码", "输入手机号码", "phone", "手机号码不能为空"); break;
        default:
            // Rows 3 and 4, the two dates, share the sheet; the row is kept so that
            // dataPickerViewSelectDate knows which one the date is for.
            editIndexRow = indexPath.row;
            dataView->slide(true);
            break;
    }
}

void QHClientDetailViewController::dataPickerViewSelectDate(const std::string& date) {
    dataView->slide(false);
    change(editIndexRow == 3 ? "birthday" : "timing", date);
}

void QHClientDetailViewController::dataPickerViewcancelBtnClick() { dataView->slide(false); }

void QHClientDetailViewController::change(const std::string& key, const std::string& value) {
    // The new value is shown before the server has agreed to it. Should the request fail,
    // editDataAction puts the last accepted values back.
    dictionary[key] = value;
    table->reloadData();
    editDataAction();
}

// Changes go out one at a time; a change made meanwhile follows with the whole contact as it
// then stands, so the server ends with the latest values.
void QHClientDetailViewController::editDataAction() {
    // One flag is enough however many edits arrive, because the follow-up sends the whole of
    // dictionary. If the name and then the sex change while a request is out, a single further
    // request carries both.
    if (saving_) {
        pending_ = true;
        return;
    }
    // This page keeps the name under "clientName" while the add form sends "name", so the request
    // carries it under both keys. The copy is renewed for each request so that the two cannot
    // drift apart.
    dictionary["name"] = dictionary["clientName"];
    // A snapshot, because dictionary may change again before the answer comes. The success
    // callback needs the values that were really sent, both for saved_ and for the list.
    const Json sent = dictionary;
    saving_ = true;
    std::weak_ptr<QHClientDetailViewController> weak = self();
    (void)HTTPManager::add_address_book(
        sent,
        [weak, sent](bool, const api::Message&, const Json&) {
            auto page = weak.lock();
            if (!page) return;
            page->saving_ = false;
            page->saved_ = sent;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(page->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly("修改成功", 1.0, page->view());
            if (auto listener = page->delegate.lock()) listener->editClientItemSuccess(sent);
            // This runs after saving_ was cleared; otherwise the nested call would just mark
            // itself pending again and nothing would go out.
            if (page->pending_) {
                page->pending_ = false;
                page->editDataAction();
            }
        },
        [weak](bool, const api::Message& message) {
            auto page = weak.lock();
            if (!page) return;
            page->saving_ = false;
            // A waiting edit is given up along with the failed one, since the line below discards
            // its value too. If a new name fails while a new sex waits, both rows return to the
            // last accepted values.
            page->pending_ = false;
            // The page shows what the server holds.
            page->dictionary = page->saved_;
            page->table->reloadData();
            page->showHttpRequestFailMessage(message);
        });
}

void QHClientDetailViewController::sendBtnClick() {
    // Passes dictionary rather than dict, so the card list gets the values now on the page,
    // including an edit whose answer has not come yet.
    QHHelper::pushScreenNamed("QHGreetCardListViewController", navigationController(), {{"clientDict", dictionary}});
}

// --- The list

QHClientCareCell::QHClientCareCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "QHClientCareCell") {
    const double width = ui::Screen::size().width;
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{10, 5, kAvatarSide, kAvatarSide});
    avatarImg->setCornerRadius(25);
    avatarImg->setClipsToBounds(true);
    contentView()->addSubview(avatarImg);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{70, 5, width - 70, 30});
    nameLabel->setFont(UIFont::regular(15));
    contentView()->addSubview(nameLabel);
    birthLabel = std::make_shared<ui::Label>(ui::Rect{70, 35, width - 70, 20});
    birthLabel->setFont(UIFont::regular(12));
    birthLabel->setTextColor(grey(153));
    contentView()->addSubview(birthLabel);
}

// Reads dict, so the caller must set it first. A null picture means that none is ready or none
// exists, and shows the default one; this also wipes the previous contact's photo from a reused
// cell.
void QHClientCareCell::updateData(ui::ImagePtr picture) {
    avatarImg->setImage(picture ? std::move(picture) : render::Image::named("common_default_person"));
    nameLabel->setText(customers::text(dict, "name"));
    birthLabel->setText("生日  " + customers::text(dict, "birthday"));
}

std::shared_ptr<QHClientCareViewController> QHClientCareViewController::self() {
    return std::static_pointer_cast<QHClientCareViewController>(shared_from_this());
}

std::string QHClientCareViewController::pickedPhone(const std::string& number) {
    std::string phone;
    for (char c : number)
        if (c != '-') phone += c;
    return phone;
}

Json QHClientCareViewController::detailRecord(const Json& row) {
    Json record = Json::object();
    for (const char* key : kFields) {
        // The list's rows call the name "name" and the detail page calls it "clientName". A row
        // with "name" set to "A" becomes a record with "clientName" set to "A" and no "name" key;
        // the other fields keep their keys.
        const std::string source = std::string(key) == "clientName" ? "name" : key;
        record[key] = customers::text(row, source);
    }
    return record;
}

void QHClientCareViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("客户关怀");
    setNavigationBarRightButtonTitle("添加");
    const auto screen = ui::Screen::size();
    Options options;
    options.refreshHeader = false;
    options.loadMoreFooter = false;
    options.emptyRow = false;
    options.deletingHUD = false;
    options.estimatedRowHeight = 60;
    // Creates the table, so it has to come before the separator style is set and before the first
    // load, whose results are shown in it.
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::SingleLine);
    beginFirstLoad();
}

void QHClientCareViewController::itemsDidChange() {
    // A row taken out waits for the server: the empty view comes once it confirmed the last one.
    const bool any = !items().empty() || isDeleting();
    table->setHidden(!any);
    loadNoDataViewWithMessageType(4, !any);
}

// The page number is ignored and the request asks for the list without one, in keeping with the
// load-more footer being switched off in viewDidLoad.
void QHClientCareViewController::requestPage(int64_t) {
    // The address book is read once a load, not once a row: a large one takes a while to parse.
    readContactPhotos();
    Json parameters = mustParameters();
    parameters["action"] = "list";
    // Every failure shows its message.
    track(HTTPManager::address_book(parameters, pageArrivedBlock(),
                                    guarded([this, load = list().generation()](bool, const api::Message& message) {
                                        pageFailed(load, true, message);
                                    })));
}

ui::TableViewCellPtr QHClientCareViewController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHClientCareCell>(tableView.dequeueReusableCell("QHClientCareCell"));
    if (!cell) cell = std::make_shared<QHClientCareCell>();
    // The record goes in before updateData, which reads the name and birthday from it. The picture
    // may be null at first; pictureOf's callback then finds this cell by the phone in dict.
    cell->dict = record;
    cell->updateData(pictureOf(customers::text(record, "phone")));
    return cell;
}

void QHClientCareViewController::readContactPhotos() {
    // Every read takes the next number, also when access is refused, so an earlier read still on
    // its worker counts as outdated. The refused case goes through contactPhotosRead as well, with
    // an empty map, which clears photos shown before.
    const uint64_t read = ++photoReads_;
    if (!isCanVisitAddressBook()) {
        contactPhotosRead(read, {}, false);
        return;
    }
    // A large book takes seconds to read and parse: on a worker, as its photos are decoded. The
    // rows show the photos of the last book read until this one lands. The photos are kept as
    // files, and only those of the rows shown are decoded: the list holds their paths alone.
    std::weak_ptr<QHClientCareViewController> weak = self();
    dispatch::global([weak, read, file = services::AddressBook::path(), caches = core::AppHome::caches()] {
        // As getPersonItemByPhone matches: the number without its "-", the last contact with a photo.
        auto photos = std::make_shared<ContactPhotos>();
        bool cut = false;
        for (auto& contact : contactsWithPhotoFiles(file, caches, &cut)) {
            if (contact.photo.empty()) continue;
            for (std::string number : contact.phones) {
                std::erase(number, '-');
                (*photos)[number] = contact.photo;
            }
        }
        // The members belong to the main thread, so the finished map is handed over there. The
        // shared_ptr lets the closure carry it without copying it, and the worker no longer uses
        // it once it is handed over.
        dispatch::main([weak, read, photos, cut] {
            if (auto screen = weak.lock()) screen->contactPhotosRead(read, std::move(*photos), cut);
        });
    });
}

void QHClientCareViewController::contactPhotosRead(uint64_t read, ContactPhotos photos, bool cut) {
    // A book read for an earlier load changes nothing once a later one was asked.
    if (read != photoReads_) return;
    // Once a screen: the book is read again at every page. The word outlives the page's answer.
    if (cut && !cutSaid_) {
        cutSaid_ = true;
        if (auto word = HdMsgBox::sharedInstance()->showHUDTextOnly(services::AddressBook::kCutWord, 3.0, view()))
            word->outlivesClearing = true;
    }
    // The new paths replace the old ones and both caches are emptied with them; a picture left in
    // pictures_ would be returned by pictureOf before the new path was looked at.
    contactPhotos_ = std::move(photos);
    pictures_.clear();
    decodes_.clear();
    ++photoBooksRead_;
    // Rows on screen are refreshed here by hand, which also starts their decodes. Rows further
    // down ask for their picture in recordCell when they scroll in.
    for (const auto& shown : table->visibleCells())
        if (auto cell = std::dynamic_pointer_cast<QHClientCareCell>(shown))
            cell->updateData(pictureOf(customers::text(cell->dict, "phone")));
}

ui::ImagePtr QHClientCareViewController::pictureOf(const std::string& phone) {
    // A hit may hold null, meaning that this photo was tried and gave no picture.
    if (auto made = pictures_.find(phone); made != pictures_.end()) return made->second;
    auto found = contactPhotos_.find(phone);
    // Null makes the cell show the default picture, either because the number has no photo or
    // because its decode was already started. The entry in decodes_ keeps a second row with the
    // same phone, or a row scrolled back in, from starting another.
    if (found == contactPhotos_.end() || decodes_.contains(phone)) return nullptr;
    // A contact's photo is outside bytes of any size: it is decoded off the main thread.
    std::weak_ptr<QHClientCareViewController> weak = self();
    // For the pixels a care cell's avatar shows.
    const double side = QHClientCareCell::kAvatarSide * ui::Screen::scale();
    decodes_[phone] = net::ImageLoader::shared().decode(
        [file = found->second, side]() -> net::Decoded { return render::Image::fromFile(file, {side, side}); },
        [weak, phone](const net::Decoded& decoded) {
            auto screen = weak.lock();
            if (!screen) return;
            auto picture = std::static_pointer_cast<const render::Image>(decoded);
            // A null result is stored too, so a photo that cannot be decoded is not tried again
            // until the next book is read and the cache emptied.
            screen->pictures_[phone] = picture;
            for (const auto& shown : screen->table->visibleCells()) {
                auto cell = std::dynamic_pointer_cast<QHClientCareCell>(shown);
                // Cells are reused while a decode runs, so the target is found by the phone it
                // shows now and not by a cell remembered from the start. Two contacts with the
                // same number both get the picture.
                if (cell && customers::text(cell->dict, "phone") == phone) cell->updateData(picture);
            }
        });
    return nullptr;
}

namespace {

// The contact's delete names it by its id as a number (601 for "0601"), as its server reads it;
// an id that is no whole number goes as the server wrote it, never read as another record's.
Json idAsNumber(const Json& id) {
    const std::string text = json_convert::toText(id).value_or("");
    // Eighteen digits is the limit because any such number fits in 64 bits, while some of nineteen
    // do not and would make stoll throw. An empty id, or one with a sign or a letter, fails the
    // test and is returned unchanged.
    const bool whole = !text.empty() && text.size() <= 18 &&
                       std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    return whole ? Json(std::stoll(text)) : id;
}

}  // namespace

void QHClientCareViewController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle,
                                                    const ui::IndexPath& indexPath) {
    std::weak_ptr<QHClientCareViewController> weak = self();
    (void)deleteItem(itemAt(indexPath.row), DeleteOrder::BeforeAnswer, [this, weak](const Json& record, DeleteReply reply) {
        Json parameters = mustParameters();
        parameters["action"] = "del";
        parameters["id"] = idAsNumber(recordIdentity(record));
        (void)HTTPManager::del_address_book(
            parameters, [reply](bool accepted) { reply(accepted); },
            [weak, reply](bool, const api::Message& message) {
                // The reply is given before the page is looked up, so the pending delete gets its
                // answer even when the page has gone; the message alone needs the page.
                reply(false);
                if (auto page = weak.lock()) page->showHttpRequestFailMessage(message);
            });
    });
}

void QHClientCareViewController::didSelectRecord(const Json& record) {
    auto detail = std::make_shared<QHClientDetailViewController>();
    // Set before the page is pushed, so that a successful edit comes back to
    // editClientItemSuccess.
    detail->delegate = std::static_pointer_cast<QHClientDetailViewControllerDelegate>(self());
    detail->dict = detailRecord(record);
    customers::pushScreen(detail, navigationController());
}

void QHClientCareViewController::navigationBarRightButtonPressed(ui::Control*) {
    auto sheet = std::make_shared<ui::ActionSheet>(std::string("请选择"), std::weak_ptr<ui::ActionSheetDelegate>(),
                                                   std::string("取消"), std::nullopt,
                                                   std::vector<std::string>{"从通讯录添加", "手动添加"});
    std::weak_ptr<QHClientCareViewController> weak = self();
    sheet->onClick = [weak](ui::ActionSheet& shown, int64_t index) {
        auto page = weak.lock();
        if (!page || index == shown.cancelButtonIndex()) return;
        // The choice is told by the button's title, not its index, so renaming that button means
        // changing this text too. Whatever else is not cancel leads to the address book.
        if (shown.buttonTitleAtIndex(index) == "手动添加") page->addByHand();
        else page->addFromContacts();
    };
    sheet->showInView(view());
}

void QHClientCareViewController::addFromContacts() {
    // The platform answers the permission question at once.
    if (!isCanVisitAddressBook()) {
        customers::showNotice("请在设置-隐私-通讯录中允许APP访问通讯录");
        return;
    }
    auto picker = std::make_shared<services::PeoplePickerController>();
    picker->peoplePickerDelegate = std::static_pointer_cast<services::PeoplePickerDelegate>(self());
    presentViewController(picker, true);
}

void QHClientCareViewController::addByHand(const std::string& name, const std::string& phone) {
    auto form = std::make_shared<QHAddClientViewController>();
    // Both texts may be empty, and the form then starts blank. They are set before the push
    // because the form reads them when its view loads.
    form->name = name;
    form->phone = phone;
    form->delegate = std::static_pointer_cast<QHAddClientViewControllerDelegate>(self());
    customers::pushScreen(form, navigationController());
}

void QHClientCareViewController::peoplePickerDidSelectPerson(services::PeoplePickerController& picker,
                                                             const services::Contact& person, size_t phone) {
    const std::string name = services::contactName(person);
    // The index may lie past the end, as for a person without a number; the form then opens with
    // the name alone. Otherwise the hyphens are taken out, so "12-34" becomes "1234", while spaces
    // and a leading "+" stay.
    const std::string number = phone < person.phones.size() ? pickedPhone(person.phones[phone]) : "";
    std::weak_ptr<QHClientCareViewController> weak = self();
    // The form is pushed from the dismissal's completion, so the picker is gone before the next
    // screen appears. Name and number are copied into the closure because the person reference
    // belongs to the caller.
    picker.dismissViewController(true, [weak, name, number] {
        if (auto page = weak.lock()) page->addByHand(name, number);
    });
}

void QHClientCareViewController::peoplePickerDidCancel(services::PeoplePickerController& picker) {
    picker.dismissViewController(true);
}

// The add's callback passes no record along, so the new customer appears by loading the list
// again.
void QHClientCareViewController::addClientItemSuccess() { loadNewTableData(); }

void QHClientCareViewController::editClientItemSuccess(const Json& contact) {
    const Json id = PagedList::identityKey(recordIdentity(contact));
    // Without an identity there is no telling which row was edited, so the list is left as it is.
    if (id.is_null()) return;
    for (size_t index = 0; index < items().size(); ++index) {
        if (PagedList::identityKey(recordIdentity(items()[index])) != id) continue;
        // Changes a copy of the row, so keys the detail page does not send back survive. The name
        // returns from "clientName" to the list's "name", the reverse of detailRecord.
        Json row = items()[index];
        row["name"] = customers::text(contact, "clientName");
        for (const char* key : {"sex", "phone", "birthday", "timing"}) row[key] = customers::text(contact, key);
        replaceItem(int64_t(index), std::move(row));
        // Stops at the first match: one edit replaces one row.
        break;
    }
}
