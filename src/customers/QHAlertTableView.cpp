/*
 * Shows a titled list of texts and passes the user's choice on without acting on it. make
 * constructs the panel and lays it out, setTitle and setItems fill it, and the table asks the
 * panel itself for its rows. A tapped row or the cancel button ends in a call to delegate, which
 * is held weakly; with no delegate alive, nothing is reported.
 */
#include "customers/QHAlertTableView.h"

#include "customers/CustomerRecords.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

// Public because make_shared has to reach it, yet Passkey is private, so outside code goes through
// make.
QHAlertTableView::QHAlertTableView(Passkey, const ui::Rect& frame) : ui::View(frame) {}

std::shared_ptr<QHAlertTableView> QHAlertTableView::make(const ui::Rect& frame) {
    auto panel = std::make_shared<QHAlertTableView>(Passkey{}, frame);
    // build calls shared_from_this(), which works only once a shared_ptr owns the panel, so it
    // cannot run in the constructor.
    panel->build();
    return panel;
}

void QHAlertTableView::build() {
    const double w = frame().width;
    const double h = frame().height;
    setBackgroundColor(ui::Color::white());
    const auto grey = UIColor::colorWithRedi(229, 229, 229);

    titleLabel = std::make_shared<ui::Label>(ui::Rect{0, 0, w, 40});
    titleLabel->setFont(UIFont::regular(15));
    titleLabel->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel);
    auto top = std::make_shared<ui::View>(ui::Rect{10, 40, w - 20, 0.5});
    top->setBackgroundColor(grey);
    addSubview(top);

    // With h = 300 the table covers y 45 to 255, between the upper line at 40 and the lower one at
    // 260.
    table = std::make_shared<ui::TableView>(ui::Rect{10, 45, w - 20, h - 90}, ui::TableViewStyle::Plain);
    auto self = std::static_pointer_cast<QHAlertTableView>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    addSubview(table);

    auto bottom = std::make_shared<ui::View>(ui::Rect{10, h - 40, w - 20, 0.5});
    bottom->setBackgroundColor(grey);
    addSubview(bottom);

    cancelButton = std::make_shared<ui::Button>(ui::Rect{0, h - 40, w, 40});
    // Clear, because the button starts at the same y as the line added before it and would
    // otherwise cover it.
    cancelButton->setBackgroundColor(ui::Color::clear());
    cancelButton->setTitle("取消");
    cancelButton->setTitleColor(ui::Color::black());
    cancelButton->titleLabel()->setFont(UIFont::regular(15));
    // The panel owns the button and the button keeps this handler, so a shared pointer here would
    // form a cycle and the panel would never be freed.
    std::weak_ptr<QHAlertTableView> weak = self;
    cancelButton->addTarget([weak](ui::Control&) {
        auto panel = weak.lock();
        if (!panel) return;
        if (auto listener = panel->delegate.lock()) listener->dismissAlertTableView();
    }, ui::TouchUpInside);
    addSubview(cancelButton);
}

void QHAlertTableView::setTitle(const std::string& title) {
    title_ = title;
    titleLabel->setText(title);
}

void QHAlertTableView::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    table->reloadData();
    // A new list of choices shows from its first, wherever the last one was scrolled to.
    table->setContentOffset(table->minimumContentOffset(), false);
}

int64_t QHAlertTableView::numberOfRows(ui::TableView&, int64_t) { return int64_t(items_.size()); }

ui::TableViewCellPtr QHAlertTableView::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell("QHAlertTableViewCell");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, "QHAlertTableViewCell");
    cell->setBackgroundColor(ui::Color::clear());
    auto label = cell->textLabel();
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(UIFont::regular(15));
    // A row beyond items_ gets an empty text instead of reading past the end.
    label->setText(size_t(indexPath.row) < items_.size() ? items_[size_t(indexPath.row)] : "");
    return cell;
}

void QHAlertTableView::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    if (auto listener = delegate.lock()) listener->didSelectAlertTableViewAtIndex(indexPath.row);
}
