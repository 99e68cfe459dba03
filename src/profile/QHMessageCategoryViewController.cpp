/*
 * Shows the message categories, each with its unread count and a title from the message store. The
 * store is read from its file into dataArray when the page appears and when a push message
 * notification arrives, and the reloaded rows then search it for their own category. Rows count
 * from 0 and categories from 1, so row + 1 is the category both in the cell and in the list that a
 * tap opens.
 */
#include "profile/QHMessageCategoryViewController.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "foundation/JsonData.h"
#include "foundation/QHHelper.h"
#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "profile/MessageStore.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

struct Category {
    const char* icon;
    const char* name;
};
// The order is the numbering: the entry at index 0 is category 1 and the one at index 5 is
// category 6. Moving an entry would put its name over another category's messages.
const Category kCategories[6] = {{"home_msg_sys", "系统消息"},     {"home_msg_activity", "活动消息"},
                                 {"home_msg_talk", "聊天消息"},    {"home_msg_feedback1", "反馈建议回执"},
                                 {"home_msg_task", "任务消息"},    {"home_msg_team", "团队消息"}};


}  // namespace

QHMessageCategoryCell::QHMessageCategoryCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

// The cell is laid out for a row 70 high: the arrow is centred by (70 - 15) / 2 = 27.5 and the
// separator takes the last point, 69 to 70.
std::shared_ptr<QHMessageCategoryCell> QHMessageCategoryCell::make() {
    auto cell = std::make_shared<QHMessageCategoryCell>();
    const double w = ui::Screen::size().width;
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->iconImg = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 40, 40});
    cell->iconImg->setCornerRadius(20);
    cell->iconImg->setClipsToBounds(true);
    cell->contentView()->addSubview(cell->iconImg);
    cell->titleLabel = std::make_shared<ui::Label>(ui::Rect{67, 18, 200, 16});
    cell->titleLabel->setFont(UIFont::regular(15));
    cell->titleLabel->setTextColor(UIColor::black35());
    cell->contentView()->addSubview(cell->titleLabel);
    cell->detailLabel = std::make_shared<ui::Label>(ui::Rect{67, 41, 200, 13});
    cell->detailLabel->setFont(UIFont::regular(12));
    cell->detailLabel->setTextColor(UIColor::black95());
    cell->contentView()->addSubview(cell->detailLabel);
    cell->redLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, 13, 13});
    cell->redLabel->setBackgroundColor(UIColor::red());
    cell->redLabel->setCornerRadius(6);
    cell->redLabel->setClipsToBounds(true);
    cell->redLabel->setTextColor(ui::Color::white());
    cell->redLabel->setFont(ui::Font::boldSystem(9));
    cell->redLabel->setTextAlignment(ui::TextAlignment::Center);
    cell->redLabel->setHidden(true);
    cell->contentView()->addSubview(cell->redLabel);
    cell->arrowImg = std::make_shared<ui::ImageView>(ui::Rect{w - 15 - 8, (70 - 15) / 2.0, 8, 15});
    cell->arrowImg->setImage(render::Image::named("common_arrow_83"));
    cell->contentView()->addSubview(cell->arrowImg);
    cell->line = std::make_shared<ui::View>(ui::Rect{0, 69, w, 1});
    cell->line->setBackgroundColor(UIColor::grayf6());
    cell->contentView()->addSubview(cell->line);
    return cell;
}

void QHMessageCategoryCell::updateData(const Json& store, const ui::IndexPath& indexPath) {
    // Rows outside 0 to 5 leave the cell as it was, since kCategories has no entry for them.
    if (indexPath.row < 0 || indexPath.row > 5) return;
    const int64_t category = indexPath.row + 1;
    const auto& entry = kCategories[indexPath.row];
    iconImg->setImage(render::Image::named(entry.icon));
    titleLabel->setText(entry.name);
    auto titleFrame = titleLabel->frame();
    // The title shrinks to its text so that the badge can follow it: a title 60 wide ends at 67 +
    // 60 = 127 and the badge starts at 134.
    titleFrame.width = titleLabel->sizeThatFits({0, 0}).width;
    titleLabel->setFrame(titleFrame);

    // A reused cell may still have a wide, visible badge, so it goes back to 13 wide and hidden
    // before the new count is looked up.
    redLabel->setFrame({titleFrame.maxX() + 7, titleFrame.y + (titleFrame.height - 13) / 2, 13, 13});
    redLabel->setHidden(true);
    const int64_t count = profile::unreadMessageCount(store, category);
    if (count > 0) {
        redLabel->setText(std::to_string(count));
        redLabel->setHidden(false);
        auto frame = redLabel->frame();
        // Keeps the badge at least 13 wide: a text 5 wide gives 11 and stays at 13, one 16 wide
        // gives 22.
        frame.width = std::max(13.0, redLabel->sizeThatFits({0, 0}).width + 6);
        redLabel->setFrame(frame);
    }

    std::optional<std::string> newest;
    if (store.is_array()) {
        for (const auto& record : store) {
            if (!record.is_object() || longValue(record, "category") != category) continue;
            // The first record of the category in the store's order decides. If its title is empty
            // the row shows the text for no messages; later records are not tried.
            newest = strValue(record, "title");
            break;
        }
    }
    detailLabel->setText(notEmpty(newest) ? *newest : "暂无消息");
}

void QHMessageCategoryViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("消息");
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    table->setTableFooterView(std::make_shared<ui::View>());
    auto self = std::static_pointer_cast<QHMessageCategoryViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);

    std::weak_ptr<QHMessageCategoryViewController> weak = self;
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        "NSNotification_home_updatePushMessage", [weak](const core::Notification&) {
            if (auto page = weak.lock()) page->updateDataList();
        }));
}

// Reads the store anew on each appearance, so changes made to it while another page was shown
// appear on the way back.
void QHMessageCategoryViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    filePath = profile::messageStorePath();
    dataArray = profile::readMessageStore(filePath);
    table->reloadData();
}

void QHMessageCategoryViewController::updateDataList() {
    // The notification can arrive before the page first appears, when the path is not set yet.
    if (filePath.empty()) filePath = profile::messageStorePath();
    dataArray = profile::readMessageStore(filePath);
    table->reloadData();
}

ui::TableViewCellPtr QHMessageCategoryViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHMessageCategoryCell>(tableView.dequeueReusableCell(QHMessageCategoryCell::kReuseIdentifier));
    if (!cell) cell = QHMessageCategoryCell::make();
    cell->updateData(dataArray, path);
    return cell;
}

void QHMessageCategoryViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    auto list = ui::ScreenRegistry::shared().make("QHMyMessageViewController");
    auto navigation = navigationController();
    if (!list || !navigation) return;
    // Set before the push, so the list has its category before it is shown.
    setScreenValue(list, "category", path.row + 1);
    list->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(list, true);
}
