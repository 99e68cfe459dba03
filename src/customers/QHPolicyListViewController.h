#pragma once
// "保单列表": a customer's policies, one section each (name, days to the policy day, effective
// date and payment, the folded photos), kept in step with the policy form's saves and deletions.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "customers/QHNineImgCell.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

class QHPolicyListViewController : public QHBaseViewController,
                                   public QHScreenValues,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public QHNineImgCellDelegate {
public:
    const char* className() const override { return "QHPolicyListViewController"; }

    Json userDict = Json::object();
    // The policies shown, one section each; each starts folded.
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    // The days text of a policy, after its glyph.
    static std::string daysText(const Json& policy);
    static bool hasPhotos(const Json& policy);

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void addPolicy();
    // A saved or deleted policy from the form.
    void refreshData(const Json& policy);

    void viewDidLoad() override;
    // QHScreenValues: "userDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // QHNineImgCellDelegate
    void didChangeItemWithState(const Json& record) override;
    void didSelectedImageAtIndex(int64_t index, const Json& images) override;

private:
    std::shared_ptr<QHPolicyListViewController> self();
    ui::TableViewCellPtr emptyCell(ui::TableView& tableView);
    core::Observer observer_;
};
