#pragma once
// The play-list panel "播放列表" that slides up over the lower half of the lesson page: the
// lessons of the play list with their playing mark, favourite and share; choosing one hands it
// to the delegate and slides the panel away.
#include <memory>

#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHListenListViewDelegate {
public:
    virtual ~QHListenListViewDelegate() = default;
    virtual void didSelectedItemWith(const Json& lesson) = 0;
};

class QHListenListView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static std::shared_ptr<QHListenListView> make(const ui::Rect& frame);
    explicit QHListenListView(const ui::Rect& frame) : ui::View(frame) {}
    const char* className() const override { return "QHListenListView"; }

    std::weak_ptr<QHListenListViewDelegate> delegate;
    Json dataArray = Json::array();
    Json dictionary;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Button> cancelBtn;
    std::shared_ptr<ui::TableView> table;

    // Replaces the rows.
    void updateData(const Json& lessons);
    // The panel's own load of the lesson list (no screen calls it).
    void loadTabelData();
    // Slides the panel below the screen.
    void cancelBtnClick();

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    void build();
    core::Observer voiceObserver_;
};
