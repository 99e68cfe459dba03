#pragma once
// The car form's three small choosers: vehicle types and liability amounts from the server, and
// the fixed discounts 5.0 to 10.0; each hands the tapped row to the form and pops itself.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHCarVehicleTypeViewControllerDelegate {
public:
    virtual ~QHCarVehicleTypeViewControllerDelegate() = default;
    virtual void getCarVehicleTypeMessage(const Json& vehicleType) = 0;
};
class QHThirdCoverageViewControllerDelegate {
public:
    virtual ~QHThirdCoverageViewControllerDelegate() = default;
    virtual void getThirdCoverageMessage(const Json& coverage) = 0;
};
class QHDiscountViewControllerDelegate {
public:
    virtual ~QHDiscountViewControllerDelegate() = default;
    virtual void getDiscountMessage(const std::string& discount) = 0;
};

// One list of rows with a text each; the three choosers differ in their rows and their answer.
class QHCarChooserController : public QHBaseViewController,
                               public ui::TableViewDataSource,
                               public ui::TableViewDelegate {
public:
    Json dataArray = Json::array();
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override { return 45; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    virtual std::string pageTitle() const = 0;
    virtual std::string rowText(const Json& row) const = 0;
    // Sends the server's list request; none for the fixed list.
    virtual void request(std::function<void(const Json&)> done, std::function<void(const std::optional<std::string>&)> fail) {}
    virtual bool asksServer() const { return true; }
    virtual bool emptyFooter() const { return true; }
    // Hands the row to the form; false when nobody takes it (the chooser then stays).
    virtual bool answer(const Json& row) = 0;
};

class QHCarVehicleTypeViewController : public QHCarChooserController {
public:
    const char* className() const override { return "QHCarVehicleTypeViewController"; }
    std::weak_ptr<QHCarVehicleTypeViewControllerDelegate> delegate;

protected:
    std::string pageTitle() const override { return "车座类型"; }
    std::string rowText(const Json& row) const override;
    void request(std::function<void(const Json&)> done, std::function<void(const std::optional<std::string>&)> fail) override;
    bool emptyFooter() const override { return false; }
    bool answer(const Json& row) override;
};

class QHThirdCoverageViewController : public QHCarChooserController {
public:
    const char* className() const override { return "QHThirdCoverageViewController"; }
    std::weak_ptr<QHThirdCoverageViewControllerDelegate> delegate;

protected:
    std::string pageTitle() const override { return "第三责任险"; }
    std::string rowText(const Json& row) const override;
    void request(std::function<void(const Json&)> done, std::function<void(const std::optional<std::string>&)> fail) override;
    bool answer(const Json& row) override;
};

class QHDiscountViewController : public QHCarChooserController {
public:
    const char* className() const override { return "QHDiscountViewController"; }
    std::weak_ptr<QHDiscountViewControllerDelegate> delegate;
    // "5.0" to "10.0" in steps of 0.1.
    static Json discounts();
    QHDiscountViewController() { dataArray = discounts(); }

protected:
    std::string pageTitle() const override { return "选择折扣"; }
    std::string rowText(const Json& row) const override;
    bool asksServer() const override { return false; }
    bool answer(const Json& row) override;
};
