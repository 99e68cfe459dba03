#pragma once
// The system's contact picker: the address book's contacts, then the numbers of the one chosen;
// the number chosen goes to the delegate with its contact. The opener presents and dismisses it.
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/services/AddressBook.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace services {

class PeoplePickerController;

class PeoplePickerDelegate {
public:
    virtual ~PeoplePickerDelegate() = default;
    // The contact and the index of the number tapped among its phones.
    virtual void peoplePickerDidSelectPerson(PeoplePickerController& picker, const Contact& person, size_t phone) = 0;
    virtual void peoplePickerDidCancel(PeoplePickerController& picker) = 0;
};

class PeoplePickerController : public ui::ViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    const char* className() const override { return "ABPeoplePickerNavigationController"; }

    std::weak_ptr<PeoplePickerDelegate> peoplePickerDelegate;
    // The address book's contacts, without their photos: none until the book, read on a worker
    // once the view loads, has landed.
    const std::vector<Contact>& contacts() const { return contacts_; }
    bool contactsLanded() const { return contactsLanded_; }
    // The contact whose numbers are shown, or none while the contacts are.
    std::optional<size_t> openedContact() const { return opened_; }

    // What a tap does: a contact opens its numbers; a number answers the delegate; cancel.
    bool selectContact(size_t index);
    bool selectPhone(size_t index);
    void cancel();
    // Back from a contact's numbers to the contacts.
    void back();

    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    // A book cut at what one book may hold says so over the list.
    void contactsRead(std::vector<Contact> contacts, bool cut);

    std::vector<Contact> contacts_;
    bool contactsLanded_ = false;
    std::optional<size_t> opened_;
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Label> title_;
};

}  // namespace services
