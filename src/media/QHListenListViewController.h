#pragma once
// The daily lesson list "每日必听": the lessons page by page under day headers, each row with
// its playing mark, favourite and share; a row opens the lesson page.
#include <cstdint>
#include <memory>

#include "media/QHListenListCell.h"
#include "platform/core/Json.h"
#include "media/LessonListScreen.h"

class QHListenListViewController : public LessonListScreen, public QHListenListCellDelegate {
public:
    const char* className() const override { return "QHListenListViewController"; }

    Json dictionary;
    // The page last asked for.
    int64_t page() const { return list().page(); }

    void loadNewData() { loadNewTableData(); }
    void loadMoreData() { loadMoreTableData(); }
    void loginSuccess();

    // ui::ViewController
    void viewDidLoad() override;
    // ui::TableViewDataSource: a row keeps a favourite changed on it.
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    void requestPage(int64_t page) override;
    void didSelectRecord(const Json& record) override;
};
