#pragma once
// The first page of a new proposal: the insured person's name, sex and age, checked and handed
// to the clause picker as the insured-person dictionary.
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHPlanPersonInfoViewController : public QHBaseViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public ui::TextFieldDelegate {
public:
    const char* className() const override { return "QHPlanPersonInfoViewController"; }

    // "insurename", "sex" ("男" or "女"), "age" (texts as typed) and "userid" (set by next).
    Json planPersonDict = Json::object();
    std::shared_ptr<ui::TableView> table;

    // The first text the checks refuse, in their order; nullopt when the dictionary passes.
    static std::optional<std::string> checkPerson(const Json& person);

    void getTextFieldText(const core::Notification& note);
    void sexBtnClick(ui::Button& sender);
    void nextBtnClick();

    // ui::ViewController
    void viewDidLoad() override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;

private:
    void fillSexRow(ui::TableViewCell& cell);
    core::Observer textObserver_;
};
