#pragma once
// The micro-site's managed lists (photo showcase, strengths, recruiting posts, activities, the
// must-read notices): a list from below the bar down to the "  添加" bar (where the list has
// one), the ordinary agent's add limit, and a swipe "删除" that deletes one record at a time,
// each list naming its records by its own key and choosing whether the row leaves before the
// server answers or after.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/PagedListScreen.h"

namespace ui {
class Button;
}  // namespace ui
class OrdinaryUserLimit;

class MicrositeListScreen : public PagedListScreen {
public:
    std::shared_ptr<ui::Button> editBtn;

    // "  添加": the list's own form, unless the ordinary agent's limit refuses.
    virtual void addAction() {}

    // ui::TableViewDataSource
    bool canEditRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return true; }
    void commitEditingStyle(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                            const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    std::string titleForDeleteConfirmationButton(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return "删除";
    }

    void viewWillDisappear(bool animated) override;

protected:
    // How one of the lists differs from the others.
    struct Kind {
        const char* title;
        // The field that names a record to the server.
        const char* identityKey;
        PagedListScreen::DeleteOrder deleteOrder;
        // Page by page with the pull-down header and the load-more footer; otherwise loaded
        // whole, again after every change.
        bool paged = false;
        // A half-open delete button closes when the screen leaves.
        bool closesDeleteOnLeave = true;
        // The "  添加" bar along the bottom.
        bool addBar = true;
        // The load-more footer hides after a short page.
        bool hidesFooterWhenShort = true;
        // A paged list's pull-down header shows its text alone, without the animated picture.
        bool plainHeader = false;
    };
    // Lays the list out under `kind.title` (with the add bar below), and loads it.
    void buildList(const Kind& kind);

    // The ordinary agent's limit, holding `count` items.
    bool addRefused(size_t count);
    // Pushes `screen` (the bottom bar hidden).
    void pushScreen(const ui::ViewControllerPtr& screen);

    // Sends the delete of `record`, named by `id` (its identity as text); tells `reply` whether
    // the server deleted it.
    virtual void sendDelete(const Json& record, const std::string& id, DeleteReply reply) = 0;
    // The record's identity field, or null where it has none or an empty one.
    Json recordIdentity(const Json& record) const override;
    // The failure block of a delete: the record stays (or comes back), and the server's message
    // shows where the request says to.
    std::function<void(bool shown, const std::optional<std::string>& message)> deleteFailed(DeleteReply reply);
    // The server's tips after a delete, for a second and a half (nothing when it sent none).
    void showDeleteTips(const std::optional<std::string>& tips);

private:
    Kind kind_{};
    std::shared_ptr<OrdinaryUserLimit> limit_;
};

// A managed list whose rows are cells of class Cell (reused by its kIdentifier), each as tall as
// the cell says for its record.
template <class Cell>
class MicrositeCellList : public MicrositeListScreen {
protected:
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override {
        auto cell = std::dynamic_pointer_cast<Cell>(tableView.dequeueReusableCell(Cell::kIdentifier));
        if (!cell) cell = std::make_shared<Cell>();
        cell->dict = record;
        cell->updateData();
        return cell;
    }
    double recordHeight(const Json& record) override {
        if constexpr (requires { Cell::cellForHeight(record); }) return Cell::cellForHeight(record);
        else return Cell::cellForHeight();
    }
};
