#pragma once
// What the three region list screens share: the 45-point rows of "name:id" entries under the
// bar, the split of an entry, and leaving the picker for the screen that opened it.
#include <string>
#include <utility>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/TableView.h"

class RegionListViewController : public QHBaseViewController,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
public:
    static constexpr double kRowHeight = 45;

    std::shared_ptr<ui::TableView> table;

    // An entry's name (before the first ":") and id (after it); non-texts give two empties.
    static std::pair<std::string, std::string> splitEntry(const Json& entry);
    // One of the bundle's region lists ("province", "city", "area"); null when it is missing
    // or unreadable.
    static Json readRegionList(const std::string& name);

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // The entries the rows show, and what choosing one does.
    virtual Json rows() const = 0;
    virtual void didChoose(const std::string& name, const std::string& id) = 0;
    // Whether the table shows no separators below its last row.
    virtual bool hidesEmptySeparators() const { return true; }
    // Pushes the next step, hiding the tab bar.
    void pushStep(const ui::ViewControllerPtr& step);
    // Goes back, animated, to the screen below the first region screen of the stack.
    void returnToOpener();
};
