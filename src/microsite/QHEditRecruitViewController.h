#pragma once
// The recruiting post form ("添加职位" / "编辑招聘信息"): job name (or a template), experience,
// salary and education from fixed lists, region, address, description, number of people,
// benefits and phone, sent as one JSON text "recruitData".
#include <memory>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "microsite/QHRecruitStencilViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

class QHEditActivityViewController;

// What the two micro-site forms tell the list that opened them after a save: the recruiting
// form and the activity editor share the protocol; each list implements its form's method.
class QHEditRecruitViewControllerDelegate {
public:
    virtual ~QHEditRecruitViewControllerDelegate() = default;
    virtual void recruitMessageSaveSuccess() {}
    virtual void editActivityViewControllerSaveSuccess(QHEditActivityViewController& editor) {}
};

class QHEditRecruitViewController : public QHBaseViewController,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextFieldDelegate,
                                    public ui::TextViewDelegate,
                                    public QHRecruitStencilViewControllerDelegate {
public:
    // The field and text view tags and the keys they fill.
    static constexpr int64_t kNameTag = 100, kPlaceTag = 101, kDescriptionTag = 102, kNumberTag = 103, kFuliTag = 104,
                             kPhoneTag = 105;

    const char* className() const override { return "QHEditRecruitViewController"; }

    // The post being changed; null when adding.
    Json dict;
    std::weak_ptr<QHEditRecruitViewControllerDelegate> delegate;
    // The form: every edit lands here, and it is what "recruitData" carries.
    Json dictionary = Json::object();
    std::shared_ptr<ui::TableView> table;
    ui::Point contentoffset;

    bool isChange() const { return dict.is_object(); }
    // The text a value row (1, 0 to 2) shows.
    std::string optionText(int64_t row) const;
    // Stores the option at position `k` of row (1, row)'s list.
    void chooseOption(int64_t row, int64_t k);
    // The JSON text sent as "recruitData".
    std::string recruitData() const;
    // The region notification's record {"province", "city", …}.
    void getCityMessage(const Json& region);
    void selectStencil();
    void submitBtnClick();

    // QHRecruitStencilViewControllerDelegate
    void didSelectRecruitStencilSuccess(const Json& stencil) override;

    // ui::TableViewDataSource / ui::TableViewDelegate
    int64_t numberOfSections(ui::TableView& tableView) override { return 6; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override { return section == 1 ? 5 : 1; }
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 5; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 5; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    // ui::ActionSheetDelegate
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;

    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;

    void viewDidLoad() override;

private:
    void keepVisible(ui::View& input);
    void scrollBack();
    std::string text(const char* key) const;
    ui::TableViewCellPtr makeNameRow();
    ui::TableViewCellPtr makeValueRow(int64_t row);
    ui::TableViewCellPtr makeFieldRow(const char* label, const char* key, const char* placeholder, int64_t tag,
                                      double width, double right, const char* unit, bool required);
    ui::TableViewCellPtr makeTextRow(const char* label, const char* key, int64_t tag, bool required);

    core::Observer regionObserver_;
    int64_t sheetRow_ = -1;
    bool saving_ = false;
};
