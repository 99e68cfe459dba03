/*
 * Builds a settings table of three sections: the current user's avatar and name, three links to
 * reading lists, and a switch for the reading mode. A tap on a link pushes a list screen that is
 * told which list to load by the row's index. The switch writes the mode to the user defaults and
 * then notifies the delegate; its starting state is read through QHReadV5Factory when its cell is
 * first made.
 */
#include "reading/QHReadSettingViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/QHIconLabelCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "reading/QHReadListViewController.h"
#include "reading/QHReadV5Factory.h"
#include "reading/ReadingSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

struct ListRow {
    const char* title;
    const char* icon;
};
// The order matters: a row's index here is the `from` value its list is opened with. A new entry
// also needs the row count in numberOfRows and the upper limit in cellForRow raised.
constexpr ListRow kListRows[] = {
    {"浏览历史", "read_setting_look"}, {"我的收藏", "read_setting_fav"}, {"我的分享", "read_setting_share"}};

}  // namespace

// ---- The avatar row

QHReadAvatarCell::QHReadAvatarCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier)
    : ui::TableViewCell(style, reuseIdentifier) {
    avatarImg = std::make_shared<ui::ImageView>(ui::Rect{20, 10, 60, 60});
    avatarImg->setBackgroundColor(ui::Color::clear());
    // Half of the 60-point side, which makes the picture a circle; clipping is needed for the
    // image itself to be cut to it.
    avatarImg->setCornerRadius(30);
    avatarImg->setClipsToBounds(true);
    contentView()->addSubview(avatarImg);
    nameLabel = std::make_shared<ui::Label>(ui::Rect{90, 0, 100, 80});
    nameLabel->setBackgroundColor(ui::Color::clear());
    nameLabel->setFont(UIFont::regular(15));
    nameLabel->setTextColor(UIColor::colorWithRedi(53, 53, 53));
    contentView()->addSubview(nameLabel);
}

// Runs each time the row is asked for, so a reused cell picks up the user's present name and
// picture.
void QHReadAvatarCell::updateData() {
    auto user = currentUser();
    avatarImg->setImageWithURL(user->avatar, render::Image::named("common_default"));
    nameLabel->setText(user->realname);
}

// ---- The page

void QHReadSettingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("设置");
    const auto screen = ui::Screen::size();
    // Leaves 64 points free above and 80 below: on a screen 667 high the table is 523 high and
    // ends at 587.
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64 - 80}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHReadSettingViewController>(shared_from_this());
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table_->setBackgroundColor(ui::Color::clear());
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table_);
}

int64_t QHReadSettingViewController::numberOfRows(ui::TableView&, int64_t section) { return section == 1 ? 3 : 1; }

ui::TableViewCellPtr QHReadSettingViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    if (indexPath.section == 0) {
        auto cell = std::dynamic_pointer_cast<QHReadAvatarCell>(tableView.dequeueReusableCell("QHReadAvatarCell"));
        if (!cell) cell = std::make_shared<QHReadAvatarCell>(ui::TableViewCellStyle::Default, "QHReadAvatarCell");
        cell->updateData();
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::dynamic_pointer_cast<QHIconLabelCell>(tableView.dequeueReusableCell("QHIconLabelCell"));
        if (!cell) cell = std::make_shared<QHIconLabelCell>(ui::TableViewCellStyle::Default, "QHIconLabelCell");
        // The clamp keeps the lookup inside the three entries; a row of 5 would show the last one.
        const auto& row = kListRows[std::clamp<int64_t>(indexPath.row, 0, 2)];
        cell->iconImageView->setImage(render::Image::named(row.icon));
        cell->txtLabel->setText(row.title);
        return cell;
    }
    // Only this row carries the switch, so it has a reuse identifier of its own.
    auto cell = std::dynamic_pointer_cast<QHIconLabelCell>(tableView.dequeueReusableCell("QHIconLabelCellSwitch"));
    // The switch is made together with its cell and stays in it, so a reused cell keeps the state
    // the person left and readModel is not asked again.
    if (!cell) {
        cell = std::make_shared<QHIconLabelCell>(ui::TableViewCellStyle::Default, "QHIconLabelCellSwitch");
        readSwitch_ = std::make_shared<ui::Switch>();
        readSwitch_->sizeToFit();
        const auto size = readSwitch_->frame();
        // Needs the size from sizeToFit. A switch of 51 by 31 on a 375-wide screen sits at x 304
        // and y 7, which is 20 points from the edge and centred in 45.
        readSwitch_->setFrame({ui::Screen::size().width - 20 - size.width, (45 - size.height) / 2, size.width, size.height});
        readSwitch_->setBackgroundColor(ui::Color::clear());
        // Any mode other than 0 shows as on. The state is set before the handler is attached, so
        // this cannot store the mode or notify the delegate.
        readSwitch_->setOn(QHReadV5Factory::readModel() != 0);
        // The page holds the switch and the switch holds this handler, so a strong pointer would
        // keep the page alive for good.
        std::weak_ptr<QHReadSettingViewController> weak =
            std::static_pointer_cast<QHReadSettingViewController>(shared_from_this());
        readSwitch_->addTarget(
            [weak](ui::Control& sender) {
                if (auto self = weak.lock()) self->readSwitchBtnClick(static_cast<ui::Switch&>(sender));
            },
            ui::ValueChanged);
        cell->contentView()->addSubview(readSwitch_);
    }
    cell->iconImageView->setImage(render::Image::named("read_setting_read"));
    cell->txtLabel->setText("微读模式");
    // Safe to leave hidden on reuse, because the list rows come from a different reuse identifier
    // and keep their arrows.
    cell->arrowImageView->setHidden(true);
    return cell;
}

double QHReadSettingViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == 0 ? QHReadAvatarCell::cellForHeight() : QHIconLabelCell::cellForHeight();
}

void QHReadSettingViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    // Taps on the avatar and switch rows are only deselected; the mode changes through the switch
    // itself.
    if (indexPath.section == 1) getReadListFrom(indexPath.row);
}

void QHReadSettingViewController::getReadListFrom(int64_t from) {
    auto navigation = navigationController();
    // Without a navigation controller there is nowhere to push, so the tap does nothing.
    if (!navigation) return;
    auto list = std::make_shared<QHReadListViewController>();
    // Set before the push, so the list knows its source by the time it is shown.
    list->from = from;
    list->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(list, true);
}

void QHReadSettingViewController::readSwitchBtnClick(ui::Switch& sender) {
    // Stored before the delegate is told, so a listener that reads the mode in its callback gets
    // the new value. The mode is stored even when no delegate is left.
    core::UserDefaults::standard().setInteger(QHReadV5Factory::kReadModelKey, sender.isOn() ? 1 : 0);
    if (auto listener = delegate.lock()) listener->didSelectSettingViewAtIndex(3);
}

void QHReadSettingViewController::readBtnClick(ui::Button& sender) {
    // Flipped first, because the value stored below is the button's new state.
    sender.setSelected(!sender.isSelected());
    core::UserDefaults::standard().setInteger(QHReadV5Factory::kReadModelKey, sender.isSelected() ? 1 : 0);
    if (auto listener = delegate.lock()) {
        listener->didSelectSettingViewAtIndex(3);
        if (auto navigation = navigationController()) navigation->popViewController(true);
    }
}
