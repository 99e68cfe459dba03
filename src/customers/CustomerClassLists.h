#pragma once
// "准客户" / "已签约": one class of the loaded customers, kept in step with the customer list; a
// row calls the customer, starts a talk record or opens the customer; a long press changes the
// customer's class or deletes it.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/CustomerRecords.h"
#include "customers/QHCustomersCell.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui {
class Button;
class ImageView;
class Label;
class LongPressGestureRecognizer;
}  // namespace ui

class QHProspectListCellDelegate {
public:
    virtual ~QHProspectListCellDelegate() = default;
    virtual void shouldCallCustomer(const Json& record) {}
    virtual void shouldEditTalkInfo(const Json& record) {}
};

// The customer row with the latest talk and the call and talk-record buttons.
class QHProspectListCell : public QHCustomersCell {
public:
    static constexpr const char* kProspectIdentifier = "QHProspectListCell";
    QHProspectListCell();
    const char* className() const override { return "QHProspectListCell"; }
    static std::string recordText(const Json& record);

    std::shared_ptr<ui::Label> recordLabel;
    std::shared_ptr<ui::Button> callButton;
    std::shared_ptr<ui::Button> talkButton;
    std::weak_ptr<QHProspectListCellDelegate> delegate;
    void updateData() override;
};

// The face of an empty class.
class QHCustomerNoDataView : public ui::ScrollView {
public:
    QHCustomerNoDataView(const ui::Rect& frame, int64_t type);
    const char* className() const override { return "QHCustomerNoDataView"; }
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::ImageView> imgView;
};

class QHProspectListViewController : public QHBaseViewController,
                                     public QHScreenValues,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QHProspectListCellDelegate {
public:
    const char* className() const override { return "QHProspectListViewController"; }

    // 0 prospects, 1 signed customers.
    int64_t type = 0;
    Json array = Json::array();
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<QHCustomerNoDataView> noDataView;
    std::optional<ui::IndexPath> editIndexPath;

    void updateDataArray(const Json& records);
    void refreshData(const Json& record);
    void longPressGestureRecognized(ui::LongPressGestureRecognizer& press);
    void showMenuForRow(const ui::IndexPath& path);

    void viewDidLoad() override;
    // QHScreenValues: "type", "array".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 60; }
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // QHProspectListCellDelegate
    void shouldCallCustomer(const Json& record) override;
    void shouldEditTalkInfo(const Json& record) override;

private:
    std::shared_ptr<QHProspectListViewController> self();
    bool belongs(const Json& record) const;
    void applyEmptyRule();
    void removeRecord(int64_t id);
    std::vector<core::Observer> observers_;
};

// "我的客户": the customer list's loaded records filtered by a name keyword as it is typed.
class QHSearchCustomerViewController : public QHBaseViewController,
                                       public QHScreenValues,
                                       public QHLiveCustomerRecordsTaker,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHSearchCustomerViewController"; }

    std::string keyWord;
    // The customer list's own records (or a copy when opened without the list).
    std::shared_ptr<const Json> dataArray = std::make_shared<Json>(Json::array());
    Json resultArray = Json::array();
    std::shared_ptr<ui::TextField> editTF;
    std::shared_ptr<ui::TableView> table;

    // The records of `records` whose name contains `keyword` (all of them for a blank keyword).
    static Json filter(const Json& records, const std::string& keyword);
    void getSearchResultBy(const std::string& keyword);
    void searchBtnClick();

    void viewDidLoad() override;
    // QHScreenValues: "keyWord", "dataArray".
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHLiveCustomerRecordsTaker
    void setLiveCustomerRecords(std::shared_ptr<const Json> records) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    core::Observer observer_;
};
