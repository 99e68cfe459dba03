#pragma once
// "通讯录好友": the people of the address book with a mobile number, in A-Z sections, each with a
// mark; those sharing a number with the opener's records show as present and cannot be chosen.
// "导   入" hands the chosen people to the opener and closes. Opened by class name with the
// opener's records as the screen value "memberArray".
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "shell/QHMyTeamAddressBookControllerDelegate.h"
#include "team/TeamSupport.h"

class QHMyTeamEmptyListView;

class QHMyTeamAddressBookController : public QHBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate,
                                      public QHScreenValues,
                                      public QHMyTeamAddressBookDelegateTaker {
public:
    const char* className() const override { return "QHMyTeamAddressBookController"; }

    std::weak_ptr<QHMyTeamAddressBookControllerDelegate> delegate;
    Json memberArray = Json::array();
    Json dataArray = Json::array();
    team::Sections sections;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<QHMyTeamEmptyListView> emptyView;
    std::shared_ptr<ui::Button> addBtn;

    void sortContacts();
    // Whether the address book was read (on a worker, after the screen loads).
    bool hasLoaded() const { return loaded_; }
    void selectBtnClick(ui::Control& sender);
    void addBtnClick();

    // QHScreenValues
    void setScreenValue(const std::string& key, const Json& value) override;
    // QHMyTeamAddressBookDelegateTaker
    void setAddressBookDelegate(std::weak_ptr<QHMyTeamAddressBookControllerDelegate> taker) override {
        delegate = std::move(taker);
    }

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView&) override { return int64_t(sections.count()); }
    int64_t numberOfRows(ui::TableView&, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return sections.titles; }
    // ui::TableViewDelegate
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return 50; }
    double heightForHeader(ui::TableView&, int64_t) override { return 20; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;

private:
    void contactsRead(Json items, bool cut);
    bool loaded_ = false;
    // The record of `path` in the sections, replaced in both the sections and dataArray.
    void replaceRecord(const ui::IndexPath& path, const Json& record);
};
