#pragma once
// Rows of one daily work report: QHMyTeamJobReportCell in the day-grouped lists (date header,
// author, time, the four counts, the text folded to three lines, the photo grid while unfolded,
// the fold bar), QHMyArchiveJobReportCell with the recipient in place of the author, and
// QHMyTeamJobReportSearchCell for one member's reports (the date in place of the name, a grey
// band below). Photo taps go to the delegate with the button, tagged with the photo's place + 1.
#include <memory>

#include "platform/core/Json.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHMyTeamJobReportCellDelegate {
public:
    virtual ~QHMyTeamJobReportCellDelegate() = default;
    virtual void myTeamJobReportCellPicClick(ui::Button& button) {}
};

class QHMyTeamJobReportSearchCellDelegate {
public:
    virtual ~QHMyTeamJobReportSearchCellDelegate() = default;
    virtual void myTeamJobReportSearchCellPicClick(ui::Button& button) {}
};

class QHMyTeamJobReportCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamJobReportCell";
    explicit QHMyTeamJobReportCell(std::string reuseIdentifier = kReuseIdentifier, bool searchRow = false);
    static std::shared_ptr<QHMyTeamJobReportCell> make();
    const char* className() const override { return "QHMyTeamJobReportCell"; }

    virtual void updateData(const Json& record, bool display);
    static double cellForHeight(const Json& record, bool display);
    void btnClick(ui::Button& button);

    std::weak_ptr<QHMyTeamJobReportCellDelegate> delegate;
    std::shared_ptr<ui::Label> dateLabel;
    ui::ViewPtr bgView;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> timeLabel;
    std::shared_ptr<ui::Label> mianfangCountLabel, mobaiCountLabel, kaidanCountLabel, zengyuanCountLabel;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr picView;
    ui::ViewPtr buttonView;
    std::shared_ptr<ui::Label> stretchLabel;
    std::shared_ptr<ui::Button> stretchBtn;
    ui::ViewPtr underLine;
    ui::ViewPtr underView;  // the search row's grey band

    // Height of the photo grid for `count` photos (three a line), 0 for none.
    static double gridHeight(size_t count);

protected:
    void build();
    void layoutBody(const Json& record, double body);
    virtual void photoTapped(ui::Button& button);
    bool searchRow_;
};

class QHMyArchiveJobReportCell : public QHMyTeamJobReportCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyArchiveJobReportCell";
    QHMyArchiveJobReportCell() : QHMyTeamJobReportCell(kReuseIdentifier) {}
    static std::shared_ptr<QHMyArchiveJobReportCell> make();
    const char* className() const override { return "QHMyArchiveJobReportCell"; }
    void updateData(const Json& record, bool display) override;
};

class QHMyTeamJobReportSearchCell : public QHMyTeamJobReportCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamJobReportSearchCell";
    QHMyTeamJobReportSearchCell() : QHMyTeamJobReportCell(kReuseIdentifier, true) {}
    static std::shared_ptr<QHMyTeamJobReportSearchCell> make();
    const char* className() const override { return "QHMyTeamJobReportSearchCell"; }
    void updateData(const Json& record) { updateData(record, false); }
    void updateData(const Json& record, bool display) override;
    static double cellForHeight(const Json& record);

    std::weak_ptr<QHMyTeamJobReportSearchCellDelegate> searchDelegate;

protected:
    void photoTapped(ui::Button& button) override;
};

namespace team {
// The "url" of each photo of a report, in order; a photo without one keeps its place as "".
std::vector<std::string> photoAddresses(const Json& record);
}
