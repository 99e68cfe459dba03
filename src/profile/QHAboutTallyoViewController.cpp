/*
 * Shows a grouped table under a header with the logo and version; its rows open the feature guide,
 * the user agreement or an alert with contact details. viewDidLoad builds the table and makes the
 * controller its data source and delegate, and the table then calls back for cells and taps. What
 * a section and row stand for is settled separately by the row counts, the titles in cellForRow
 * and the actions in didSelectRow, so a new row has to be added to all three.
 */
#include "profile/QHAboutTallyoViewController.h"

#include "foundation/QHLabelValueCell.h"
#include "platform/core/Bundle.h"
#include "platform/core/Settings.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "shell/QHGuideViewController.h"
#include "tools/Extensions/UIFontAdditions.h"
#include "web/QHUserAgreementViewController.h"

// The settings are read on each call, so the alert shows the values they hold at the time of the
// tap.
std::string QHAboutTallyoViewController::contactMessage() {
    const auto& settings = core::Settings::shared();
    return "“Tallyo”APP软件是" + settings.string("profile.makerName") +
           "开发的一款为保险代理人提供相关展业辅助的专业软件。\n\n联系电话：" + settings.string("profile.servicePhone") +
           "\n客服QQ：" + settings.string("profile.serviceQQ") + "\n微信号：" + settings.string("profile.serviceWeChat");
}

void QHAboutTallyoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("关于Tallyo");
    const auto screen = ui::Screen::size();
    // The table starts 64 down and is 64 shorter than the screen, so its end meets the bottom
    // edge: 504 high on a screen of 568.
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Grouped);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());

    auto header = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 190});
    auto logo = std::make_shared<ui::ImageView>(render::Image::named("login_logo"));
    const auto size = logo->sizeThatFits({0, 0});
    // Centres the logo in the 190-high header: at 80 by 80 on a 320-wide screen it sits at 120,
    // 55. The version label then runs from 145 to 185; a logo higher than 90 would push that label
    // past the header's end.
    logo->setFrame({(screen.width - size.width) / 2, (190 - size.height) / 2, size.width, size.height});
    header->addSubview(logo);
    auto version = std::make_shared<ui::Label>(ui::Rect{0, logo->frame().maxY() + 10, screen.width, 40});
    version->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    version->setTextColor(ui::Color::black());
    version->setTextAlignment(ui::TextAlignment::Center);
    version->setText("Tallyo " + core::Bundle::shortVersion());
    header->addSubview(version);
    table->setTableHeaderView(header);

    // The controller must already be owned by a shared pointer here, or shared_from_this throws.
    auto self = std::static_pointer_cast<QHAboutTallyoViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    view()->addSubview(table);
}

ui::TableViewCellPtr QHAboutTallyoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<QHLabelValueCell>(tableView.dequeueReusableCell("QHAboutCell"));
    // The cast gives null when no cell waits for reuse or when it is of another class, and a new
    // cell is made in both cases.
    if (!cell) cell = std::make_shared<QHLabelValueCell>(ui::TableViewCellStyle::Default, "QHAboutCell");
    const char* title = path.section == 1 ? "联系我们" : path.row == 0 ? "新功能介绍" : "用户协议";
    cell->txtLabel->setText(title);
    auto frame = cell->txtLabel->frame();
    frame.width = 120;
    cell->txtLabel->setFrame(frame);
    cell->valueLabel->setText("");
    if (cell->arrowImg) cell->arrowImg->setHidden(false);
    return cell;
}

double QHAboutTallyoViewController::heightForRow(ui::TableView&, const ui::IndexPath&) { return QHLabelValueCell::cellForHeight(); }

void QHAboutTallyoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& path) {
    tableView.deselectRow(path, true);
    auto navigation = navigationController();
    // Handled before the navigation check because the alert needs no navigation controller, while
    // the two rows of the first section do.
    if (path.section == 1) {
        std::make_shared<ui::AlertView>("", contactMessage(), std::weak_ptr<ui::AlertViewDelegate>(), "确定")->show();
        return;
    }
    if (!navigation) return;
    ui::ViewControllerPtr next;
    if (path.row == 0) {
        auto guide = std::make_shared<QHGuideViewController>();
        guide->from = 1;
        next = guide;
    } else {
        next = std::make_shared<QHUserAgreementViewController>();
    }
    next->setHidesBottomBarWhenPushed(true);
    navigation->pushViewController(next, true);
}
