#pragma once
// The recruiting posts "诚聘英才": the agent's job openings on the micro-site; "  添加" opens the
// form (ordinary agents keep 3), a row opens its post, a swipe deletes it.
#include <memory>
#include <string>

#include "microsite/MicrositeListScreen.h"
#include "microsite/QHEditRecruitViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Label;
}  // namespace ui

class QHRecruitManageCell : public ui::TableViewCell {
public:
    QHRecruitManageCell();
    static constexpr const char* kIdentifier = "QHRecruitManageCell";
    const char* className() const override { return "QHRecruitManageCell"; }
    // "%@%@|%@": province, city and the education text.
    static std::string addressText(const Json& record);
    static std::string salaryText(const Json& record);

    Json dict;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> companyLabel;
    std::shared_ptr<ui::Label> addressLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> moneyLabel;
    void updateData();
    static double cellForHeight() { return 90; }
};

class QHRecruitManageViewController : public MicrositeCellList<QHRecruitManageCell>,
                                      public QHEditRecruitViewControllerDelegate {
public:
    const char* className() const override { return "QHRecruitManageViewController"; }

    Json dictionary;

    void addAction() override;
    void recruitMessageSaveSuccess() override;

    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    // The post opens in its form.
    void didSelectRecord(const Json& record) override { openForm(record); }
    void sendDelete(const Json& record, const std::string& id, DeleteReply reply) override;

private:
    void openForm(const Json& record);
};
