#pragma once
// "客户/团队管理": the Mine tab's menu into customer customisation, the team home and the archive.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

// A menu row: icon, title, second line and an arrow.
class QHCustomerTeamManageCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHCustomerTeamManageCell";
    static std::shared_ptr<QHCustomerTeamManageCell> make();
    const char* className() const override { return "QHCustomerTeamManageCell"; }
    static double cellForHeight() { return 70; }
    std::shared_ptr<ui::ImageView> icon;
    std::shared_ptr<ui::Label> titleLabel;
    std::shared_ptr<ui::Label> detailLabel;
    QHCustomerTeamManageCell();
};

class QHCustomerTeamManageController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHCustomerTeamManageController"; }
    std::shared_ptr<ui::TableView> table;

    // The row's picture, title and second line; empty outside the three rows.
    static std::string getIconImgNameWith(const ui::IndexPath& path);
    static std::string getTitleTextWith(const ui::IndexPath& path);
    static std::string getLabelTextWith(const ui::IndexPath& path) { return getTitleTextWith(path); }
    // The screen a row opens.
    static std::string screenFor(const ui::IndexPath& path);

    void viewDidLoad() override;

    int64_t numberOfRows(ui::TableView&, int64_t) override { return 3; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView&, const ui::IndexPath&) override { return QHCustomerTeamManageCell::cellForHeight(); }
    double heightForHeader(ui::TableView&, int64_t) override { return 10; }
    double heightForFooter(ui::TableView&, int64_t) override { return 10; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};
