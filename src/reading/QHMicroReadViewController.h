#pragma once
// The user's favourite articles (a page of the collections pager): paged, opened in the reader,
// and taken out of the favourites by a long press and a confirmation. Every list load adds the
// listed ids to the favourite mirror; a list cannot tell that an id is gone, so loads never
// remove one.
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/ui/Alert.h"
#include "reading/RecordListScreen.h"
#include "reading/ReadingSupport.h"

class QHMicroReadViewController : public RecordListScreen, public ui::AlertViewDelegate {
public:
    const char* className() const override { return "QHMicroReadViewController"; }

    const reading::FavouriteMirror& collectMirror() const { return collect_; }
    // The article of the last long press, taken when the press began.
    const std::optional<Json>& selectedRecord() const { return selectedRecord_; }

    void refreshTable() { loadNewTableData(); }
    // A long press that began at `point` (table coordinates): asks to unfavourite that row.
    void longPressAt(const ui::Point& point);

    // ui::AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int64_t index) override;
    // ui::ViewController
    void viewDidLoad() override;

protected:
    void requestPage(int64_t page) override;
    // An article is told by its "a_id".
    Json recordIdentity(const Json& record) const override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json& record) override;
    void didSelectRecord(const Json& record) override;

private:
    void unfavourite(const Json& record);

    // The user's parameters; each request sends a copy with its own keys only.
    Json dictionary_;
    reading::FavouriteMirror collect_;
    std::optional<Json> selectedRecord_;
};
