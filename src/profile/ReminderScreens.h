/*
 * Declares two pages that act as data source and delegate of their own tables. The first keeps no
 * settings itself and asks the system for the permission whenever its row count is needed. The
 * second holds its settings in memory and saves them under a key made from the user, with a picker
 * sheet reporting back to it.
 */
#pragma once
// The message reminder pages, reached only through the nearby-customers page: "新消息提醒" (the
// system permission and the sound and vibration switches) and "勿扰模式" (quiet hours per user).
#include <memory>

#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHNewMessageRemindViewController : public QHBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHNewMessageRemindViewController"; }
    std::shared_ptr<ui::TableView> table;

    static bool isPushOn();
    void switchChange(int64_t row, bool on);
    void viewDidLoad() override;

    // Without the permission only the permission row is left, so sound and vibration can't be
    // reached.
    int64_t numberOfRows(ui::TableView&, int64_t) override { return isPushOn() ? 3 : 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return 45; }
};

class QHDNDModelViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate,
                                 public DataPickerViewDelegate {
public:
    const char* className() const override { return "QHDNDModelViewController"; }
    // Holds "on", "beg_time" and "end_time"; it must stay an object, as it is written by key.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;
    // The row whose time is being picked: 1 for the start, 2 for the end, 0 until a time row is
    // tapped.
    int64_t timeIndex = 0;

    // "Disturb_" + the current user id.
    static std::string storeKey();
    void onSwitchChange(bool on);
    bool isSheetShown() const;
    void viewDidLoad() override;

    int64_t numberOfRows(ui::TableView&, int64_t) override { return 3; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return 45; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

private:
    void moveSheet(bool up);
    // Writes the whole dictionary, so it has to run after each change to it.
    void save();
};
