#pragma once
// "添加沟通记录" / "编辑沟通记录": one talk with a customer: a text of at most 200 characters,
// its date and up to 9 photos uploaded as they are chosen. "保存" sends the record and tells
// the customer screens by notification.
#include <cstdint>
#include <optional>
#include <string>

#include "customers/CustomerRecordForm.h"

class QHAddTalkInfoViewController : public CustomerRecordForm {
public:
    static constexpr size_t kMaxCharacters = 200;
    static constexpr size_t kMaxPhotos = 9;
    static constexpr const char* kPlaceholder = "跟进记录描述";
    static constexpr customers::DescriptionRules kDescription{kPlaceholder, kMaxCharacters};

    QHAddTalkInfoViewController();
    const char* className() const override { return "QHAddTalkInfoViewController"; }

    // ui::ViewController: a record is of today or earlier; an edited one keeps its photos.
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

protected:
    // CustomerRecordForm
    std::optional<std::string> checkBeforeSave() override;
    void recordSaved(const Json& data) override;
};
