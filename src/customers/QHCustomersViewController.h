#pragma once
// The agent's customer book as an A-Z list: sections by the pinyin initial of each name with an
// index, prospect and signed counts, a long-press menu that marks or deletes a customer, and
// the search entry. It is the customer tab's first page and the one holder of the loaded
// records, which it hands to the tab, the prospect lists and the search.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace ui {
class AlertView;
class Label;
class LongPressGestureRecognizer;
}  // namespace ui

class QHCustomersViewControllerDelegate {
public:
    virtual ~QHCustomersViewControllerDelegate() = default;
    // Every loaded record, after each load and each delete.
    virtual void didGetCustomersInfo(const Json& records) {}
};

class QHCustomersViewController : public QHBaseViewController,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHCustomersViewController"; }

    // The loaded records in the server's order. The object stays the same for the screen's
    // life (it is refilled in place), so screens holding it read the records of the moment.
    std::shared_ptr<Json> dataArray = std::make_shared<Json>(Json::array());
    // The section letters in section order (also the index titles) and each letter's records,
    // in sorted order, as positions in `dataArray` (a book is not copied once more per load).
    std::vector<std::string> sectionIndexArray;
    std::map<std::string, std::vector<size_t>> dataDictonary;
    // How many records have "is_signed" 1 and 2 (the header's counts). The lists behind them
    // are taken from the book when they are opened, not copied at every load.
    size_t prospectCount = 0;
    size_t signCount = 0;
    // The list request's parameters.
    Json dictionary = Json::object();
    int64_t page = 1;
    std::optional<ui::IndexPath> editIndexPath;

    std::shared_ptr<ui::TextField> editTF;
    std::shared_ptr<ui::Label> prospectLabel2;
    std::shared_ptr<ui::Label> signLabel12;
    std::shared_ptr<ui::TableView> table;
    std::weak_ptr<QHCustomersViewControllerDelegate> delegate;

    // The letter a record is filed under: "A" to "Z", else "#".
    static std::string sectionLetter(const Json& record);

    void loadNewTableData();
    void loadCustomerList();
    // A list answer's records: they replace (page 1) or extend the book, the sections, rows,
    // counts and listeners follow.
    void showRecords(Json data);
    void sortContacts();
    void refreshTopView();
    void searchBtnClick();
    void prospectBtnClick();
    void signBtnClick();
    // The long press, as its recognizer reports it.
    void longPressGestureRecognized(ui::LongPressGestureRecognizer& press);
    // The menu for the record at `path`; the record pressed goes with the menu.
    void showMenuForRow(const ui::IndexPath& path);
    // A menu answer (1 prospect mark, 2 signed mark, 3 delete) for the pressed record.
    void menuAnswered(const Json& record, int64_t index);
    // The record shown at a row, or null.
    Json recordAt(const ui::IndexPath& path) const;

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfSections(ui::TableView& tableView) override;
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    std::vector<std::string> sectionIndexTitles(ui::TableView& tableView) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Whether the first load has been answered (for screenshots).
    bool hasLoaded() const { return loaded_; }

private:
    std::shared_ptr<QHCustomersViewController> self();
    void buildHeader();
    void applyMark(const Json& answer);
    void applyDelete(const Json& record);
    std::optional<ui::IndexPath> pathOfRecord(int64_t id) const;

    std::vector<core::Observer> observers_;
    // Only the answer to the latest list request is applied.
    uint64_t loadGeneration_ = 0;
    bool loaded_ = false;
};
