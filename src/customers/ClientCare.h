#pragma once
// The client-care contact book: the list "客户关怀" (swipe to delete, add by hand or from the
// phone's contacts), the form "添加客户" and the detail page "客户详情" that saves each change.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/DataPickerView.h"
#include "foundation/PagedListScreen.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/CancelToken.h"
#include "platform/services/PeoplePicker.h"
#include "platform/ui/Image.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHAddClientViewControllerDelegate {
public:
    virtual ~QHAddClientViewControllerDelegate() = default;
    virtual void addClientItemSuccess() {}
};

class QHClientDetailViewControllerDelegate {
public:
    virtual ~QHClientDetailViewControllerDelegate() = default;
    virtual void editClientItemSuccess(const Json& contact) {}
};

// "添加客户": a new client-care contact.
class QHAddClientViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public DataPickerViewDelegate {
public:
    static constexpr int64_t kNameTag = 200;
    static constexpr int64_t kPhoneTag = 201;
    static constexpr int64_t kMaleTag = 100;
    static constexpr int64_t kFemaleTag = 101;
    const char* className() const override { return "QHAddClientViewController"; }

    std::string name;
    std::string phone;
    std::weak_ptr<QHAddClientViewControllerDelegate> delegate;
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;
    int64_t editIndexRow = 3;
    ui::Point contentoffset{};

    void sexBtnClick(int64_t tag);
    void saveBtnClick();
    bool isSaving() const { return saving_; }

    void viewDidLoad() override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 5; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 50; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

private:
    std::shared_ptr<QHAddClientViewController> self();
    std::vector<std::weak_ptr<ui::TextField>> fields_;
    std::vector<core::Observer> observers_;
    bool saving_ = false;
};

// "客户详情": one contact; every accepted change is saved at once, one request at a time.
class QHClientDetailViewController : public QHBaseViewController,
                                     public QHScreenValues,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public DataPickerViewDelegate {
public:
    const char* className() const override { return "QHClientDetailViewController"; }

    Json dict = Json::object();
    std::weak_ptr<QHClientDetailViewControllerDelegate> delegate;
    // The working copy, which is also the edit request.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;
    int64_t editIndexRow = 3;

    // Applies an accepted change and saves it.
    void change(const std::string& key, const std::string& value);
    void editDataAction();
    void sendBtnClick();
    bool isSaving() const { return saving_; }

    void viewDidLoad() override;
    // QHScreenValues: "dict".
    void setScreenValue(const std::string& key, const Json& value) override;
    int64_t numberOfSections(ui::TableView& tableView) override { return 2; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return section == 0 ? 1 : 5; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return section == 0 ? 0 : 10; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return section == 0 ? 10 : 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

private:
    std::shared_ptr<QHClientDetailViewController> self();
    void askText(const std::string& title, const std::string& placeholder, const std::string& key,
                 const std::string& blankMessage);
    // The contact as the server last confirmed it, and a change waiting for the one under way.
    Json saved_ = Json::object();
    bool saving_ = false;
    bool pending_ = false;
    // The picture of the address-book contact holding `phone`: the default person until it is
    // decoded off the main thread (or when there is none).
    ui::ImagePtr contactPicture(const std::string& phone);
    std::string picturePhone_;
    ui::ImagePtr picture_;
    net::CancelToken pictureDecode_;
    bool cutSaid_ = false;  // the word that the book was cut, once a screen
};

// "客户关怀": the client-care contacts.
class QHClientCareCell : public ui::TableViewCell {
public:
    QHClientCareCell();
    const char* className() const override { return "QHClientCareCell"; }
    static double cellForHeight() { return 60; }
    static constexpr double kAvatarSide = 50;  // the avatar's side, in points
    Json dict;
    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> birthLabel;
    // Shows `dict` with the contact's picture (none: the default person).
    void updateData(ui::ImagePtr picture);
};

class QHClientCareViewController : public PagedListScreen,
                                   public QHAddClientViewControllerDelegate,
                                   public QHClientDetailViewControllerDelegate,
                                   public services::PeoplePickerDelegate {
public:
    const char* className() const override { return "QHClientCareViewController"; }

    // A picked phone contact's number as the form gets it.
    static std::string pickedPhone(const std::string& number);
    // The detail page's record for a row.
    static Json detailRecord(const Json& row);

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void addFromContacts();
    void addByHand(const std::string& name = "", const std::string& phone = "");
    bool hasLoaded() const { return firstLoadAnswered(); }
    // How many reads of the address book's photos have landed.
    uint64_t photoBooksRead() const { return photoBooksRead_; }

    void viewDidLoad() override;
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style, const ui::IndexPath& indexPath) override;
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }
    // QHAddClientViewControllerDelegate
    void addClientItemSuccess() override;
    // QHClientDetailViewControllerDelegate
    void editClientItemSuccess(const Json& contact) override;
    // services::PeoplePickerDelegate
    void peoplePickerDidSelectPerson(services::PeoplePickerController& picker, const services::Contact& person,
                                     size_t phone) override;
    void peoplePickerDidCancel(services::PeoplePickerController& picker) override;

protected:
    // The whole list comes in one answer.
    void requestPage(int64_t page) override;
    void itemsDidChange() override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return 60; }
    void didSelectRecord(const Json& record) override;

private:
    std::shared_ptr<QHClientCareViewController> self();
    // The files of the address book's photos by number, read on a worker when a load is asked.
    using ContactPhotos = std::map<std::string, std::string>;
    void readContactPhotos();
    // `cut`: the book was cut at what one book may hold, which the screen says once.
    void contactPhotosRead(uint64_t read, ContactPhotos photos, bool cut);
    bool cutSaid_ = false;
    uint64_t photoReads_ = 0;
    uint64_t photoBooksRead_ = 0;
    // The picture of the contact holding `phone`, decoded once on a worker; null when none has
    // it, and until its decode lands, when the rows showing the number get it.
    ui::ImagePtr pictureOf(const std::string& phone);
    ContactPhotos contactPhotos_;
    std::map<std::string, ui::ImagePtr> pictures_;
    std::map<std::string, net::CancelToken> decodes_;
};
