#pragma once
// The activities "活动管理": the events the agent's micro-site announces, with their period (or
// long-term) and area badges; a swipe deletes one, "  添加" writes a new one (ordinary agents
// keep 3).
#include <memory>
#include <string>

#include "microsite/MicrositeListScreen.h"
#include "microsite/QHEditActivityViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHActivityManageCell : public ui::TableViewCell {
public:
    QHActivityManageCell();
    static constexpr const char* kIdentifier = "QHActivityManageCell";
    const char* className() const override { return "QHActivityManageCell"; }

    // What the row's labels say for a record.
    struct Texts {
        std::string open;
        std::string finish;
        std::string address;
    };
    static Texts textsFor(const Json& record);

    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> openTimeLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::Label> finishTimeLabel;
    std::shared_ptr<ui::Label> contentLabel;
    void updateData();
    static double cellForHeight() { return 80; }
};

class QHActivityManageViewController : public MicrositeCellList<QHActivityManageCell>,
                                       public QHEditRecruitViewControllerDelegate {
public:
    const char* className() const override { return "QHActivityManageViewController"; }

    // The parameters every request starts from (a copy of the user's set).
    Json dic;

    void addAction() override;
    void editActivityViewControllerSaveSuccess(QHEditActivityViewController& editor) override;

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    void sendDelete(const Json& record, const std::string& id, DeleteReply reply) override;
};
