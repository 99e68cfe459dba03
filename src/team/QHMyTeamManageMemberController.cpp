/*
 * Shows the members of a led team in A-Z sections and lets the user invite, remove or add them.
 * The flat list kept by the paged base class is the source: each change to it regroups the
 * sections, and table positions are then resolved through those sections. Requests go out through
 * the team helpers, and their callbacks hold the screen weakly, so a late answer finds either a
 * live screen or nothing. After an import the list is loaded again; a removal is applied locally
 * and confirmed or undone by the server's reply.
 */
#include "team/QHMyTeamManageMemberController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/core/Dispatch.h"
#include "platform/core/JsonText.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "team/QHMyTeamAddressBookController.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "tools/Extensions/UIColorAdditions.h"

QHMyTeamMemberCell::QHMyTeamMemberCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// Builds the fixed layout once; updateData later changes only the contents. The invite button gets
// its tap handler from the screen that uses the cell, not here.
std::shared_ptr<QHMyTeamMemberCell> QHMyTeamMemberCell::make() {
    auto cell = std::make_shared<QHMyTeamMemberCell>();
    const double width = ui::Screen::size().width;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->icon = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 40, 40});
    // Half of the 40-point side, which makes the picture a circle; clipping is what cuts the image
    // to that shape.
    cell->icon->setCornerRadius(20);
    cell->icon->setClipsToBounds(true);
    cell->contentView()->addSubview(cell->icon);
    auto label = [&](const ui::Rect& frame, double gray, double size) {
        auto l = std::make_shared<ui::Label>(frame);
        l->setBackgroundColor(ui::Color::clear());
        l->setTextColor(ui::Color::gray(gray));
        l->setFont(UIFont::regular(size));
        cell->contentView()->addSubview(l);
        return l;
    };
    cell->txtLabel = label({60, 11, 150, 15}, 0.2, 15);
    cell->phoneLanel = label({60, 30, 150, 15}, 0.467, 11);
    // The list's section index runs down the right edge: the button keeps clear of it.
    constexpr double kSectionIndexWidth = 16;
    // On a 390-point screen the button starts at 390 - 70 - 16 = 304 and ends at 364, leaving 26
    // points free on the right.
    cell->remindBtn = std::make_shared<ui::Button>(ui::Rect{width - 70 - kSectionIndexWidth, 10, 60, 30});
    cell->remindBtn->setBackgroundColor(UIColor::brandBlue());
    cell->remindBtn->setTitleColor(ui::Color::white());
    cell->remindBtn->titleLabel()->setFont(UIFont::regular(12));
    cell->remindBtn->setCornerRadius(3);
    cell->contentView()->addSubview(cell->remindBtn);
    // Starts at 49.5 and is 0.5 high, so it ends exactly at the row height of 50. A change to
    // cellForHeight has to move it too.
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, width, 0.5});
    line->setBackgroundColor(ui::Color::gray(0.898));
    cell->contentView()->addSubview(line);
    return cell;
}

// Serves lists that hold A-Z sections of their own. The button is left unwired, so a screen that
// wants invitations has to connect it after this call, as recordCell does.
std::shared_ptr<QHMyTeamMemberCell> QHMyTeamMemberCell::forRow(ui::TableView& tableView, const team::Sections& sections,
                                                               const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamMemberCell>(tableView.dequeueReusableCell(kReuseIdentifier));
    if (!cell) cell = make();
    const Json& list = sections.section(size_t(path.section));
    if (path.row >= 0 && size_t(path.row) < list.size()) cell->updateData(list[size_t(path.row)]);
    return cell;
}

// Cells are reused, so each part is set in both cases, present or missing; otherwise a row could
// keep the picture, number or button of the member shown before.
void QHMyTeamMemberCell::updateData(const Json& record) {
    const auto placeholder = render::Image::named("common_default_person");
    const std::string avatar = strValue(record, "avatar").value_or("");
    if (avatar.empty()) icon->setImage(placeholder);
    else icon->setImageWithURL(avatar, placeholder);
    txtLabel->setText(strValue(record, "name").value_or(""));
    const Json phones = arrayValue(record, "phone");
    std::optional<std::string> first;
    // Only the first number is shown. It is converted to text rather than read as a string, and an
    // empty list gives an empty label.
    if (phones.is_array() && !phones.empty()) first = json_convert::toText(phones[0]);
    phoneLanel->setText(first.value_or(""));
    // Status 0 is the one that can be invited. The title, the enabled state and the visibility all
    // follow this flag, and remindBtnClick tests the same value again.
    const bool invitable = intValue(record, "status") == 0;
    remindBtn->setTitle(invitable ? "邀请注册" : "");
    remindBtn->setEnabled(invitable);
    remindBtn->setHidden(!invitable);
}

// Relies on shared_from_this, so it works only once a shared_ptr owns the screen, not in a
// constructor.
std::shared_ptr<QHMyTeamManageMemberController> QHMyTeamManageMemberController::self() {
    return std::static_pointer_cast<QHMyTeamManageMemberController>(shared_from_this());
}

void QHMyTeamManageMemberController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("我管理的团队");
    setNavigationBarRightButtonTitle("添加");
    dictionary = mustParameters();
    const auto screen = ui::Screen::size();
    // No load-more footer, because one answer brings the whole team. The table must be built
    // before its section index is styled, and the first load comes last.
    Options options;
    options.style = ui::TableViewStyle::Grouped;
    options.loadMoreFooter = false;
    options.estimatedRowHeight = QHMyTeamMemberCell::cellForHeight();
    buildTable({0, 64, screen.width, screen.height - 64}, options);
    team::styleSectionIndex(*table);
    reloadMember();
}

void QHMyTeamManageMemberController::reloadMember() { loadNewTableData(); }

void QHMyTeamManageMemberController::requestPage(int64_t) {
    dictionary["action"] = "get_members";
    dictionary["is_own"] = 1;
    // The generation marks this load. It goes back with the answer or the failure, so the list can
    // tell which load they belong to, and the last callback uses it to say whether the load still
    // counts; it says no once the screen is gone.
    const auto load = list().generation();
    std::weak_ptr<QHMyTeamManageMemberController> weak = self();
    team::load(
        self(), dictionary,
        [weak, load](const Json& members, const Json&) {
            auto screen = weak.lock();
            if (!screen) return;
            if (members.is_array()) screen->pageArrived(load, members);
            else screen->pageFailed(load, false, std::nullopt);  // without a list the members stay
        },
        // The team call shows the message itself.
        [weak, load] {
            if (auto screen = weak.lock()) screen->pageFailed(load, false, std::nullopt);
        },
        [weak, load] {
            auto screen = weak.lock();
            return screen && screen->list().isCurrent(load);
        });
}

// Gives null both for a record that isn't an object and for one without the key. Delete and invite
// requests send this same value as their tm_id.
Json QHMyTeamManageMemberController::recordIdentity(const Json& record) const {
    if (!record.is_object()) return nullptr;
    auto found = record.find("tm_id");
    return found == record.end() ? Json() : *found;
}

// A row number counts within its section, so it can't index the flat list: section 1, row 0 is the
// first member of the second letter, not the first of all. The record is returned as a copy and
// stays valid when a reload regroups the sections.
Json QHMyTeamManageMemberController::memberAt(const ui::IndexPath& path) const {
    if (items().empty() || path.section < 0 || size_t(path.section) >= sections.count()) return nullptr;
    const Json& list = sections.section(size_t(path.section));
    return path.row >= 0 && size_t(path.row) < list.size() ? list[size_t(path.row)] : Json();
}

// With no members the table still reports one section with one row, which holds the no-data cell.
// Row count, row height, cell and header all test the same empty list and must keep agreeing.
int64_t QHMyTeamManageMemberController::numberOfSections(ui::TableView&) {
    return items().empty() ? 1 : int64_t(sections.count());
}

int64_t QHMyTeamManageMemberController::numberOfRows(ui::TableView&, int64_t section) {
    return items().empty() ? 1 : int64_t(sections.section(size_t(section)).size());
}

double QHMyTeamManageMemberController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return items().empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHMyTeamMemberCell::cellForHeight();
}

ui::ViewPtr QHMyTeamManageMemberController::viewForHeader(ui::TableView&, int64_t section) {
    if (items().empty() || section < 0 || size_t(section) >= sections.count()) return nullptr;
    return team::sectionHeaderView(sections.titles[size_t(section)]);
}

// Wires the button on every pass, for new and reused cells alike. The handler works out the member
// from the cell's position at the time of the tap, so no row number is stored in the button.
ui::TableViewCellPtr QHMyTeamManageMemberController::recordCell(ui::TableView& tableView, const Json& record) {
    auto cell = std::dynamic_pointer_cast<QHMyTeamMemberCell>(tableView.dequeueReusableCell(QHMyTeamMemberCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamMemberCell::make();
    if (!record.is_null()) cell->updateData(record);
    team::wireRowButton(*cell->remindBtn, self(), &QHMyTeamManageMemberController::remindBtnClick);
    return cell;
}

ui::TableViewCellPtr QHMyTeamManageMemberController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    if (items().empty()) return team::noDataCell(tableView, "您尚未添加团队成员~");
    return recordCell(tableView, memberAt(path));
}

void QHMyTeamManageMemberController::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style,
                                                        const ui::IndexPath& path) {
    if (style != ui::TableViewCellEditingStyle::Delete) return;
    // The member leaves at once; one the server keeps comes back where it stood, and a member
    // a reload listed meanwhile stays listed once.
    (void)deleteItem(memberAt(path), DeleteOrder::BeforeAnswer, [this](const Json& record, DeleteReply reply) {
        dictionary = mustParameters();
        dictionary["action"] = "delete_member";
        // Taken from the record handed in, not from the path, which can point to another member
        // once the list has been regrouped.
        dictionary["tm_id"] = recordIdentity(record);
        HdMsgBox::sharedInstance()->showHUDLoading(view());
        std::weak_ptr<QHMyTeamManageMemberController> weak = self();
        team::send(
            self(), dictionary,
            [weak, reply](const Json&, const Json&) {
                // The outcome is reported before the screen is checked, so the removal is settled
                // even if the screen has gone; only the message needs a live screen. A failed
                // request answers false, which brings the member back.
                reply(true);
                if (auto screen = weak.lock()) HdMsgBox::sharedInstance()->showHUDTextOnly("删除成功", 1.0, screen->view());
            },
            [reply] { reply(false); });
    });
}

// Goes from the button to its cell, to the cell's current position, to the member, and gives up
// quietly if any step finds nothing, for example when the cell is no longer in the table.
void QHMyTeamManageMemberController::remindBtnClick(ui::Control& sender) {
    auto cell = findTableViewCell(sender.shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    const Json record = memberAt(*path);
    if (record.is_null() || intValue(record, "status") != 0) return;
    dictionary = mustParameters();
    dictionary["action"] = "invite";
    dictionary["tm_id"] = recordIdentity(record);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在发送请求", view());
    std::weak_ptr<QHMyTeamManageMemberController> weak = self();
    // Success only shows a message. The list isn't reloaded, so the row keeps its invite button.
    team::send(self(), dictionary, [weak](const Json&, const Json&) {
        if (auto screen = weak.lock()) HdMsgBox::sharedInstance()->showHUDTextOnly("邀请成功", 1.0, screen->view());
    });
}

// The picker receives the present members and this screen as its delegate before it is pushed. Its
// choice comes back through myTeamAddressBookControllerrRefresh.
void QHMyTeamManageMemberController::addBtnClick() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto picker = std::make_shared<QHMyTeamAddressBookController>();
    picker->memberArray = items();
    picker->delegate = std::static_pointer_cast<QHMyTeamAddressBookControllerDelegate>(self());
    picker->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(picker, true);
}

void QHMyTeamManageMemberController::myTeamAddressBookControllerrRefresh(const Json& contacts) {
    if (!contacts.is_array()) return;
    Json members = Json::array();
    for (const auto& contact : contacts) {
        // Each contact is reduced to a name and a list of numbers. A missing name becomes an empty
        // string and anything but a list of numbers an empty list, so both keys are always there.
        Json phones = arrayValue(contact, "phone");
        members.push_back({{"name", strValue(contact, "name").value_or("")},
                           {"phone", phones.is_array() ? phones : Json::array()}});
    }
    dictionary = mustParameters();
    dictionary["action"] = "add_members";
    // The whole list travels as JSON text in a single parameter, not as a nested array.
    dictionary["members"] = core::dumpJson(members);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在添加成员", view());
    std::weak_ptr<QHMyTeamManageMemberController> weak = self();
    // Counted now and captured by value, because the local list is gone when the answer arrives.
    const int64_t sent = int64_t(members.size());
    team::send(self(), dictionary, [weak, sent](const Json&, const Json& record) {
        auto screen = weak.lock();
        if (!screen) return;
        // Those sent but not added: with 5 sent and a success_count of 3, the message speaks of 2
        // people. With 5 of 5 the difference is 0 and no message appears.
        const int64_t already = sent - longValue(record, "success_count");
        if (already >= 1)
            HdMsgBox::sharedInstance()->showHUDTextOnly("有" + std::to_string(already) + "人已是其他团队成员", 2.0,
                                                        screen->view());
        // Reloads in either case, whether or not the message was shown. The delay equals the
        // message's 2 seconds, so the message has its time before the list is fetched again. The
        // timer holds the screen weakly and does nothing once it is gone.
        screen->reloadTimer_ = dispatch::after(2.0, [weak] {
            if (auto again = weak.lock()) again->reloadMember();
        });
    });
}
