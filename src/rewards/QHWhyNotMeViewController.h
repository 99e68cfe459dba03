#pragma once
// "分析结果": seven fixed tips on getting into the peers' TOP 10, under a picture that sits over
// the empty first row. Nothing is fetched and a row opens nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHWhyNotMeViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHWhyNotMeViewController"; }

    std::shared_ptr<ui::TableView> table;

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource, ui::TableViewDelegate
    int64_t numberOfRows(ui::TableView&, int64_t) override { return 8; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override;
};

// One tip on a white panel: its flag and its text (two lines at most). Row 0 is the empty band
// under the page's picture.
class QHWhyNotMeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHWhyNotMeCell";
    explicit QHWhyNotMeCell(std::string reuseIdentifier = kReuseIdentifier);
    const char* className() const override { return "QHWhyNotMeCell"; }
    static double cellForHeight() { return 50; }
    // The tips of rows 1 to 7.
    static const std::vector<std::string>& tips();

    ui::ViewPtr panel;
    std::shared_ptr<ui::ImageView> imgView;
    std::shared_ptr<ui::Label> txtLabel;

    void updateData(const ui::IndexPath& indexPath);
};
