#pragma once
// Rows of one daily work plan: QHMyTeamJobPlanCell in the day-grouped lists (an optional date
// header, the author, the time and the text folded to three lines), QHMyArchiveJobPlanCell the
// same with the recipient in place of the author, and QHMyTeamJobPlanSearchCell in the list of
// one member's plans (the date in place of the name, a grey band below). The fold mark lives in
// the record ("stretchStatic"); the list toggles it through stretchBtn.
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHMyTeamJobPlanCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamJobPlanCell";
    explicit QHMyTeamJobPlanCell(std::string reuseIdentifier = kReuseIdentifier, bool searchRow = false);
    static std::shared_ptr<QHMyTeamJobPlanCell> make();
    const char* className() const override { return "QHMyTeamJobPlanCell"; }

    virtual void updateData(const Json& record, bool display);
    static double cellForHeight(const Json& record, bool display);

    std::shared_ptr<ui::Label> dateLabel;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    ui::ViewPtr line1;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr buttonView;
    std::shared_ptr<ui::Label> stretchLabel;
    std::shared_ptr<ui::Button> stretchBtn;
    ui::ViewPtr underLine;
    ui::ViewPtr underView;  // the search row's grey band

protected:
    void build();
    // Lays the body out from its top (name line, text, fold bar); the body's height.
    double layoutBody(const Json& record, double bodyHeight);
    bool searchRow_;
};

class QHMyArchiveJobPlanCell : public QHMyTeamJobPlanCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyArchiveJobPlanCell";
    QHMyArchiveJobPlanCell() : QHMyTeamJobPlanCell(kReuseIdentifier) {}
    static std::shared_ptr<QHMyArchiveJobPlanCell> make();
    const char* className() const override { return "QHMyArchiveJobPlanCell"; }
    void updateData(const Json& record, bool display) override;
};

class QHMyTeamJobPlanSearchCell : public QHMyTeamJobPlanCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamJobPlanSearchCell";
    QHMyTeamJobPlanSearchCell() : QHMyTeamJobPlanCell(kReuseIdentifier, true) {}
    static std::shared_ptr<QHMyTeamJobPlanSearchCell> make();
    const char* className() const override { return "QHMyTeamJobPlanSearchCell"; }
    void updateData(const Json& record) { updateData(record, false); }
    void updateData(const Json& record, bool display) override;
    static double cellForHeight(const Json& record);
};

namespace team {
// The recipient line of the archive rows: "发送给：<name> <arrow>", or "发送给：暂无" in grey.
void showSentTo(ui::Label& label, const Json& record);
}
