#pragma once
// "我管理的团队": the members of the team the agent leads in A-Z sections; "添加" imports people
// from the address book, a swipe removes a member, "邀请注册" invites one not yet registered.
#include <memory>

#include "foundation/PagedListScreen.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/TableView.h"
#include "shell/QHMyTeamAddressBookControllerDelegate.h"
#include "team/TeamSupport.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A member: picture, name, first number and, for one not registered, the invite button.
class QHMyTeamMemberCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHMyTeamMemberCell";
    static std::shared_ptr<QHMyTeamMemberCell> make();
    // The row at `path` of A-Z sections: a reused or new cell showing that record (none past the
    // section's end).
    static std::shared_ptr<QHMyTeamMemberCell> forRow(ui::TableView& tableView, const team::Sections& sections,
                                                      const ui::IndexPath& path);
    const char* className() const override { return "QHMyTeamMemberCell"; }
    static double cellForHeight() { return 50; }
    void updateData(const Json& record);

    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> txtLabel;
    std::shared_ptr<ui::Label> phoneLanel;
    std::shared_ptr<ui::Button> remindBtn;

    QHMyTeamMemberCell();
};

class QHMyTeamManageMemberController : public PagedListScreen, public QHMyTeamAddressBookControllerDelegate {
public:
    const char* className() const override { return "QHMyTeamManageMemberController"; }

    // The members in A-Z sections, grouped again whenever the members change.
    team::Sections sections;
    Json dictionary = Json::object();

    void reloadMember();
    void sortContacts() { sections = team::Sections::group(items()); }
    void addBtnClick();
    void remindBtnClick(ui::Control& sender);
    // The picker's answer: the chosen contacts become members.
    void myTeamAddressBookControllerrRefresh(const Json& contacts) override;

    void viewDidLoad() override;
    void navigationBarRightButtonPressed(ui::Control*) override { addBtnClick(); }

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView&) override;
    int64_t numberOfRows(ui::TableView&, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitles(ui::TableView&) override { return sections.titles; }
    bool canEditRow(ui::TableView&, const ui::IndexPath&) override { return !items().empty(); }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t) override { return items().empty() ? 0.01 : 20; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;
    // A tap on a member does nothing.
    void didSelectRow(ui::TableView&, const ui::IndexPath&) override {}
    std::string titleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override { return "删除"; }

protected:
    // The whole team comes in one answer; an answer without a list leaves the members as they are.
    void requestPage(int64_t page) override;
    void itemsDidChange() override { sortContacts(); }
    // The rows stand in sections: the table redraws.
    void rowRemoved(int64_t) override { table->reloadData(); }
    // A member is told by its "tm_id".
    Json recordIdentity(const Json& record) const override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHMyTeamMemberCell::cellForHeight(); }

private:
    std::shared_ptr<QHMyTeamManageMemberController> self();
    // The member of a row of the sections, or null.
    Json memberAt(const ui::IndexPath& path) const;
    core::ScopedTimer reloadTimer_;
};
