/*
 * Draws the user's own page: a header with avatar, name, level icon, company and three counters,
 * above a table of menu rows. Header and rows take their contents from currentUser() and a
 * constant row table, and notifications from other pages trigger a redraw from the record, so a
 * value has to be stored before its notification is posted. loadTopView must run before any of the
 * update methods, as it creates the views they write to. Taps end in a pushed screen, mostly
 * chosen by class name.
 */
#include "profile/QHMineViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "foundation/QHIconLabelCell.h"
#include "platform/net/ImageLoader.h"
#include "platform/render/Image.h"
#include "platform/services/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/LabValueButton.h"
#include "profile/MessageStore.h"
#include "shell/AppDelegate.h"
#include "shell/UnreadMessageBadge.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {


// One menu row: image name, title, the event logged on a tap and the class name of the screen to
// push. A null screen marks a row that didSelectRow opens through a QHHelper method of its own.
struct Row {
    const char* icon;
    const char* title;
    const char* event;
    const char* screen;
};
// Each section has room for four rows. Sections 0 and 2 fill only two, and their remaining slots
// hold null pointers that must not be turned into strings.
const Row kRows[3][4] = {
    {{"mine_renzheng_v6", "认证升级", "v6_wd_click_rzsj", "QHAuthenUpgrateViewController"},
     {"mine_kehu_v6", "客户/团队管理", "v6_wd_click_khtd", "QHCustomerTeamManageController"}},
    {{"mine_shoucang_v6", "我的收藏", "v6_wd_click_sc", "QHMyCollectViewController"},
     {"mine_peer", "我的交流", "v6_wd_click_jl", "QHMinePeersViewController"},
     {"mine_jihuashu_v6", "我的计划书", "v6_wd_click_jhs", "QHLifeInsurancePlanViewController"},
     {"mine_fenxiang_v6", "分享APP", "v6_wd_click_fxapp", nullptr}},
    {{"mine_yijianfankui_v6", "意见反馈", "v6_wd_click_yjfk", nullptr},
     {"mine_shezhi_v6", "设置", "v6_wd_click_sz", "QHSystemSettingViewController"}},
};
// The number of filled rows in each section of kRows; a row added there stays invisible until its
// count is raised here.
const int64_t kRowCounts[3] = {2, 4, 2};

// The shared bounds check for every lookup by path. Section 0, row 2 gives null although the array
// has a slot there, because the count for that section is 2.
const Row* rowAt(const ui::IndexPath& path) {
    if (path.section < 0 || path.section > 2 || path.row < 0 || path.row >= kRowCounts[path.section]) return nullptr;
    return &kRows[path.section][path.row];
}

}  // namespace

// Builds the views first and registers the observers afterwards, since their handlers use the
// table, labels and buttons without checking for null. The handlers hold the page weakly, and the
// observers are kept in observers_.
void QHMineViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // The header reaches to the top of the window and brings its own buttons, so the base class's
    // bar is hidden.
    if (navView) navView->setHidden(true);
    loadTopView();

    auto weak = std::weak_ptr<QHMineViewController>(std::static_pointer_cast<QHMineViewController>(shared_from_this()));
    auto& center = core::NotificationCenter::defaultCenter();
    // Shared by the four notifications below, after which any part of the header may have changed.
    // Each registration gets its own copy of the closure.
    auto refresh = [weak](const core::Notification&) {
        if (auto self = weak.lock()) {
            self->updateTopViewData();
            self->table->reloadData();
        }
    };
    observers_.push_back(center.addObserver("NSNotification_MineSetting_Change_MyAvatar", [weak](const core::Notification& note) {
        if (auto self = weak.lock()) self->getNewAvatar(note.object);
    }));
    for (const char* name : {"NSNotification_TaskHall_ShellChanged", "NSNotification_Login_Success",
                             "NSNotification_Mine_MoneyChanged", "NSNotification_Mine_shimingrenzheng"})
        observers_.push_back(center.addObserver(name, refresh));
    observers_.push_back(center.addObserver("NSNotification_Mine_Certification", [weak](const core::Notification&) {
        if (auto self = weak.lock()) {
            self->table->reloadData();
            self->updateTopViewData();
        }
    }));
    observers_.push_back(center.addObserver("NSNotification_Mine_redGoods", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->getRedGoods();
    }));
    observers_.push_back(center.addObserver("NSNotification_Mine_Activate", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->activateSuccess();
    }));
    observers_.push_back(center.addObserver("NSNotification_home_updatePushMessage", [weak](const core::Notification&) {
        if (auto self = weak.lock()) self->checkMessageIsHaveNORead();
    }));

    // The shell count is fetched once, when the page loads. An answer that cannot be turned into
    // text is ignored, and a failure is silent, so the counter keeps showing the stored number.
    track(HTTPManager::v6_getConch(
        currentUser()->mustParameters(),
        [](bool, const api::Message&, const Json& data) {
            // Storing reloads the user, whose announcement redraws the counter.
            if (auto text = json_convert::toText(data)) GlobalModel::setValue(*text, "shell");
        },
        [](bool, const api::Message&) {}));
}

// Runs on each appearance, so the badge is counted again after the person comes back from the
// message pages. Without a user id nothing is counted.
void QHMineViewController::viewDidAppear(bool animated) {
    QHBaseViewController::viewDidAppear(animated);
    if (currentUser()->userid) checkMessageIsHaveNORead();
}

// Lays out everything from the screen width w. At w = 375 the header is 296.25 high: 221.25 of
// blue, the 65 high counter strip, and 10 left clear below it. The order of the addSubview calls
// matters, because later views lie on top and get the taps first.
void QHMineViewController::loadTopView() {
    const double w = ui::Screen::size().width;
    const double h = ui::Screen::size().height;
    const double headerHeight = 0.79 * w;
    auto weak = std::weak_ptr<QHMineViewController>(std::static_pointer_cast<QHMineViewController>(shared_from_this()));
    // Turns a member function into a tap handler that holds the page weakly; a strong pointer
    // would form a cycle, as the page owns the buttons that own the handlers.
    auto action = [weak](void (QHMineViewController::*method)()) {
        return [weak, method](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*method)();
        };
    };

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, w, headerHeight});
    header->setBackgroundColor(ui::Color::clear());

    auto blue = std::make_shared<ui::View>(ui::Rect{0, 0, w, headerHeight - 75});
    blue->setBackgroundColor(UIColor::brandBlue());
    blue->setClipsToBounds(true);
    auto earth = std::make_shared<ui::ImageView>(render::Image::named("mine_earth"));
    const auto earthSize = earth->sizeThatFits({0, 0});
    // Centred across the width, with its lower edge on the lower edge of the blue area; whatever
    // is too tall or too wide is clipped by the parent.
    earth->setFrame({(w - earthSize.width) / 2, blue->frame().height - earthSize.height, earthSize.width, earthSize.height});
    blue->addSubview(earth);
    header->addSubview(blue);

    auto strip = std::make_shared<ui::View>(ui::Rect{0, blue->frame().height, w, 65});
    strip->setBackgroundColor(ui::Color::white());
    header->addSubview(strip);
    // Three equal thirds of the width, 125 each at 375, with the separators at 125 and 250.
    moneyBtn = LabValueButton::make({0, 0, w / 3, 65});
    redGoodsBtn = LabValueButton::make({w / 3, 0, w / 3, 65});
    beiKeBtn = LabValueButton::make({2 * w / 3, 0, w / 3, 65});
    moneyBtn->addTarget(action(&QHMineViewController::moneyBtnClick), ui::TouchUpInside);
    redGoodsBtn->addTarget(action(&QHMineViewController::redGoodsBtnClick), ui::TouchUpInside);
    beiKeBtn->addTarget(action(&QHMineViewController::beiKeBtnClick), ui::TouchUpInside);
    for (const auto& button : {moneyBtn, redGoodsBtn, beiKeBtn}) strip->addSubview(button);
    for (double x : {w / 3, 2 * w / 3}) {
        auto separator = std::make_shared<ui::View>(ui::Rect{x, 10, 0.5, 35});
        separator->setBackgroundColor(UIColor::grayf6());
        strip->addSubview(separator);
    }

    // The person button covers the blue area; the avatar and texts lie over it and let taps through.
    auto personArea = std::make_shared<ui::Button>(blue->frame());
    personArea->addTarget(action(&QHMineViewController::personBtnClick), ui::TouchUpInside);
    header->addSubview(personArea);

    // Avatar size and position scale with the header. At a width of 375 the side is about 88.9 and
    // the top about 68.1.
    const double side = 0.3 * headerHeight;
    const double top = 0.23 * headerHeight;
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{(w - side) / 2, top, side, side});
    // Half the side makes the square a circle, and the clipping set below cuts the picture to it.
    avatarImg->setCornerRadius(side / 2);
    avatarImg->setBorderWidth(2);
    avatarImg->setBorderColor(ui::Color::white());
    avatarImg->setClipsToBounds(true);
    avatarImg->setUserInteractionEnabled(false);
    // Five points larger than the avatar on every side, so both circles share one centre. It is a
    // separate view because its half transparency must not affect the picture.
    auto ring = std::make_shared<ui::View>(ui::Rect{avatarImg->frame().x - 5, top - 5, side + 10, side + 10});
    ring->setBackgroundColor(ui::Color::clear());
    ring->setCornerRadius((side + 10) / 2);
    ring->setBorderWidth(1);
    ring->setBorderColor(ui::Color::white());
    ring->setAlpha(0.5);
    ring->setUserInteractionEnabled(false);
    header->addSubview(ring);
    header->addSubview(avatarImg);

    // Only the vertical position is final here. updateTopViewData later fits the width to the name
    // and places the level icon and the company beside and below it.
    nameLabel = std::make_shared<ui::Label>(ui::Rect{0, ring->frame().maxY() + 10, w, 18});
    nameLabel->setTextColor(ui::Color::white());
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextAlignment(ui::TextAlignment::Center);
    nameLabel->setUserInteractionEnabled(false);
    header->addSubview(nameLabel);
    levalIcon = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 12, 12});
    levalIcon->setUserInteractionEnabled(false);
    header->addSubview(levalIcon);
    companyLabel = std::make_shared<ui::Label>(ui::Rect{0, nameLabel->frame().maxY() + 7, w, 15});
    companyLabel->setTextColor(ui::Color::white());
    companyLabel->setFont(UIFont::regular(11));
    companyLabel->setTextAlignment(ui::TextAlignment::Center);
    companyLabel->setUserInteractionEnabled(false);
    header->addSubview(companyLabel);

    // Added after the person area, so taps on this corner open the messages and not the personal
    // settings. The same holds for the button in the right corner.
    messageBtn = std::make_shared<ui::Button>(ui::Rect{12, 20, 44, 44});
    messageBtn->setImage(render::Image::named("home_msg"));
    messageBtn->addTarget(action(&QHMineViewController::messageBtnClick), ui::TouchUpInside);
    header->addSubview(messageBtn);
    auto personBtn = std::make_shared<ui::Button>(ui::Rect{w - 12 - 44, 20, 44, 44});
    personBtn->setImage(render::Image::named("mine_person"));
    personBtn->addTarget(action(&QHMineViewController::personBtnClick), ui::TouchUpInside);
    header->addSubview(personBtn);

    // x is 31 and the width 13, so the badge ends exactly at the right edge of the 44 wide button.
    // It stays hidden until messages have been counted.
    redPoint = std::make_shared<ui::Label>(ui::Rect{44 - 13, 5, 13, 13});
    redPoint->setBackgroundColor(UIColor::red());
    redPoint->setCornerRadius(6);
    redPoint->setClipsToBounds(true);
    redPoint->setTextColor(ui::Color::white());
    redPoint->setFont(ui::Font::boldSystem(9));
    redPoint->setTextAlignment(ui::TextAlignment::Center);
    redPoint->setHidden(true);
    messageBtn->addSubview(redPoint);

    table = std::make_shared<ui::TableView>(ui::Rect{0, 0, w, h - 49}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    // A blue sheet one screen high, placed above the table's content. Pulling the table down then
    // uncovers more blue instead of the page's background.
    auto above = std::make_shared<ui::View>(ui::Rect{0, -h, w, h});
    above->setBackgroundColor(UIColor::brandBlue());
    table->addSubview(above);
    auto self = std::static_pointer_cast<QHMineViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableHeaderView(header);
    view()->addSubview(table);

    // Has to come after the table is created, because the update also reloads it.
    updateTopViewData();
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_setRealName", [weak](const core::Notification&) {
            if (auto self = weak.lock()) self->updateTopViewData();
        }));
}

// Level 0 has an icon only when an end date is present. An empty result means no icon, and the
// caller then clears the image.
std::string QHMineViewController::levelIconName(int64_t agentLevel, const std::string& sEndDate) {
    switch (agentLevel) {
    case 0: return notEmpty(sEndDate) ? "mine_userIcon_normal" : "";
    case 1: return "mine_userIcon_rz";
    case 2: return "mine_userIcon_zs";
    case 3: return "mine_userIcon_gz";
    default: return "";
    }
}

// Writes the header anew from the user record and reloads the rows. It can be called any number of
// times: positions come from the screen width and the name label's unchanged y, so nothing drifts.
void QHMineViewController::updateTopViewData() {
    const double w = ui::Screen::size().width;
    auto model = currentUser();
    avatarImg->setImageWithURL(model->avatar, render::Image::named("common_default_person"));

    nameLabel->setText(model->realname);
    auto nameFrame = nameLabel->frame();
    // The label is shrunk to the measured text so that the level icon can follow the name
    // directly. With w = 375 and a name 60 wide, the label starts at 157.5 and the icon at 222.5.
    const auto fitted = nameLabel->sizeThatFits({0, 0});
    nameFrame.width = fitted.width;
    // An empty name still takes 18 points, which keeps the company line from moving up.
    nameFrame.height = std::max(fitted.height, 18.0);
    nameFrame.x = (w - nameFrame.width) / 2;
    nameLabel->setFrame(nameFrame);
    levalIcon->setFrame({nameFrame.maxX() + 5, nameFrame.y + (nameFrame.height - 12) / 2, 12, 12});
    const auto icon = levelIconName(model->agent_level, model->s_end_date);
    levalIcon->setImage(icon.empty() ? nullptr : render::Image::named(icon));

    companyLabel->setText(model->company);
    companyLabel->setFrame({0, nameFrame.maxY() + 7, w, 15});

    const auto nameFont = UIFont::regular(12);
    const auto valueFont = UIFont::regular(15);
    moneyBtn->setName("我的余额", UIColor::black05(), nameFont);
    // A missing amount is shown as "0元", so the counter is not left with the unit alone. The shell
    // counter below does the same.
    moneyBtn->setValue((notEmpty(model->money) ? model->money : "0") + "元", UIColor::colorWithHexString("ff9400"), valueFont);
    moneyBtn->exchangeNameValueFrame();
    drawRedGoods();
    beiKeBtn->setName("贝壳", UIColor::black05(), nameFont);
    beiKeBtn->setValue((notEmpty(model->shell) ? model->shell : "0") + "个", UIColor::colorWithHexString("68c40a"), valueFont);
    beiKeBtn->exchangeNameValueFrame();
    table->reloadData();
}

// Kept apart from updateTopViewData so that the red packet notification can redraw this one
// counter without touching the rest.
void QHMineViewController::drawRedGoods() {
    redGoodsBtn->setName("我的红包", UIColor::black05(), UIFont::regular(12));
    redGoodsBtn->setValue(std::to_string(currentUser()->red) + "个", UIColor::colorWithHexString("fd5632"), UIFont::regular(15));
    redGoodsBtn->exchangeNameValueFrame();
}

// Sends no request; the number is whatever the user record holds when the notification arrives.
void QHMineViewController::getRedGoods() { drawRedGoods(); }

// Reads the message store from its file again on every call, so changes made by other pages are
// counted without keeping a copy here.
void QHMineViewController::checkMessageIsHaveNORead() {
    const Json list = profile::readMessageStore(profile::messageStorePath());
    showUnreadCount(*redPoint, profile::unreadMessageCount(list));
    auto frame = redPoint->frame();
    // Set after showUnreadCount, so the badge starts at 31 whatever x that call leaves in the
    // frame.
    frame.x = 44 - 13;
    redPoint->setFrame(frame);
}

// Shows the picture just chosen on the settings page from its local file, whose path comes under
// the "avatar" key. Without a path the avatar is blanked.
void QHMineViewController::getNewAvatar(const Json& object) {
    auto path = strValue(object, "avatar");
    // An earlier decode is cancelled first, even when no path came, so that an older picture
    // cannot land on top of the newer state.
    avatarLoad_.cancel();
    if (!path) {
        avatarImg->setImage(nullptr);
        return;
    }
    // The file the person chose is read on a worker, for the avatar's pixels, and shown when it
    // lands: the window never waits for it.
    const ui::Size fit{avatarImg->bounds().width * ui::Screen::scale(), avatarImg->bounds().height * ui::Screen::scale()};
    // The decode holds only the image view, and weakly, so a result that lands after the page has
    // closed is dropped.
    std::weak_ptr<ui::ImageView> shown = avatarImg;
    avatarLoad_ = net::ImageLoader::shared().decode(
        [file = *path, fit]() -> net::Decoded { return render::Image::fromFile(file, fit); },
        [shown](const net::Decoded& decoded) {
            if (auto view = shown.lock()) view->setImage(std::static_pointer_cast<const render::Image>(decoded));
        });
}

// The new type is written to the record before the rows are drawn again.
void QHMineViewController::activateSuccess() {
    GlobalModel::setValue("2", "type");
    table->reloadData();
}

// Adds this page's class name to each event, so the same event can be told apart by the page it
// came from.
void QHMineViewController::logEvent(const std::string& event) {
    services::Analytics::shared().event(event, Json{{"view", className()}});
}

void QHMineViewController::push(const std::string& name) { QHHelper::pushScreenNamed(name, navigationController()); }

// The message and balance buttons open their screens without logging; the person, red packet and
// shell buttons log an event first.
void QHMineViewController::messageBtnClick() { push("QHMessageCategoryViewController"); }
void QHMineViewController::personBtnClick() {
    logEvent("v6_wd_click_grsz");
    push("QHMineSettingViewController");
}
void QHMineViewController::moneyBtnClick() { push("QHAccountRechargeViewController"); }
void QHMineViewController::redGoodsBtnClick() {
    logEvent("v6_wd_click_hb");
    push("QHRedGoodsViewController");
}
void QHMineViewController::beiKeBtnClick() {
    logEvent("v6_wd_click_bk");
    push("QHMyShellShopWebViewController");
}

// An empty name stands for a path outside the table, and cellForRow then clears the image instead
// of looking one up.
std::string QHMineViewController::getIconImgNameWith(const ui::IndexPath& path) {
    auto row = rowAt(path);
    return row ? row->icon : "";
}

std::string QHMineViewController::getLabelTextWith(const ui::IndexPath& path) {
    auto row = rowAt(path);
    return row ? row->title : "";
}

// Only two rows have a text on the right, and they are found by position: the certification row at
// 0, 0 and the sharing row at 1, 3. If rows move in kRows, these numbers must follow. A user who
// is not logged in gets no level text, and any level other than 0 counts as certified.
std::string QHMineViewController::getValueLabelTextWith(const ui::IndexPath& path) const {
    if (!rowAt(path)) return "";
    if (path.section == 0 && path.row == 0) {
        auto model = currentUser();
        if (!model->isLogin()) return "";
        return model->agent_level != 0 ? "当前等级: 认证用户" : "当前等级: 普通用户";
    }
    if (path.section == 1 && path.row == 3) return "邀请好友,红包积分送不停";
    return "";
}

// The section is checked before it is used as an index, and an unknown one has no rows.
int64_t QHMineViewController::numberOfRows(ui::TableView&, int64_t section) {
    return section >= 0 && section < 3 ? kRowCounts[section] : 0;
}

// All rows share one kind of cell, so image, title and value are set on every call, empty ones
// included; otherwise a reused cell would keep the text of its former row.
ui::TableViewCellPtr QHMineViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHIconLabelCell>(tableView.dequeueReusableCell("QHMineCell"));
    if (!cell) {
        cell = std::make_shared<QHIconLabelCell>(ui::TableViewCellStyle::Default, "QHMineCell");
        auto frame = cell->txtLabel->frame();
        frame.width = 150;
        cell->txtLabel->setFrame(frame);
    }
    const auto icon = getIconImgNameWith(path);
    cell->iconImageView->setImage(icon.empty() ? nullptr : render::Image::named(icon));
    cell->txtLabel->setText(getLabelTextWith(path));
    cell->valueLabel->setText(getValueLabelTextWith(path));
    return cell;
}

double QHMineViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return QHIconLabelCell::cellForHeight(); }
double QHMineViewController::heightForHeader(ui::TableView&, int64_t section) { return section == 0 ? 0.01 : 5; }
// Between two sections the footer's 5 and the next header's 5 add up to a gap of 10, and the last
// section also ends with 10.
double QHMineViewController::heightForFooter(ui::TableView&, int64_t section) { return section == 2 ? 10 : 5; }

// The tap is logged before any navigation. The two rows with a null screen are caught by position
// and handed to their helpers; the remaining rows push the class named in kRows. The positions
// have to be kept in step with that table.
void QHMineViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    auto row = rowAt(path);
    if (!row) return;
    logEvent(row->event);
    auto navigation = navigationController();
    if (path.section == 1 && path.row == 3) return QHHelper::pushInviteFriendVCWithnavigation(navigation);
    if (path.section == 2 && path.row == 0) return QHHelper::pushFeedBackVCWithNavigation(navigation);
    if (row->screen) push(row->screen);
}
