/*
 * Loads the team's members, lets rows be marked by tapping, and hands the marked records to the
 * delegate. viewDidLoad prepares the parameters and the table, then reloadMember fetches the list,
 * keeps members whose "status" is above 0, and passes on to dataDeal, which marks those sharing a
 * number with memberArray. From there the choice lives inside the records of dataArray as
 * "static", 1 for marked: a tap flips it and the right bar button collects it. memberArray must
 * therefore be set before the answer arrives.
 */
#include "team/QHMyTeamMemberSelectController.h"

#include <nlohmann/json.hpp>

#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHNoDataCell.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RefreshControl.h"
#include "team/QHMyTeamAddressBookCell.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

QHMyTeamMemberSelectCell::QHMyTeamMemberSelectCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// Lays out a row 50 points high: the icon spans 5 to 45 and the separator 49.5 to 50. The button
// is placed from the screen width, so at 375 it runs from 345 to 365, leaving 10 at the right.
std::shared_ptr<QHMyTeamMemberSelectCell> QHMyTeamMemberSelectCell::make() {
    auto cell = std::make_shared<QHMyTeamMemberSelectCell>();
    const double w = ui::Screen::size().width;
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->icon = std::make_shared<ui::ImageView>(ui::Rect{10, 5, 40, 40});
    // Half of the 40 point side makes the icon a circle; clipping is what cuts the picture to it.
    cell->icon->setCornerRadius(20);
    cell->icon->setClipsToBounds(true);
    cell->contentView()->addSubview(cell->icon);
    cell->txtLabel = std::make_shared<ui::Label>(ui::Rect{60, 11, 150, 15});
    cell->txtLabel->setTextColor(ui::Color::gray(0.2));
    cell->txtLabel->setFont(UIFont::regular(15));
    cell->contentView()->addSubview(cell->txtLabel);
    cell->phoneLanel = std::make_shared<ui::Label>(ui::Rect{60, 30, 150, 15});
    cell->phoneLanel->setTextColor(ui::Color::gray(0.467));
    cell->phoneLanel->setFont(UIFont::regular(11));
    cell->contentView()->addSubview(cell->phoneLanel);
    cell->selectBtn = std::make_shared<ui::Button>(ui::Rect{w - 30, 15, 20, 20});
    cell->contentView()->addSubview(cell->selectBtn);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 49.5, w, 0.5});
    line->setBackgroundColor(ui::Color::gray(0.898));
    cell->contentView()->addSubview(line);
    return cell;
}

void QHMyTeamMemberSelectCell::updateData(const Json& record) {
    const auto placeholder = render::Image::named("common_default_person");
    const std::string avatar = strValue(record, "avatar").value_or("");
    // Both branches set an image, so a reused cell doesn't keep the face of its previous row.
    if (avatar.empty()) icon->setImage(placeholder);
    else icon->setImageWithURL(avatar, placeholder);
    txtLabel->setText(strValue(record, "name").value_or(""));
    // Member records carry their numbers as a list: the first shows, as on the member row.
    const Json phones = record.is_object() && record.contains("phone") ? record["phone"] : Json();
    // ["111","222"] shows 111, an empty list shows nothing, and a plain "111" is read through
    // strValue. The emptiness test has to come before phones[0].
    std::optional<std::string> phone = phones.is_array() ? (phones.empty() ? std::nullopt : json_convert::toText(phones[0]))
                                                         : strValue(record, "phone");
    phoneLanel->setText(phone.value_or(""));
    const int32_t mark = intValue(record, "static");
    // Any other value leaves the button's image and enabled state as they were.
    if (mark == 0 || mark == 1) {
        selectBtn->setBackgroundImage(render::Image::named(mark == 1 ? "commn_complex_selected" : "commn_complex_unselected"));
        selectBtn->setEnabled(true);
    }
}

// Values under other keys, or of another type than an array, are ignored, so memberArray stays an
// array for dataDeal.
void QHMyTeamMemberSelectController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "memberArray" && value.is_array()) memberArray = value;
}

void QHMyTeamMemberSelectController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("选择成员");
    setNavigationBarRightButtonTitle("确定");
    dictionary = mustParameters();
    table = team::addTable(*this, true);
    // Held weakly because the screen owns the table, which keeps the header and its closure; a
    // strong pointer would close a cycle.
    std::weak_ptr<QHMyTeamMemberSelectController> weak =
        std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this());
    table->setRefreshHeader(ui::RefreshHeader::animatedPicture([weak] {
        if (auto screen = weak.lock()) screen->reloadMember();
    }));
    // Comes last, since the request writes into `dictionary` and its answer reloads `table`.
    reloadMember();
}

// Serves both the first load and pull-to-refresh. An answer with a list replaces dataArray, so
// marks made by tapping since the last load go with the old records, and dataDeal sets the earlier
// choices again.
void QHMyTeamMemberSelectController::reloadMember() {
    dictionary["action"] = "get_members";
    dictionary["is_own"] = 1;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyTeamMemberSelectController> weak =
        std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this());
    // Shared by the success and failure paths, so the header stops spinning either way. The screen
    // may be gone by then, and the header may be null.
    auto endRefreshing = [weak] {
        if (auto screen = weak.lock())
            if (auto& header = screen->table->refreshHeader()) header->endRefreshing();
    };
    team::load(std::static_pointer_cast<QHBaseViewController>(shared_from_this()), dictionary,
               [weak, endRefreshing](const Json& members, const Json&) {
                   auto screen = weak.lock();
                   if (!screen) return;
                   if (members.is_array()) {
                       screen->dataArray = Json::array();
                       for (const auto& member : members)
                           if (intValue(member, "status") > 0) screen->dataArray.push_back(member);
                   }
                   screen->dataDeal();
                   endRefreshing();
               },
               endRefreshing);
}

// Writes through a reference, so the marks land in dataArray itself. It sets 1 and doesn't clear
// other marks.
void QHMyTeamMemberSelectController::dataDeal() {
    const auto earlier = team::numbersOf(memberArray);
    for (auto& member : dataArray)
        if (team::sharesNumber(member, earlier)) member["static"] = 1;
    table->reloadData();
}

void QHMyTeamMemberSelectController::selectBtnClick(ui::Control& sender) {
    auto row = team::rowOf(*table, sender);
    // The row shown for an empty list is row 0 while the size is 0, so this test also keeps it
    // from being indexed.
    if (!row || *row >= dataArray.size()) return;
    Json& record = dataArray[*row];
    record["static"] = intValue(record, "static") == 1 ? 0 : 1;
    table->reloadData();
}

// The result is built from dataArray alone: with nothing marked or nothing loaded the receiver
// still gets a call, with an empty array. The records go out with their "static" mark. If the
// receiver no longer exists, the screen just closes.
void QHMyTeamMemberSelectController::navigationBarRightButtonPressed(ui::Control*) {
    Json chosen = Json::array();
    for (const auto& member : dataArray)
        if (intValue(member, "static") == 1) chosen.push_back(member);
    if (auto receiver = delegate.lock()) receiver->myTeamMemberSelectController(chosen);
    if (auto navigation = navigationController()) navigation->popViewController(true);
}

ui::TableViewCellPtr QHMyTeamMemberSelectController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    // numberOfRows reports one row for an empty list, so this must be tested before dataArray is
    // indexed.
    if (dataArray.empty()) return team::noDataCell(tableView, "您还没有已认证队员～");
    auto cell = std::dynamic_pointer_cast<QHMyTeamAddressBookCell>(
        tableView.dequeueReusableCell(QHMyTeamAddressBookCell::kReuseIdentifier));
    if (!cell) cell = QHMyTeamAddressBookCell::make();
    cell->updateData(dataArray[size_t(path.row)]);
    // The handler looks the row up from the tapped button, so no row number is tied to a cell that
    // may be reused.
    team::wireRowButton(*cell->selectBtn, std::static_pointer_cast<QHMyTeamMemberSelectController>(shared_from_this()),
                        &QHMyTeamMemberSelectController::selectBtnClick);
    return cell;
}

double QHMyTeamMemberSelectController::heightForRow(ui::TableView& tableView, const ui::IndexPath&) {
    return dataArray.empty() ? QHNoDataCell::cellForHeight(tableView.frame()) : QHMyTeamAddressBookCell::cellForHeight();
}
