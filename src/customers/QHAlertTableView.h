#pragma once
// The pop-up choice list: a white panel with a title, one row per text and "取消". It reports
// the chosen row or the cancel; its owner shows and dismisses it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHAlertTableViewDelegate {
public:
    virtual ~QHAlertTableViewDelegate() = default;
    virtual void didSelectAlertTableViewAtIndex(int64_t index) = 0;
    virtual void dismissAlertTableView() = 0;
};

class QHAlertTableView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
    struct Passkey {};

public:
    static constexpr double kRowHeight = 40;

    static std::shared_ptr<QHAlertTableView> make(const ui::Rect& frame);
    QHAlertTableView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHAlertTableView"; }

    const std::string& title() const { return title_; }
    void setTitle(const std::string& title);
    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items);
    std::weak_ptr<QHAlertTableViewDelegate> delegate;

    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<ui::Button> cancelButton;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return kRowHeight; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void build();
    std::string title_;
    std::vector<std::string> items_;
};
