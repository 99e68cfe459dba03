#pragma once
// "选择客户": the agent's customers in the server's order; a tapped row closes the chooser and
// hands the record, as loaded, to its delegate.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

namespace ui {
class ImageView;
class Label;
}  // namespace ui

class QHChooseCustomerViewControllerDelegate {
public:
    virtual ~QHChooseCustomerViewControllerDelegate() = default;
    virtual void didSelectedCustomerWith(const Json& record) = 0;
};

// A row of the chooser: picture and name.
class QHChooseCustomerCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QHChooseCustomerCell";
    QHChooseCustomerCell();
    const char* className() const override { return "QHChooseCustomerCell"; }
    static double cellForHeight() { return 60; }

    Json dict;
    std::shared_ptr<ui::ImageView> avatar;
    std::shared_ptr<ui::Label> nameLabel;
    void updateData();
};

class QHChooseCustomerViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHChooseCustomerViewController"; }

    Json dataArray = Json::array();
    Json dictionary = Json::object();
    int64_t page = 1;
    std::shared_ptr<ui::TableView> table;
    std::weak_ptr<QHChooseCustomerViewControllerDelegate> delegate;

    void loadNewTableData();
    void loadCustomerList();
    bool hasLoaded() const { return loaded_; }

    void viewDidLoad() override;
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override {
        return QHChooseCustomerCell::cellForHeight();
    }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

private:
    bool loaded_ = false;
};
