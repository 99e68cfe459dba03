#include "team/QHCustomerTeamManageController.h"

#include "platform/render/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRegistry.h"
#include "team/TeamSupport.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
struct Row {
    const char* image;
    const char* title;
    const char* screen;
};
const Row kRows[] = {{"mine_kehu_dingzhi", "客户定制", "QHCustomizationViewController"},
                     {"mine_kehu_team", "我的团队", "QHMineMyTeamViewController"},
                     {"mine_kehu_archive", "我的业绩档案", "QHMyArchiveViewController"}};
const Row* rowAt(const ui::IndexPath& path) {
    return path.section == 0 && path.row >= 0 && path.row < 3 ? &kRows[path.row] : nullptr;
}
}  // namespace

QHCustomerTeamManageCell::QHCustomerTeamManageCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier) {}

std::shared_ptr<QHCustomerTeamManageCell> QHCustomerTeamManageCell::make() {
    auto cell = std::make_shared<QHCustomerTeamManageCell>();
    const double w = ui::Screen::size().width;
    cell->setBackgroundColor(ui::Color::white());
    cell->icon = std::make_shared<ui::ImageView>(ui::Rect{15, 15, 40, 40});
    cell->contentView()->addSubview(cell->icon);
    cell->titleLabel = std::make_shared<ui::Label>(ui::Rect{65, 18, w - 110, 17});
    cell->titleLabel->setFont(UIFont::regular(15));
    cell->titleLabel->setTextColor(UIColor::black35());
    cell->contentView()->addSubview(cell->titleLabel);
    cell->detailLabel = std::make_shared<ui::Label>(ui::Rect{65, 42, w - 110, 15});
    cell->detailLabel->setFont(UIFont::regular(13));
    cell->detailLabel->setTextColor(UIColor::black95());
    cell->contentView()->addSubview(cell->detailLabel);
    auto arrow = std::make_shared<ui::ImageView>(render::Image::named("common_arrow_83"));
    const auto size = arrow->sizeThatFits({0, 0});
    arrow->setFrame({w - 15 - size.width, (70 - size.height) / 2, size.width, size.height});
    cell->contentView()->addSubview(arrow);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 69, w, 1});
    line->setBackgroundColor(UIColor::grayf6());
    cell->contentView()->addSubview(line);
    return cell;
}

std::string QHCustomerTeamManageController::getIconImgNameWith(const ui::IndexPath& path) {
    auto row = rowAt(path);
    return row ? row->image : "";
}
std::string QHCustomerTeamManageController::getTitleTextWith(const ui::IndexPath& path) {
    auto row = rowAt(path);
    return row ? row->title : "";
}
std::string QHCustomerTeamManageController::screenFor(const ui::IndexPath& path) {
    auto row = rowAt(path);
    return row ? row->screen : "";
}

void QHCustomerTeamManageController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("客户/团队管理");
    table = team::addTable(*this, true);
}

ui::TableViewCellPtr QHCustomerTeamManageController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHCustomerTeamManageCell>(tableView.dequeueReusableCell(QHCustomerTeamManageCell::kReuseIdentifier));
    if (!cell) cell = QHCustomerTeamManageCell::make();
    cell->icon->setImage(render::Image::named(getIconImgNameWith(path)));
    cell->titleLabel->setText(getTitleTextWith(path));
    cell->detailLabel->setText(getLabelTextWith(path));
    return cell;
}

void QHCustomerTeamManageController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    auto navigation = navigationController();
    auto next = ui::ScreenRegistry::shared().make(screenFor(path));
    if (!navigation || !next) return;
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}
