#pragma once
// The micro-site menus, both titled "微站管理": the top menu (the own site, the management list,
// the skin store, the business card) and the management list (one row per kind of micro-site
// content). Values are read from the current user each time a menu comes into view. Also the
// permission guide page the list can open with a step.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/ui/TableView.h"
#include "web/QHWebBaseViewController.h"

// What the two menus share: the grouped table and its rows.
class VemoMenuScreen : public QHBaseViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    std::shared_ptr<ui::TableView> table;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override { return 2; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 5; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 5; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

protected:
    virtual bool isList() const = 0;
    virtual void open(const ui::IndexPath& indexPath) = 0;
    // Pushes a screen this feature builds, tab bar hidden.
    void pushScreen(const ui::ViewControllerPtr& screen);
};

class QHVemoManageViewController : public VemoMenuScreen {
public:
    const char* className() const override { return "QHVemoManageViewController"; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return section == 0 ? 3 : 1; }

protected:
    bool isList() const override { return false; }
    void open(const ui::IndexPath& indexPath) override;
};

class QHVemoManageListViewController : public VemoMenuScreen {
public:
    const char* className() const override { return "QHVemoManageListViewController"; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return section == 0 ? 6 : 2; }

    // The permission guide for a step: the web site's root, "helper/levelinfo/step/" and the step.
    void goToShowPermission(const std::string& step);

protected:
    bool isList() const override { return true; }
    void open(const ui::IndexPath& indexPath) override;
};

// The permission guide "权限指导": a server page with the bridge, keeping its own title.
class QHVemoPermissionViewController : public QHWebBaseViewController, public QHScreenValues {
public:
    const char* className() const override { return "QHVemoPermissionViewController"; }
    std::string url;
    std::shared_ptr<ui::WebView> web;

    void setScreenValue(const std::string& key, const Json& value) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void viewDidLoad() override;
};
