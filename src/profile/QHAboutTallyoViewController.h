#pragma once
// "关于Tallyo": the logo and version, the feature guide, the user agreement and how to reach the
// maker.
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHAboutTallyoViewController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHAboutTallyoViewController"; }
    std::shared_ptr<ui::TableView> table;

    // The contact alert's message, from the profile settings.
    static std::string contactMessage();
    void viewDidLoad() override;

    int64_t numberOfSections(ui::TableView&) override { return 2; }
    int64_t numberOfRows(ui::TableView&, int64_t section) override { return section == 0 ? 2 : 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
    double heightForHeader(ui::TableView&, int64_t section) override { return section == 0 ? 10 : 5; }
    double heightForFooter(ui::TableView&, int64_t section) override { return section == 0 ? 5 : 0.01; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
