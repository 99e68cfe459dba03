/*
 * Shows two lists in one table: the contacts, or the phones of the contact that opened_ points at.
 * Loading the view builds the screen and starts reading the book on a worker; the result comes
 * back to the main thread through contactsRead. Taps arrive in didSelectRow, which opens a contact
 * or reports a number to the delegate. Whatever changes opened_ or contacts_ must then reload the
 * table, as its rows are worked out from both.
 */
#include "platform/services/PeoplePicker.h"

#include "platform/core/Dispatch.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"

namespace services {

void PeoplePickerController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    const auto screen = ui::Screen::size();
    view()->setBackgroundColor(ui::Color::white());
    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 64});
    bar->setBackgroundColor(ui::Color::rgb(0xf7f7f7));
    view()->addSubview(bar);
    title_ = std::make_shared<ui::Label>(ui::Rect{80, 20, screen.width - 160, 44});
    title_->setTextAlignment(ui::TextAlignment::Center);
    title_->setText("通讯录");
    bar->addSubview(title_);
    auto cancelButton = std::make_shared<ui::Button>(ui::Rect{screen.width - 70, 20, 70, 44});
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(ui::Color::rgb(0x007aff));
    // Weak for the button handlers and the worker alike, so neither a button nor a slow read keeps
    // a dismissed picker alive. shared_from_this needs the picker to be held by a shared_ptr
    // already.
    std::weak_ptr<PeoplePickerController> weak = std::static_pointer_cast<PeoplePickerController>(shared_from_this());
    cancelButton->addTarget([weak](ui::Control&) { if (auto picker = weak.lock()) picker->cancel(); }, ui::TouchUpInside);
    bar->addSubview(cancelButton);
    auto backButton = std::make_shared<ui::Button>(ui::Rect{0, 20, 70, 44});
    backButton->setTitle("返回");
    backButton->setTitleColor(ui::Color::rgb(0x007aff));
    backButton->addTarget([weak](ui::Control&) { if (auto picker = weak.lock()) picker->back(); }, ui::TouchUpInside);
    bar->addSubview(backButton);

    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<PeoplePickerController>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table_);

    // A large book takes seconds to read and parse: on a worker, and its rows show when it lands.
    // The picker shows no photo: it neither decodes nor keeps any.
    if (!AddressBook::shared().isAccessGranted()) {
        // Without access there is nothing to wait for: the empty list counts as landed, so
        // contactsLanded() does not stay false.
        contactsLanded_ = true;
        return;
    }
    // The path is worked out here, before the worker starts, and carried along by value.
    dispatch::global([weak, file = AddressBook::path()] {
        bool cut = false;
        // Shared so that both closures refer to one vector and copying a closure does not copy the
        // contacts.
        auto read = std::make_shared<std::vector<Contact>>(AddressBook::contactsIn(file, nullptr, &cut));
        // The picker's members and views are touched only back on the main thread; if the picker
        // has gone by then, the contacts are dropped.
        dispatch::main([weak, read, cut] {
            if (auto picker = weak.lock()) picker->contactsRead(std::move(*read), cut);
        });
    });
}

void PeoplePickerController::contactsRead(std::vector<Contact> contacts, bool cut) {
    contacts_ = std::move(contacts);
    contactsLanded_ = true;
    if (table_) table_->reloadData();
    if (cut) ui::ProgressHUD::showNotice(view(), AddressBook::kCutWord, 3.0);
}

bool PeoplePickerController::selectContact(size_t index) {
    // Also turns away every index before the book lands, as contacts_ is still empty. So opened_
    // is unset when contactsRead replaces the list, and cannot point into an old one.
    if (index >= contacts_.size()) return false;
    // Set before the reload, because the row count and the cells depend on it.
    opened_ = index;
    if (title_) title_->setText(contactName(contacts_[index]));
    if (table_) table_->reloadData();
    return true;
}

bool PeoplePickerController::selectPhone(size_t index) {
    if (!opened_ || index >= contacts_[*opened_].phones.size()) return false;
    auto listener = peoplePickerDelegate.lock();
    if (listener) listener->peoplePickerDidSelectPerson(*this, contacts_[*opened_], index);
    // True means the number exists, whether or not a delegate was there to hear of it.
    return true;
}

void PeoplePickerController::cancel() {
    if (auto listener = peoplePickerDelegate.lock()) listener->peoplePickerDidCancel(*this);
}

void PeoplePickerController::back() {
    opened_.reset();
    if (title_) title_->setText("通讯录");
    if (table_) table_->reloadData();
}

int64_t PeoplePickerController::numberOfRows(ui::TableView&, int64_t) {
    // With 3 contacts the table has 3 rows; once one with 2 phones is opened it has 2, and after
    // back() 3 again.
    return int64_t(opened_ ? contacts_[*opened_].phones.size() : contacts_.size());
}

ui::TableViewCellPtr PeoplePickerController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    // Both lists can reuse the same cells, as the only thing that differs is the text, which is
    // set again each time.
    auto cell = tableView.dequeueReusableCell("Person");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "Person");
    const size_t row = size_t(indexPath.row);
    cell->textLabel()->setText(opened_ ? contacts_[*opened_].phones[row] : contactName(contacts_[row]));
    return cell;
}

void PeoplePickerController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // The same row number means a phone or a contact depending on opened_, so it is read at the
    // moment of the tap.
    if (opened_) selectPhone(size_t(indexPath.row));
    else selectContact(size_t(indexPath.row));
}

}  // namespace services
