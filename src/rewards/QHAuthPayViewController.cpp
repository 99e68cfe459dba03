/*
 * Lays out a grouped table of two sections with three rows each, and a footer that holds the pay
 * button. The table asks this page for its cells. The two method rows are made once and kept, so
 * their selected look lasts through scrolling, while the other cells are built on each request.
 */
#include "rewards/QHAuthPayViewController.h"

#include <nlohmann/json.hpp>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "rewards/QHHelpActivateCell.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;


}  // namespace

void QHAuthPayViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    // Filled before the table gets its data source, because cellForRow indexes it by row.
    rowTexts = {"您需要支付", "可用红包", "账户余额"};
    const auto screen = ui::Screen::size();
    table = std::make_shared<ui::TableView>(ui::Rect{0, kBarHeight, screen.width, screen.height - kBarHeight},
                                            ui::TableViewStyle::Grouped);
    table->setBounces(false);
    table->setDataSource(std::dynamic_pointer_cast<ui::TableViewDataSource>(shared_from_this()));
    table->setDelegate(std::dynamic_pointer_cast<ui::TableViewDelegate>(shared_from_this()));
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 75});
    payBtn = std::make_shared<ui::Button>(ui::Rect{15, 15, screen.width - 30, 45});
    payBtn->setBackgroundColor(UIColor::colorWithHexString("37bc9b"));
    payBtn->setTitle("付费认证", ui::ControlStateNormal);
    payBtn->setTitleColor(ui::Color::white(), ui::ControlStateNormal);
    payBtn->titleLabel()->setFont(UIFont::regular(20));
    payBtn->setCornerRadius(5);
    // The page holds this button, so a strong capture in its handler would form a cycle and keep
    // both alive.
    std::weak_ptr<QHAuthPayViewController> weak = std::static_pointer_cast<QHAuthPayViewController>(shared_from_this());
    payBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->payBtnClick();
    }, ui::TouchUpInside);
    footer->addSubview(payBtn);
    table->setTableFooterView(footer);
    view()->addSubview(table);
}

// The table exists only once viewDidLoad has made it, hence the test.
void QHAuthPayViewController::viewWillLayoutSubviews() {
    QHBaseViewController::viewWillLayoutSubviews();
    if (table) table->setSeparatorInset({0, 0, 0, 0});
}

void QHAuthPayViewController::willDisplayCell(ui::TableView&, ui::TableViewCell& cell, const ui::IndexPath&) {
    // Lines run from edge to edge.
    cell.setSeparatorInset(ui::EdgeInsets{0, 0, 0, 0});
    cell.setLayoutMargins({0, 0, 0, 0});
}

// Section 1 opens with a plain 50-point row for the rest to pay. Its rows 1 and 2 are the method
// rows and take the height their cell class gives.
double QHAuthPayViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    return indexPath.section == 1 && indexPath.row > 0 ? QHHelpActivateCell::cellForHeight() : 50;
}

ui::TableViewCellPtr QHAuthPayViewController::cellForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    if (indexPath.section == 1 && indexPath.row > 0) {
        // A reference into the cache, so the assignment further down fills the slot. Rows 1 and 2
        // map to slots 0 and 1; with more than three rows in the section the index would run past
        // the array's two places.
        auto& made = methodCells_[indexPath.row - 1];
        if (made) return made;
        auto cell = std::make_shared<QHHelpActivateCell>();
        cell->updateData(indexPath);
        std::weak_ptr<QHAuthPayViewController> weak =
            std::static_pointer_cast<QHAuthPayViewController>(shared_from_this());
        cell->selectBtn->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->selectBtnClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        // Reached once for each method row because of the cache, so the list gains no repeats. Its
        // order is the order in which the rows were first asked for.
        methodButtons.push_back(cell->selectBtn);
        made = cell;
        return cell;
    }
    auto cell = std::make_shared<ui::TableViewCell>();
    if (indexPath.section == 0) {
        auto title = std::make_shared<ui::Label>(ui::Rect{15, 0, 150, 50});
        title->setFont(UIFont::regular(15));
        title->setTextColor(UIColor::black35());
        title->setText(rowTexts[size_t(indexPath.row)]);
        cell->contentView()->addSubview(title);
        // The right edge lies 15 points from the screen's, except that row 1 is 25 points narrower
        // to clear its arrow. At a width of 375 the label starts at 210 and ends at 360, or at 335
        // on that row.
        auto detail = std::make_shared<ui::Label>(ui::Rect{width - 165, 0, indexPath.row == 1 ? 125.0 : 150.0, 50});
        detail->setFont(UIFont::regular(15));
        detail->setTextColor(UIColor::colorWithHexString("da4453"));
        detail->setTextAlignment(ui::TextAlignment::Right);
        detail->setText("20元");
        cell->contentView()->addSubview(detail);
        if (indexPath.row == 1) cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
    auto label = std::make_shared<ui::Label>(ui::Rect{15, 0, width - 30, 50});
    const std::string text = "还需支付:  " + std::to_string(20) + "元";
    ui::TextAttributes plain;
    plain.font = UIFont::regular(15);
    plain.foregroundColor = UIColor::black95();
    ui::AttributedString styled(text, plain);
    ui::TextAttributes red;
    red.foregroundColor = UIColor::colorWithHexString("da4453");
    // The range counts UTF-16 units: four characters, the colon and two spaces make 7, which
    // leaves the 3 units of "20元" in red. A change to the leading text needs a matching change to
    // this offset.
    styled.addAttributes(red, {7, ui::utf16Length(text) - 7});
    label->setAttributedText(styled);
    cell->contentView()->addSubview(label);
    return cell;
}

// Each button flips by itself; selecting one does not clear the other.
void QHAuthPayViewController::selectBtnClick(ui::Button& button) { button.setSelected(!button.isSelected()); }

// Only takes the highlight off again: tapping a row outside its button selects no method.
void QHAuthPayViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
}
