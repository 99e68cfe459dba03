#pragma once
// "添加工作计划": today's work plan, loaded first (get_plan) and edited in place when it exists;
// the recipient row, the text with ten activity words that append themselves, and today's
// date. "提交" sends add_plan, tells the opener and closes. QHMyArchiveSentToCell (the
// recipient line) is shared with the work report form.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

namespace ui {
class Label;
}

class QHMyArchiveSentToCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyArchiveSentToCell";
    static std::shared_ptr<QHMyArchiveSentToCell> make();
    const char* className() const override { return "QHMyArchiveSentToCell"; }
    static double cellForHeight() { return 45; }
    // "发送给：<name> <arrow>", or "发送给：暂无" for an empty name.
    void updateData(const std::string& name);
    std::shared_ptr<ui::Label> nameLabel;
    QHMyArchiveSentToCell();
};

class QHMyArchContentPlanCellDelegate {
public:
    virtual ~QHMyArchContentPlanCellDelegate() = default;
    virtual void myArchContentPlanCellBtnClick(ui::Button& button) = 0;
};

// The plan text under "工作内容：" and ten activity buttons in two rows of five.
class QHMyArchContentPlanCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyArchContentPlanCell";
    static constexpr const char* kPlaceholder = "请输入今日的主要工作内容";
    static std::shared_ptr<QHMyArchContentPlanCell> make();
    const char* className() const override { return "QHMyArchContentPlanCell"; }
    static double cellForHeight() { return 205; }
    // The activity word of button `index` (0 to 9), empty outside.
    static std::string getBtnTitle(int64_t index);
    void updateData(const std::string& text);
    void btnClick(ui::Button& button);

    std::shared_ptr<ui::TextView> contentTV;
    std::weak_ptr<QHMyArchContentPlanCellDelegate> delegate;
    std::vector<std::shared_ptr<ui::Button>> buttons;
    QHMyArchContentPlanCell();
};

class QHMyArchivePlanCreatControllerDelegate {
public:
    virtual ~QHMyArchivePlanCreatControllerDelegate() = default;
    virtual void myArchivePlanCreatControllerRefresh() {}
};

class QHMyArchivePlanCreatController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextViewDelegate,
                                       public QHMyArchContentPlanCellDelegate {
public:
    const char* className() const override { return "QHMyArchivePlanCreatController"; }

    Json dictionary = Json::object();
    std::weak_ptr<QHMyArchivePlanCreatControllerDelegate> delegate;
    std::shared_ptr<ui::TableView> table;
    ui::Point contentoffset;

    // Takes today's plan from the get_plan answer.
    void takePlan(const Json& answer);
    void getTextViewText(ui::TextView& view);
    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override;

    // QHMyArchContentPlanCellDelegate
    void myArchContentPlanCellBtnClick(ui::Button& button) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView&) override { return 3; }
    int64_t numberOfRows(ui::TableView&, int64_t) override { return 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView&, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(ui::TableView&, int64_t) override { return 5; }

private:
    bool submitting_ = false;
    core::Observer textObserver_;
    std::weak_ptr<ui::TextView> contentView_;
};
