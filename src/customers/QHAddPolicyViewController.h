#pragma once
// "新增保单" / "编辑保单": a customer's policy (name, number, effective date, annual payment and up
// to 9 photos uploaded as chosen). Saves and deletions are announced to the policy list, the
// customer home and the customer list.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/CustomerRecordForm.h"
#include "platform/ui/TextField.h"

class QHAddPolicyViewController : public CustomerRecordForm, public ui::TextFieldDelegate {
public:
    static constexpr int64_t kNameTag = 900;
    static constexpr int64_t kNumberTag = 901;

    QHAddPolicyViewController();
    const char* className() const override { return "QHAddPolicyViewController"; }

    // Where the table was before a field lifted its row.
    ui::Point contentoffset{};

    // The edited policy's two buttons: its policy-day page, and its deletion (asked first).
    void sendBtnClick();
    void deleteBtnClick();

    // ui::ViewController: annual payment; an edited policy keeps its photos and gets its buttons.
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;

protected:
    // CustomerRecordForm
    std::optional<std::string> checkBeforeSave() override;
    void recordSaved(const Json& data) override;

private:
    void textChanged(const Json& sender);
    std::vector<std::weak_ptr<ui::TextField>> fields_;
};
