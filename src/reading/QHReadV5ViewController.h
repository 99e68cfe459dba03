#pragma once
// The older "微阅读" feed: articles of mixed kinds page by page under a bar with the settings and
// discovery buttons; every request carries the reading mode; the strip under a run of one kind
// opens that kind's category page.
#include <cstdint>
#include <memory>

#include "reading/OlderArticleList.h"
#include "reading/QHReadSettingViewController.h"

class QHReadV5ViewController : public OlderArticleList, public QHReadSettingViewControllerDelegate {
public:
    const char* className() const override { return "QHReadV5ViewController"; }

    // The kind of the row holding `button` in its category page.
    void showMoreItem(const ui::ViewPtr& button);
    void foundButtonClick();
    void settingButtonClick();
    void getReadListFrom(int64_t from);

    // QHReadSettingViewControllerDelegate: 0-2 open a reading list, 3 reloads with the new mode.
    void didSelectSettingViewAtIndex(int64_t index) override;
    // ui::TableViewDataSource: the rows' strips open their kind's category page.
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    // ui::ViewController
    void viewDidLoad() override;

protected:
    // The feed's rows, with the strip under a run of one kind.
    int32_t rowMode() const override { return 0; }
};
