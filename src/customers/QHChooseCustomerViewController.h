#pragma once
// "选择客户": the agent's customers in the server's order; a tapped row closes the chooser and
// hands the record, as loaded, to its delegate.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/PagedListScreen.h"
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

// The first page only (a pull asks for it again), with no empty-list row.
class QHChooseCustomerViewController : public PagedListScreen {
public:
    const char* className() const override { return "QHChooseCustomerViewController"; }

    Json dictionary = Json::object();
    std::weak_ptr<QHChooseCustomerViewControllerDelegate> delegate;

    bool hasLoaded() const { return firstLoadAnswered(); }

    void viewDidLoad() override;
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

protected:
    // PagedListScreen
    void requestPage(int64_t page) override;
    ui::TableViewCellPtr recordCell(ui::TableView& tableView, const Json& record) override;
    double recordHeight(const Json&) override { return QHChooseCustomerCell::cellForHeight(); }
    // Closes the chooser, then hands the record to the delegate.
    void didSelectRecord(const Json& record) override;
};
