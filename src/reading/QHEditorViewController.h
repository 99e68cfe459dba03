#pragma once
// One editor of the older branch: a blue bar with " 微信投稿" (copies the editor's WeChat account),
// a blue header with the avatar and name, and the editor's articles in the older rows.
#include <cstdint>
#include <memory>

#include "foundation/PagedList.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "reading/QHReadWebViewController.h"

class QHEditorViewController : public QHBaseViewController,
                               public QHScreenValues,
                               public QHReadWebViewControllerDelegate,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHEditorViewController"; }

    // The editor record ("name", "img", "weixin"), set by the opener.
    Json receiveDict;

    const Json& dataArray() const { return list_.records(); }
    const std::shared_ptr<ui::TableView>& table() const { return table_; }
    const ui::ViewPtr& topHeaderView() const { return topHeaderView_; }
    // The backdrop's y when the table is not pulled down.
    static double backdropRestingY();

    void backBtnClick();
    // Copies the editor's WeChat account and says so; an editor without one copies nothing.
    void rightBtnClick();

    // QHReadWebViewControllerDelegate
    void reloadTableDataWithID(int64_t articleId, int64_t comment) override;
    // QHScreenValues: "receiveDict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;

    // ui::ViewController
    void viewDidLoad() override;

private:
    ui::ViewPtr createHeader();
    void loadReadList(int64_t page);

    Json dictionary_;
    PagedList list_;
    std::shared_ptr<ui::TableView> table_;
    ui::ViewPtr topHeaderView_;
};
