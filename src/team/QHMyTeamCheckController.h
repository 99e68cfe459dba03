/*
 * Holds the members twice, flat in dataArray and grouped in sections. The table methods ask
 * dataArray whether there is anything to show and take rows and titles from sections, so
 * sortContacts must run after a change to dataArray and before the table reloads.
 */
#pragma once
// "我所在的团队": the registered members of the team the agent belongs to, in A-Z sections,
// read only.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "team/TeamSupport.h"

class QHMyTeamCheckController : public QHBaseViewController,
                                public ui::TableViewDataSource,
                                public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHMyTeamCheckController"; }

    // The screen's parameters; reloadMember adds its action and is_own to them and sends the whole
    // as the request.
    Json dictionary = Json::object();
    Json dataArray = Json::array();
    team::Sections sections;
    std::shared_ptr<ui::TableView> table;

    void reloadMember();
    void sortContacts() { sections = team::Sections::group(dataArray); }
    void viewDidLoad() override;

    // One section even without members, so that the placeholder row has a place.
    int64_t numberOfSections(ui::TableView&) override { return dataArray.empty() ? 1 : int64_t(sections.count()); }
    int64_t numberOfRows(ui::TableView&, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return sections.titles; }
    double heightForRow(ui::TableView& tableView, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t) override { return dataArray.empty() ? 0.01 : 20; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;
};
