#pragma once
// "添加客户资料": creates a customer record or edits one (name, up to four mobile numbers, sex,
// birthday, source, address, signed state, grade, interests, income, one photo) and sends the
// whole record in one request. Without `userDict` it adds; with it, it edits that record.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "customers/QHAlertTableView.h"
#include "customers/QHCustomerTagView.h"
#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "web/QHMapWebViewController.h"

class QHAddCustomerInfoViewController : public QHBaseViewController,
                                        public QHScreenValues,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate,
                                        public ui::TextFieldDelegate,
                                        public DataPickerViewDelegate,
                                        public QHAlertTableViewDelegate,
                                        public QHCustomerTagViewDelegate,
                                        public QHMapWebViewControllerDelegate {
public:
    static constexpr const char* kPhoneKeys[4] = {"phone", "phone1", "phone2", "phone3"};
    const char* className() const override { return "QHAddCustomerInfoViewController"; }

    // The record to edit; none adds a customer.
    std::optional<Json> userDict;
    Json objectDict = Json::object();
    Json dictionary = Json::object();
    int64_t phoneCount = 1;
    std::vector<std::string> customerFromArray;
    std::vector<std::string> yearIncome;
    std::optional<ui::IndexPath> editIndexPath;
    ui::Point contentoffset{};

    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;
    std::shared_ptr<QHAlertTableView> alertTable;
    std::shared_ptr<QHCustomerTagView> tagView;
    ui::ViewPtr headView;

    void setUserDict(const Json& record) { userDict = record; }
    // The keys the shown phone rows are bound to, row by row.
    const std::vector<std::string>& phoneRowKeys() const { return phoneKeys_; }
    bool isSaving() const { return saving_; }

    void addBtnClick();
    void deleteBtnClick(int64_t row);
    void addPointClick();
    void addPicBtnClick();
    // The checks, then the save request.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // The first failed check's message, or none; compacts nothing.
    std::optional<std::string> checkRecord() const;
    // Puts the non-empty numbers under the first phone keys, in key order.
    void compactPhones();

    // ui::ViewController
    void viewDidLoad() override;
    // QHBaseViewController
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;
    // QHScreenValues: "userDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override { return 4; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0.01; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override;
    ui::ViewPtr viewForFooter(ui::TableView& tableView, int64_t section) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;
    // QHAlertTableViewDelegate
    void didSelectAlertTableViewAtIndex(int64_t index) override;
    void dismissAlertTableView() override;
    // QHCustomerTagViewDelegate
    void didSubmitCustomerTagView(const std::vector<std::string>& tags) override;
    void dismissCustomerTagView() override;
    // QHMapWebViewControllerDelegate
    void getMapWebViewAddress(const Json& address) override;

private:
    std::shared_ptr<QHAddCustomerInfoViewController> self();
    void textChanged(const Json& sender);
    ui::TableViewCellPtr labelValueCell(ui::TableView& tableView, const ui::IndexPath& indexPath);
    ui::TableViewCellPtr fieldCell(ui::TableView& tableView, const std::string& key, const std::string& label);
    ui::TableViewCellPtr photoCell(ui::TableView& tableView);
    void showChoiceAlert(const std::string& title, const std::vector<std::string>& buttons,
                         std::function<void(int64_t)> chosen);
    void showChoiceList(const std::string& title, const std::vector<std::string>& items);
    void slideDateSheet(bool up);
    void alert(const std::string& message);

    std::vector<std::string> phoneKeys_;
    std::vector<std::string> freedKeys_;
    // The editable fields and the record keys they write.
    std::vector<std::pair<std::weak_ptr<ui::TextField>, std::string>> fields_;
    std::vector<core::Observer> observers_;
    bool saving_ = false;
};
