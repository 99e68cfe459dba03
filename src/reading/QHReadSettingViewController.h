#pragma once
// The reading settings of the older branch: the agent's avatar and name, the three reading lists
// (history, favourites, shares) and the "微读模式" switch that stores the reading mode.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class ImageView;
class Label;
class Switch;
}  // namespace ui

// Told of setting changes: 3 = the reading mode changed.
class QHReadSettingViewControllerDelegate {
public:
    virtual ~QHReadSettingViewControllerDelegate() = default;
    virtual void didSelectSettingViewAtIndex(int64_t index) {}
};

class QHReadAvatarCell : public ui::TableViewCell {
public:
    QHReadAvatarCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
    const char* className() const override { return "QHReadAvatarCell"; }
    std::shared_ptr<ui::ImageView> avatarImg;
    std::shared_ptr<ui::Label> nameLabel;
    // The current user's avatar and name.
    void updateData();
    static double cellForHeight() { return 80; }
};

class QHReadSettingViewController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHReadSettingViewController"; }

    std::weak_ptr<QHReadSettingViewControllerDelegate> delegate;
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const std::shared_ptr<ui::Switch>& readSwitch() const { return readSwitch_; }

    // Stores the switch's state as the reading mode and tells the delegate 3.
    void readSwitchBtnClick(ui::Switch& sender);
    // A toggle button's handler: flips it, stores its state, tells the delegate 3 and goes back.
    void readBtnClick(ui::Button& sender);
    // Opens the reading list `from` (0 history, 1 favourites, 2 shares).
    void getReadListFrom(int64_t from);

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override { return 3; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return section == 2 ? 0 : 10; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::TableView> table_;
    std::shared_ptr<ui::Switch> readSwitch_;
};
