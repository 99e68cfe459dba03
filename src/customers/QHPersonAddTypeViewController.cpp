/*
 * Offers two ways to add a customer and reports the chosen one as 0 or 1 after the screen has been
 * dismissed. The row index carries the choice, so the order of the rows in cellForRow must match
 * the numbers sent by didSelectRow.
 */
#include "customers/QHPersonAddTypeViewController.h"

#include "customers/CustomerRecords.h"
#include "foundation/QHLabelValueCell.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

void dismissModalScreen(ui::ViewController& screen, std::function<void()> completion) {
    // A screen inside a presented navigation controller is closed by dismissing that controller as
    // a whole. The early return also matters because completion has been moved from by then.
    if (auto navigation = screen.navigationController(); navigation && navigation->presentingViewController()) {
        navigation->dismissViewController(true, std::move(completion));
        return;
    }
    screen.dismissViewController(true, std::move(completion));
}

void QHPersonAddTypeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加客户");
    const auto screen = ui::Screen::size();
    view()->setBackgroundColor(ui::Color::white());
    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHPersonAddTypeViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(table);
}

void QHPersonAddTypeViewController::navigationBarLeftButtonPressed(ui::Control*) { dismissModalScreen(*this); }

double QHPersonAddTypeViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
    return QHLabelValueCell::cellForHeight() + 25;
}

ui::TableViewCellPtr QHPersonAddTypeViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    struct Row {
        ui::Color colour;
        char32_t glyph;
        const char* text;
    };
    const Row rows[] = {{UIColor::green(), 0xE60F, "通讯录导入"}, {UIColor::orange(), 0xE638, "手动添加"}};
    // Rows other than 0 fall to the second entry, the same split didSelectRow makes.
    const Row& row = rows[indexPath.row == 0 ? 0 : 1];
    const double width = ui::Screen::size().width;
    auto cell = std::make_shared<QHLabelValueCell>();
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->txtLabel->setFrame({20, 10, 50, 50});
    cell->txtLabel->setBackgroundColor(row.colour);
    cell->txtLabel->setFont(UIFont::iconFont(20));
    cell->txtLabel->setTextColor(ui::Color::white());
    cell->txtLabel->setTextAlignment(ui::TextAlignment::Center);
    cell->txtLabel->setText(customers::glyph(row.glyph));
    // Starts at 90, clear of the icon that ends at 70, and leaves 20 free on the right.
    cell->valueLabel->setFrame({90, 10, width - 110, 50});
    cell->valueLabel->setTextAlignment(ui::TextAlignment::Left);
    cell->valueLabel->setFont(UIFont::regular(15));
    cell->valueLabel->setTextColor(UIColor::colorWithRedi(43, 43, 43));
    cell->valueLabel->setText(row.text);
    auto line = cell->line->frame();
    // The icon and text end at 60, so the line sits 9.5 below them. These positions are fixed
    // while the row height follows QHLabelValueCell, so check both when either changes.
    line.y = 69.5;
    cell->line->setFrame(line);
    return cell;
}

void QHPersonAddTypeViewController::didSelectRow(ui::TableView&, const ui::IndexPath& indexPath) {
    auto listener = delegate.lock();
    // Without a living delegate a tap does nothing and the chooser stays open.
    if (!listener) return;
    const int64_t type = indexPath.row == 0 ? 0 : 1;
    // Held weakly during the animation, so a delegate destroyed before it ends is neither kept
    // alive nor called.
    std::weak_ptr<QHPersonAddTypeViewControllerDelegate> weak = listener;
    dismissModalScreen(*this, [weak, type] {
        if (auto told = weak.lock()) told->didSelectedPersonAddType(type);
    });
}
