#pragma once
// "关怀", the customer tab's second page: the care items the server computes for the agent's
// customers, nearest first in bands of 3, 7 and 30 days, each opening its cards, schedule or
// policy-day page; an empty view invites the agent to send cards.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHCareEmptyViewDelegate {
public:
    virtual ~QHCareEmptyViewDelegate() = default;
    virtual void eventTrigger() = 0;
};

// The face of an empty care list, with its own pull-down.
class QHCareEmptyView : public ui::ScrollView {
    struct Passkey {};

public:
    static std::shared_ptr<QHCareEmptyView> make(const ui::Rect& frame);
    QHCareEmptyView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHCareEmptyView"; }
    std::shared_ptr<ui::Label> noteLabel;
    std::weak_ptr<QHCareEmptyViewDelegate> qhDelegate;
    void careButtonClick();
};

// A care item: the band title when it opens a band, picture, name, kind and time, days left.
class QHRemindCareCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHRemindCareCell";
    QHRemindCareCell();
    const char* className() const override { return "QHRemindCareCell"; }

    // The band of a day: 3, 7 or 30.
    static int64_t dayRange(int64_t day);
    static bool isShowTitleLabel(const Json& record, const Json& prev);
    static double cellForHeight(const Json& record, const Json& prev);
    static std::string changeTypeWithNumber(int64_t kind);
    static ui::Color colorWithNumber(int64_t kind);
    // The badge's text: "%@天" with the day, or "今天".
    static std::string badgeText(const Json& record);

    Json currentDict;
    Json prevDict;
    std::shared_ptr<ui::Label> titleLbl;
    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::Label> nameLabel;
    std::shared_ptr<ui::Label> dateLabel;
    std::shared_ptr<ui::Label> remindLabel;
    std::shared_ptr<ui::View> line;
    void updateData();

private:
    std::shared_ptr<ui::View> titleTop_;
    std::shared_ptr<ui::View> titleBottom_;
};

class QHRemindCareViewController : public QHBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public QHCareEmptyViewDelegate {
public:
    const char* className() const override { return "QHRemindCareViewController"; }

    Json dataArray = Json::array();
    Json dict = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<QHCareEmptyView> empty;
    std::shared_ptr<ui::Label> footerHint;

    // Sorted by "day", nearest first; equal days keep the server's order.
    static Json sortedByDay(const Json& records);

    void loadRemindCareList();
    void loadNewTableData() { loadRemindCareList(); }
    bool hasLoaded() const { return loaded_; }

    void viewDidLoad() override;

    // QHCareEmptyViewDelegate
    void eventTrigger() override;
    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return int64_t(dataArray.size()); }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    Json previous(size_t row) const;
    core::Observer observer_;
    bool loaded_ = false;
};
