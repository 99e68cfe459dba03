/*
 * Collects one new activity in `dic`, which addArray turns into the text to send. A table of three
 * sections shows the form, and this one object receives the callbacks of the table, the text
 * inputs, the date sheet and the template page. A date is asked for by row through openDateSheet
 * and comes back through the picker's callback, while a region arrives as a record handed to
 * getCityMessage.
 */
#pragma once
// Writing a new activity "添加活动": title (at most 10 UTF-16 units, or from a template), area,
// long-term or a start and an end date, and a description; sent as "addarray".
#include <memory>
#include <string>

#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/WrittenPlaceholder.h"
#include "microsite/QHActivityChooseTemplateViewController.h"
#include "microsite/QHEditRecruitViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

class QHEditActivityViewController : public QHBaseViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate,
                                     public ui::TextFieldDelegate,
                                     public ui::TextViewDelegate,
                                     public DataPickerViewDelegate,
                                     public QHActivityChooseTemplateViewControllerDelegate {
public:
    // Counted in UTF-16 units, so ten common Chinese characters fit, while a character outside the
    // basic plane, such as many emoji, uses up two.
    static constexpr size_t kTitleUnits = 10;
    static constexpr const char* kDescriptionPlaceholder = "请输入活动描述(最多输入255个字符)";

    QHEditActivityViewController();
    const char* className() const override { return "QHEditActivityViewController"; }

    std::shared_ptr<ui::TableView> tableView;
    std::shared_ptr<DataPickerView> dataView;
    Json dict;
    // The activity being written.
    Json dic;
    // The protocol is shared with the recruiting form. Both of its methods have empty bodies by
    // default, so a list that opens this page needs to override only
    // editActivityViewControllerSaveSuccess.
    std::weak_ptr<QHEditRecruitViewControllerDelegate> delegate;
    ui::Point contentoffset;

    // The JSON text sent as "addarray".
    std::string addArray() const;
    void subminClick();
    // Inside this class the name QHActivityChooseTemplateViewController means the delegate method
    // below, so naming the page's type here takes a leading :: or the word class.
    void chooseTemplate();
    void switchAction(bool on);
    void getCityMessage(const Json& region);
    // Opens the date sheet for row 1 (start) or 2 (end).
    void openDateSheet(int64_t row);

    // QHActivityChooseTemplateViewControllerDelegate
    void QHActivityChooseTemplateViewController(const Json& stencil) override;
    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;

    int64_t numberOfSections(ui::TableView& tableView) override { return 3; }
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 5; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 5; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;

    bool shouldChangeCharacters(ui::TextField& field, ui::TextRange range, const std::string& replacement) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    void textFieldDidBeginEditing(ui::TextField& field) override;
    void textFieldDidEndEditing(ui::TextField& field) override;
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

    void viewDidLoad() override;

private:
    void keepVisible(ui::View& input);
    void scrollBack();
    void slideSheet(bool up);

    WrittenPlaceholder description_;
    // The picker's callback carries a date but no row, so the row has to be remembered here. Zero
    // is neither of the two date rows, which are 1 and 2.
    int64_t sheetRow_ = 0;
    core::Observer regionObserver_;
    bool saving_ = false;
};
