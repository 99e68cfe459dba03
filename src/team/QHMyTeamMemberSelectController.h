/*
 * Declares the selection screen and the callback through which its result leaves. Earlier choices
 * come in by setScreenValue, loaded members are kept in dataArray, and the screen acts as its
 * table's data source and delegate, so row count, cells and heights are all read from that one
 * array. Whatever changes dataArray has to reload the table to keep them in step.
 */
#pragma once
// "选择成员": the registered members of the led team, each with a mark, the earlier choices
// (matched by number) marked; "确定" hands the marked members back and closes.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"

// The callback has an empty default body, so a receiver overrides it when it wants the result.
class QHMyTeamMemberSelectControllerDelegate {
public:
    virtual ~QHMyTeamMemberSelectControllerDelegate() = default;
    virtual void myTeamMemberSelectController(const Json& members) {}
};

class QHMyTeamMemberSelectController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public QHScreenValues {
public:
    const char* className() const override { return "QHMyTeamMemberSelectController"; }

    // Weak, so this screen doesn't keep its receiver alive.
    std::weak_ptr<QHMyTeamMemberSelectControllerDelegate> delegate;
    Json memberArray = Json::array();
    Json dataArray = Json::array();
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;

    void reloadMember();
    void dataDeal();
    void selectBtnClick(ui::Control& sender);

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;
    // QHScreenValues: "memberArray"
    void setScreenValue(const std::string& key, const Json& value) override;

    // An empty list counts as one row, which cellForRow fills with the no-data cell.
    int64_t numberOfRows(ui::TableView&, int64_t) override { return dataArray.empty() ? 1 : int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t) override { return 0.01; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
};
