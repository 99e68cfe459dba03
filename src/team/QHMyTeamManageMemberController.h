#pragma once
// "我管理的团队": the members of the team the agent leads in A-Z sections; "添加" imports people
// from the address book, a swipe removes a member, "邀请注册" invites one not yet registered.
#include <memory>

#include "foundation/QHBaseViewController.h"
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

class QHMyTeamManageMemberController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public QHMyTeamAddressBookControllerDelegate {
public:
    const char* className() const override { return "QHMyTeamManageMemberController"; }

    std::shared_ptr<ui::TableView> table;
    Json dataArray = Json::array();
    team::Sections sections;
    Json dictionary = Json::object();

    void reloadMember();
    void sortContacts() { sections = team::Sections::group(dataArray); }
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
    bool canEditRow(ui::TableView&, const ui::IndexPath&) override { return !dataArray.empty(); }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t) override { return dataArray.empty() ? 0.01 : 20; }
    double heightForFooter(ui::TableView&, int64_t) override { return 0.01; }
    ui::ViewPtr viewForHeader(ui::TableView&, int64_t section) override;
    std::string titleForDeleteConfirmationButton(ui::TableView&, const ui::IndexPath&) override { return "删除"; }

private:
    std::shared_ptr<QHMyTeamManageMemberController> self();
    core::ScopedTimer reloadTimer_;
};
