#pragma once
// "添加客户": asks whether a customer comes from the phone's contacts (0) or is added by hand
// (1), then dismisses itself and tells its delegate.
#include <cstdint>
#include <memory>

#include "foundation/QHBaseViewController.h"
#include "platform/ui/TableView.h"

class QHPersonAddTypeViewControllerDelegate {
public:
    virtual ~QHPersonAddTypeViewControllerDelegate() = default;
    virtual void didSelectedPersonAddType(int64_t type) = 0;
};

class QHPersonAddTypeViewController : public QHBaseViewController,
                                      public ui::TableViewDataSource,
                                      public ui::TableViewDelegate {
public:
    const char* className() const override { return "QHPersonAddTypeViewController"; }

    std::weak_ptr<QHPersonAddTypeViewControllerDelegate> delegate;
    std::shared_ptr<ui::TableView> table;

    void viewDidLoad() override;
    // The back button closes the chooser without an answer.
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return 2; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
};

// Dismisses a modal screen, or the navigation controller it stands in, animated.
void dismissModalScreen(ui::ViewController& screen, std::function<void()> completion = {});
