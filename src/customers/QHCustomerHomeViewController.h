#pragma once
// "客户资料": one customer's page: the header (picture, name, mark, class, latest talk), the
// policy and talk counts, the talk records page by page with fold and long-press delete, the
// "添加" action bar (talk record, schedule, card) and "联系客户".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/QHActionView.h"
#include "customers/QHConnectListCell.h"
#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
class LongPressGestureRecognizer;
}  // namespace ui

// The header row: picture, name with mark and class, and the latest talk's date.
class QHCustomerHeadCell : public ui::TableViewCell {
public:
    QHCustomerHeadCell();
    const char* className() const override { return "QHCustomerHeadCell"; }
    static double cellForHeight() { return 90; }
    // "name " then the mark glyph then the class (" A类 "…).
    static std::string nameLine(const Json& record);
    static std::string talkLine(const Json& talks);

    Json dict;
    Json talkArray = Json::array();
    std::shared_ptr<ui::Button> avatar;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> talkLabel;
    void updateData();
};

class QHCustomerHomeViewController : public QHBaseViewController,
                                     public QHScreenValues,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public QHConnectListCellDelegate,
                                     public QHActionViewDelegate {
public:
    const char* className() const override { return "QHCustomerHomeViewController"; }

    Json userDict = Json::object();
    // The customer as the page knows it (replaced by a saved record of this customer).
    Json tempDict = Json::object();
    Json baodan_list = Json::array();
    Json dictionary = Json::object();
    std::optional<ui::IndexPath> editIndexPath;
    Json actionArray = Json::array();
    std::shared_ptr<QHActionView> actionView;
    bool isOpenActionView = false;
    std::shared_ptr<ui::TableView> table;
    PagedList paging;

    int64_t page() const { return paging.page(); }
    // The talk records loaded, each with its fold flag: the paged list's, the only copy.
    const Json& dataArray() const { return paging.records(); }
    bool hasLoaded() const { return loaded_; }

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void contactBtnClick();
    void recordBtnClick();
    void addBtnClick();
    void loadNewTableData();
    void loadMoreTableData();
    void refreshHeadCell(const Json& record);
    void refreshPolicyData(const Json& policy);
    void longPressGestureRecognized(ui::LongPressGestureRecognizer& press);
    // The delete confirmation for the talk row at `path`, and its answer.
    void confirmDelete(const ui::IndexPath& path);

    // Escape closes the open action bar, as the customer tab's does.
    void loadView() override;
    void viewDidLoad() override;
    // QHScreenValues: "userDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override { return 3; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // QHConnectListCellDelegate
    void didChangeItemWithState(const Json& record) override;
    void didSelectedImageAtIndex(int64_t index, const Json& images) override;
    // QHActionViewDelegate
    void didSelectActionAtIndex(int64_t index) override;

private:
    std::shared_ptr<QHCustomerHomeViewController> self();
    void loadTalkList(int64_t page);
    void openTalkForm(const std::optional<Json>& record);
    void buildBottomBar();
    std::vector<core::Observer> observers_;
    bool loaded_ = false;
};
