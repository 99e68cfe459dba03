/*
 * Runs the task hall: a table with the shell balance on top, then the newcomer tasks if there are
 * any, then the daily tasks. Each appearance asks for the balance first and, once that succeeds,
 * for the lists; the list answer replaces both arrays and the obtainable total and reloads the
 * table. The table callbacks all go through listOf and recordAt, so sections and records stay in
 * step. A successful claim raises the stored balance, announces it and starts the same loading
 * again. Request callbacks hold the screen weakly and drop out if it has gone.
 */
#include "rewards/QHTaskHallViewController.h"

#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/core/Dispatch.h"
#include "platform/core/NotificationCenter.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PendingContent.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/WebPageSupport.h"

namespace {

constexpr double kBarHeight = 64;


std::shared_ptr<ui::Label> makeLabel(const ui::Rect& frame, double size, const ui::Color& colour,
                                     ui::TextAlignment alignment = ui::TextAlignment::Left) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setFont(UIFont::regular(size));
    label->setTextColor(colour);
    label->setTextAlignment(alignment);
    label->setBackgroundColor(ui::Color::clear());
    return label;
}

// "%@个" with the unit in 10 points.
ui::AttributedString countText(const std::string& figure) {
    ui::TextAttributes big;
    big.font = UIFont::regular(20);
    big.foregroundColor = ui::Color::white();
    ui::AttributedString text(figure + "个", big);
    ui::TextAttributes small;
    small.font = UIFont::regular(10);
    // Only the font is replaced, on the single character after the figure: for "2000" the range
    // starts at 4 and has length 1. The white colour comes from the first set of attributes.
    text.addAttributes(small, {ui::utf16Length(figure), 1});
    return text;
}

}  // namespace

// ---- Rows

double QHTaskHallPointCell::cellForHeight() { return ((ui::Screen::size().width - 30 - 5) * 0.5) * 0.4 + 70; }

// Builds the balance row: a caption, the exchange button and two green blocks. The button's tap
// handler is added by the controller when it creates the cell.
QHTaskHallPointCell::QHTaskHallPointCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "Point") {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const double w = ui::Screen::size().width;
    // The lambda is called on the spot; the caption never changes, so no member keeps it.
    contentView()->addSubview(([&] {
        auto label = makeLabel({15, 20, 100, 20}, 14, UIColor::colorWithHexString("8cc152"));
        label->setText("我的贝壳");
        return label;
    })());
    rightBtn = std::make_shared<ui::Button>(ui::Rect{w - 115, 20, 100, 20});
    rightBtn->setTitle("前往兑换 >", ui::ControlStateNormal);
    rightBtn->setTitleColor(UIColor::black95(), ui::ControlStateNormal);
    rightBtn->titleLabel()->setFont(UIFont::regular(14));
    rightBtn->titleLabel()->setTextAlignment(ui::TextAlignment::Right);
    contentView()->addSubview(rightBtn);
    // Must agree with cellForHeight. On a screen 375 wide a block is 170 by 68 and the row 138
    // high, so the blocks run from 50 to 118 with 20 left below.
    const double blockWidth = (w - 35) / 2;
    const double blockHeight = blockWidth * 0.4;
    const char* captions[] = {"当前贝壳数量", "今日仍可获得"};
    for (int i = 0; i < 2; ++i) {
        // At that width the blocks start at 15 and 190, and the second ends at 360, 15 short of
        // the edge.
        auto block = std::make_shared<ui::View>(ui::Rect{15 + i * (blockWidth + 5), 50, blockWidth, blockHeight});
        block->setBackgroundColor(UIColor::colorWithHexString("8dc253"));
        block->setCornerRadius(3);
        auto figure = makeLabel({0, 0, blockWidth, blockHeight * 2 / 3}, 20, ui::Color::white(), ui::TextAlignment::Center);
        figure->setAttributedText(countText("2000"));
        block->addSubview(figure);
        auto caption = makeLabel({0, blockHeight * 2 / 3 - 4, blockWidth, blockHeight / 3}, 12, ui::Color::white(),
                                 ui::TextAlignment::Center);
        caption->setText(captions[i]);
        block->addSubview(caption);
        contentView()->addSubview(block);
        // The order counts: updateData writes the balance to entry 0 and the obtainable shells to
        // entry 1, matching the captions above.
        numLbls.push_back(figure);
    }
}

void QHTaskHallPointCell::updateData(int64_t obtainable) {
    numLbls[0]->setAttributedText(countText(currentUser()->shell));
    numLbls[1]->setAttributedText(countText(std::to_string(obtainable)));
}

std::string QHTaskHallCommonCell::iconName(int64_t index) {
    // Built once, on the first call. A task index of 101 gives "home_task_help"; an index that
    // isn't listed gives an empty name, which updateData turns into no picture.
    static const std::map<int64_t, const char*> keys = {
        {19, "dailySign"}, {101, "help"},     {102, "info"},           {103, "microsite"}, {108, "wechat"},
        {110, "authenUpgrate"}, {117, "shareApp"}, {118, "comment"}, {119, "inviteRegister"}, {120, "shareRead"},
        {123, "answer"},   {124, "speak"},    {125, ""},               {126, ""}};
    auto found = keys.find(index);
    return found == keys.end() ? std::string() : std::string("home_task_") + found->second;
}

QHTaskHallCommonCell::QHTaskHallCommonCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, "Common") {
    featureImgv = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 42, 42});
    contentView()->addSubview(featureImgv);
    titleLbl = makeLabel({67, 16, 150, 20}, 12, UIColor::black35());
    titleLbl->setText("完善个人信息（新人专属）");
    contentView()->addSubview(titleLbl);
    pointLbl = makeLabel({67, 38, 150, 16}, 10, UIColor::black95());
    contentView()->addSubview(pointLbl);
    // Only the size matters here, because the button becomes the accessory view and the cell
    // places it.
    completeBtn = std::make_shared<QHPropertyButton>(ui::Rect{0, 0, 63, 30});
    completeBtn->setBackgroundColor(ui::Color::clear());
    completeBtn->setBorderWidth(1);
    completeBtn->setBorderColor(UIColor::groupedBackground());
    completeBtn->setCornerRadius(3);
    completeBtn->titleLabel()->setFont(UIFont::regular(12));
    // The two title colours follow the enabled state, so setEnabled in updateData is enough to
    // turn the title from amber to grey.
    completeBtn->setTitleColor(UIColor::colorWithHexString("f6bb42"), ui::ControlStateNormal);
    completeBtn->setTitleColor(UIColor::black95(), ui::ControlStateDisabled);
    setAccessoryView(completeBtn);
}

void QHTaskHallCommonCell::updateData(const Json& record) {
    titleLbl->setText(strValue(record, "title", ""));
    pointLbl->setText("贝壳+" + std::to_string(intValue(record, "value")));
    // Stays empty for any other status, and is still handed to the button, so a reused cell
    // doesn't keep the title of its previous row.
    std::optional<std::string> title;
    switch (intValue(record, "status")) {
    case 0: title = "未达成"; break;
    // This wording is also a condition: completeBtnClick compares the button's title with it
    // before claiming, so both places must change together.
    case 1: title = "领取"; break;
    case 2: title = "已完成"; break;
    default: break;
    }
    completeBtn->setTitle(title, ui::ControlStateNormal);
    // Only a finished task disables the button. With status 0 it can still be tapped, but
    // completeBtnClick ignores it.
    completeBtn->setEnabled(title != std::optional<std::string>("已完成"));
    const std::string icon = iconName(intValue(record, "index"));
    featureImgv->setImage(icon.empty() ? nullptr : render::Image::named(icon));
}

// ---- The hall

void QHTaskHallViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("任务大厅");
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setBackgroundColor(ui::Color::clear());
    table->setSeparatorColor(UIColor::groupedBackground());
    table->setSectionFooterHeight(0);
    // Table callbacks arrive through these two interfaces, which the controller implements itself.
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    view()->addSubview(table);

    // A circle 70 across, as the corner radius is half the side. On a 375 by 667 screen it is
    // centred at 187.5 across and 467 down. It is added after the table and so lies over it.
    bubble = std::make_shared<ui::View>(ui::Rect{screen.width / 2 - 35, screen.height - 200 - 35, 70, 70});
    bubble->setBackgroundColor(UIColor::colorWithHexString("8cc152"));
    bubble->setCornerRadius(35);
    pointLbl = makeLabel({0, 20, 70, 20}, 17, ui::Color::white(), ui::TextAlignment::Center);
    bubble->addSubview(pointLbl);
    auto unit = makeLabel({0, 40, 70, 30}, 12, ui::Color::white(), ui::TextAlignment::Center);
    unit->setText("贝壳");
    bubble->addSubview(unit);
    // Hidden until a claim succeeds; completeBtnClick shows it for a second.
    bubble->setHidden(true);
    view()->addSubview(bubble);

    // The controller owns the popup, the share panel and the tips button, so their delegates and
    // handlers point back weakly to avoid a cycle.
    std::weak_ptr<QHTaskHallViewController> weak = std::static_pointer_cast<QHTaskHallViewController>(shared_from_this());
    taskGetView = QHTaskGetSucceedView::make({0, 0, screen.width, screen.height});
    taskGetView->delegate = weak;

    // The panel is made as a link share; the share kind is given back for the screens after.
    auto user = currentUser();
    const int32_t shareModel = user->shareModel;
    // The user object is shared, so nothing may return between this line and the one that puts the
    // value back; otherwise other screens would see 0.
    user->shareModel = 0;
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = weak;
    user->shareModel = shareModel;

    tipsBtn = std::make_shared<ui::Button>(ui::Rect{screen.width - 70, 20, 70, 44});
    tipsBtn->setBackgroundColor(ui::Color::clear());
    tipsBtn->setImage(render::Image::named("home_task_tips"), ui::ControlStateNormal);
    tipsBtn->setExclusiveTouch(true);
    tipsBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->navBarRightButtonClick();
    }, ui::TouchUpInside);
    (navView ? navView : view())->addSubview(tipsBtn);

    // The condition holds once answered_ is set or the screen is gone. The flag is set when the
    // balance request fails and when the list request ends either way, but not when the balance
    // arrives, because the lists are still to come.
    ui::PendingContent::add(shared_from_this(), [weak] {
        auto self = weak.lock();
        return !self || self->answered_;
    });
}

void QHTaskHallViewController::viewWillLayoutSubviews() {
    QHBaseViewController::viewWillLayoutSubviews();
    // A layout pass may come before the table has been made.
    if (table) table->setSeparatorInset({0, 0, 0, 0});
}

void QHTaskHallViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    // Lines run from edge to edge.
    cell.setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    cell.setLayoutMargins({0, 0, 0, 0});
}

void QHTaskHallViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Loading on each appearance, not just the first, refreshes the task states when the user
    // comes back from a task's own screen.
    loadTaskData();
}

// First half of the loading chain. The task list is requested from the success callback, so a
// failed balance request ends the chain here.
void QHTaskHallViewController::loadTaskData() {
    std::weak_ptr<QHTaskHallViewController> weak = std::static_pointer_cast<QHTaskHallViewController>(shared_from_this());
    track(HTTPManager::v6_getConch(
        mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            // The balance is kept as text: a string is stored as it is and a number 120 as "120".
            // Any other type leaves the stored value alone, and the list is loaded all the same.
            // Storing comes before the weak check, so the figure is kept even if the screen has
            // closed.
            if (data.is_string()) GlobalModel::setValue(data.get<std::string>(), "shell");
            else if (data.is_number()) GlobalModel::setValue(data.dump(), "shell");
            if (auto self = weak.lock()) self->loadTaskList();
        },
        [weak](bool shown, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // No list request will follow, so this is the end of the loading and must be marked as
            // such.
            self->answered_ = true;
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        }));
}

void QHTaskHallViewController::loadTaskList() {
    // Both callbacks below take this loading notice down again.
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在加载"), view());
    std::weak_ptr<QHTaskHallViewController> weak = std::static_pointer_cast<QHTaskHallViewController>(shared_from_this());
    track(HTTPManager::v6_getTaskList(
        mustParameters(),
        [weak](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // Adds up whatever isn't finished, including rewards that are ready but not yet
            // claimed. Values 10, 20 and 30 with statuses 0, 1 and 2 give 30.
            auto obtainable = [](const Json& list) {
                int64_t sum = 0;
                for (const auto& record : list)
                    if (intValue(record, "status") != 2) sum += intValue(record, "value");
                return sum;
            };
            // No newcomer list means none: a list left from an earlier answer is not shown again.
            const Json newer = arrayValue(data, "newerStatus");
            const Json today = arrayValue(data, "todayTasks");
            // Anything but an array becomes an empty one, so the section and row counts can rely
            // on size() and empty().
            self->newerDataArray = newer.is_array() ? newer : Json::array();
            self->todayDataArray = today.is_array() ? today : Json::array();
            // Has to be set before the reload, because cellForRow passes it to the balance row.
            self->willGetPoint = obtainable(self->newerDataArray) + obtainable(self->todayDataArray);
            self->table->reloadData();
            self->answered_ = true;
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // The lists from an earlier answer stay on screen after a failure.
            self->answered_ = true;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        }));
}

// With newcomer tasks, section 1 is theirs and section 2 the daily list; without them section 1 is
// the daily list. Section 0 has no list, so callers deal with it first. The reference is to a
// member that the next list answer replaces, so it shouldn't be held on to.
const Json& QHTaskHallViewController::listOf(int64_t section) const {
    return !newerDataArray.empty() && section == 1 ? newerDataArray : todayDataArray;
}

// Returns a copy, or a null Json for the balance section and for a row beyond the list. Those who
// act on a tap test is_object() for that reason.
Json QHTaskHallViewController::recordAt(int64_t section, int64_t row) const {
    if (section == 0 || row < 0) return Json();
    const Json& list = listOf(section);
    return size_t(row) < list.size() ? list[size_t(row)] : Json();
}

// The balance section plus one or two lists; the condition must match listOf.
int64_t QHTaskHallViewController::numberOfSections(ui::TableView&) { return newerDataArray.empty() ? 2 : 3; }

int64_t QHTaskHallViewController::numberOfRows(ui::TableView&, int64_t section) {
    return section == 0 ? 1 : int64_t(listOf(section).size());
}

double QHTaskHallViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == 0 ? QHTaskHallPointCell::cellForHeight() : QHTaskHallCommonCell::cellForHeight();
}

// The 40 is the height of the header built in viewForHeader.
double QHTaskHallViewController::heightForHeader(ui::TableView&, int64_t section) { return section == 0 ? 0.01 : 40; }

ui::ViewPtr QHTaskHallViewController::viewForHeader(ui::TableView&, int64_t section) {
    if (section == 0 || (newerDataArray.empty() && todayDataArray.empty())) return nullptr;
    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, ui::Screen::size().width, 40});
    auto label = makeLabel({15, 12, 60, 20}, 14, UIColor::black95());
    label->setTag(999);
    // The same test as in listOf, so the heading names the list that is really shown below it.
    label->setText(!newerDataArray.empty() && section == 1 ? "新手任务" : "每日任务");
    header->addSubview(label);
    return header;
}

ui::TableViewCellPtr QHTaskHallViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    std::weak_ptr<QHTaskHallViewController> weak = std::static_pointer_cast<QHTaskHallViewController>(shared_from_this());
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<QHTaskHallPointCell>(tableView.dequeueReusableCell("Point"));
        if (!cell) {
            cell = std::make_shared<QHTaskHallPointCell>();
            // Added only when the cell is created. Adding it on each reuse would pile up handlers
            // and open the shop several times for one tap.
            cell->rightBtn->addTarget([weak](ui::Control&) {
                if (auto self = weak.lock()) self->cellRightBtnClick();
            }, ui::TouchUpInside);
        }
        cell->updateData(willGetPoint);
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QHTaskHallCommonCell>(tableView.dequeueReusableCell("Common"));
    if (!cell) {
        cell = std::make_shared<QHTaskHallCommonCell>();
        cell->completeBtn->addTarget([weak](ui::Control& sender) {
            // The cast holds because this handler is attached to completeBtn alone, which is a
            // QHPropertyButton.
            if (auto self = weak.lock()) self->completeBtnClick(static_cast<QHPropertyButton&>(sender));
        }, ui::TouchUpInside);
    }
    // The section and row travel on the button, and completeBtnClick hands them back to recordAt.
    // They are rewritten each time because a reused cell moves to other rows.
    cell->completeBtn->idx = indexPath.section;
    cell->completeBtn->setTag(indexPath.row);
    cell->updateData(recordAt(indexPath.section, indexPath.row));
    return cell;
}

void QHTaskHallViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    const Json record = recordAt(indexPath.section, indexPath.row);
    // Only a task not yet achieved opens its detail screen; claimable and finished ones are just
    // deselected. The balance row has no record and stops here too.
    if (!record.is_object() || intValue(record, "status") != 0) return;
    QHHelper::pushTaskDetailVCByIndex(intValue(record, "index"), navigationController());
}

void QHTaskHallViewController::cellRightBtnClick() {
    // The screen is asked for by name, so this file needs no include for it.
    QHHelper::pushScreenNamed("QHMyShellShopWebViewController", navigationController());
}

void QHTaskHallViewController::navBarRightButtonClick() {
    QHHelper::pushScreenNamed("QHMyShellWebViewController", navigationController());
}

void QHTaskHallViewController::dismissTaskGetSucceedView() {
    // The call names the controller and not the popup, which is why dismissShareButtonsView can
    // make the very same one.
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHTaskHallViewController::didSelectShareBtn() {
    ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHTaskHallViewController::dismissShareButtonsView() {
    ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHTaskHallViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult) {
    // The composer is closed whatever the result was.
    controller.dismissViewController(true);
}

void QHTaskHallViewController::completeBtnClick(QHPropertyButton& button) {
    // Only "领取" claims; one claim at a time.
    if (button.currentTitle() != "领取" || claiming_) return;
    // The button's stored position is turned back into a record. It is a copy, so a list answer
    // arriving during the request doesn't affect it.
    const Json record = recordAt(button.idx, button.tag());
    if (!record.is_object()) return;
    services::Analytics::shared().event("v6_mrrw_click_lq", Json{{"view", className()}});
    // Set only after the checks above, so an early return can't leave it on. Both callbacks clear
    // it; if one didn't, no further claim would be possible on this screen.
    claiming_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    Json parameters = mustParameters();
    parameters["index"] = intValue(record, "index");
    // Carried into the callback by value, since the lists may have been replaced by then.
    const int64_t value = intValue(record, "value");
    std::weak_ptr<QHTaskHallViewController> weak = std::static_pointer_cast<QHTaskHallViewController>(shared_from_this());
    (void)HTTPManager::getReward(
        parameters,
        [weak, value](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            self->claiming_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            self->pointLbl->setText("+" + std::to_string(value));
            self->bubble->setHidden(false);
            // A newer claim's bubble gets its own full second.
            self->bubbleTimer_ = dispatch::after(1.0, [weak] {
                if (auto hall = weak.lock()) hall->bubble->setHidden(true);
            });
            // The balance is text, so it is read as a number first: "120" with a reward of 10
            // becomes "130". Text that doesn't start with a number counts as 0.
            const std::string balance = std::to_string(std::atoll(currentUser()->shell.c_str()) + value);
            currentUser()->shell = balance;
            GlobalModel::setValue(balance, "shell");
            // Posted after both copies of the balance are written, so that listeners read the new
            // figure.
            core::NotificationCenter::defaultCenter().post("NSNotification_TaskHall_ShellChanged");
            // Fetches the balance and lists again, which replaces the sum worked out here and
            // brings the task's new status.
            self->loadTaskData();
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            // Nothing else was changed before the answer, so clearing the flag is enough to let
            // the user try again.
            self->claiming_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(message, 2, self->view());
        });
}
