#pragma once
// The base of the customer book's record forms (a schedule, a talk record, a policy): a table of
// fields for one customer, a new record or one being edited, the date sheet, a description and
// photos for the forms that hold them, and the form's requests, one at a time under the loading
// HUD, after which the screens before are told and the form goes back.
// A form gives its titles and save request in its constructor, fills its own values after the
// base's viewDidLoad, and overrides the rows, checkBeforeSave() and recordSaved().
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/HTTPManager.h"
#include "customers/QHNineImgCell.h"
#include "customers/RecordForm.h"
#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class QHLabelValueCell;

class CustomerRecordForm : public QHBaseViewController,
                           public QHScreenValues,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::TextViewDelegate,
                           public DataPickerViewDelegate,
                           public QHNineImgCellDelegate,
                           public ui::AssetsPickerControllerDelegate {
public:
    // One of the form's requests: an HTTPManager call with the plain answer.
    using Request = api::Request (*)(const Json& parameters, api::CompletionBlock completionBlock, api::FailBlock failBlock);
    // What a form is called, where it saves, and the description it holds, if any.
    struct Setup {
        const char* addTitle;
        const char* editTitle;
        Request save;
        std::optional<customers::DescriptionRules> description = std::nullopt;
        // The photo browser is presented over the form (else pushed on its stack).
        bool presentsPhotoBrowser = false;
    };

    explicit CustomerRecordForm(Setup setup);

    // The customer, and the record to edit (none writes a new one).
    Json userDict = Json::object();
    std::optional<Json> dict;
    // The record being written, which is also the save request's parameters.
    Json dictionary = Json::object();
    // The photos held, as the upload answers gave them.
    Json imageArray = Json::array();
    // False while photos are on their way up.
    bool isCanUploadImage = true;
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;

    // A request of the form is under way.
    bool isSaving() const { return saving_; }
    // The description's text view, once its row was made.
    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }

    // "保存": the form's checks, then its save request.
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // Takes the description's text after each change.
    void getTalkInfo();
    // Starts the photo choice (the photo row's tap).
    void choosePhotos();
    void upLoadImages(const std::vector<ui::ImagePtr>& images);

    // ui::ViewController: the bar's "保存", the record's first values, the table and the date
    // sheet. A new record carries the customer's id.
    void viewDidLoad() override;
    // QHScreenValues: "userDict", "dict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDelegate
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    // ui::TextViewDelegate (the description)
    void textViewDidBeginEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    // DataPickerViewDelegate: the picked date becomes "can_time".
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;
    // QHNineImgCellDelegate
    void didSelectedImageAtIndex(int64_t index, const Json& images) override;
    void deleteImageAtIndex(int64_t index, const Json& images) override;
    // ui::AssetsPickerControllerDelegate
    void assetsPickerDidFinishPicking(ui::AssetsPickerController& picker, const std::vector<ui::ImagePtr>& images) override;

protected:
    // The notice that refuses a save, or nothing when the record may go.
    virtual std::optional<std::string> checkBeforeSave() = 0;
    // Tells the screens before about a saved record (the answer's data).
    virtual void recordSaved(const Json& data) = 0;

    // Sends `parameters` through `request` unless a request is under way, under the loading HUD
    // when `loadingHUD`. A success runs `done` with the answer's data and goes back; a failure
    // shows its message and keeps the form. Neither runs once the form is gone.
    void submit(Request request, const Json& parameters, std::function<void(const Json& data)> done,
                bool loadingHUD = true);

    // Slides the date sheet up or down (no slide when it is there already); `done` runs after.
    void slideDateSheet(bool up, std::function<void()> done = {});

    // The rows the forms share: the customer's name, the description with its label, a label
    // with a value (and the down arrow), the record's time, and the photos.
    ui::TableViewCellPtr customerCell() const;
    ui::TableViewCellPtr descriptionCell(ui::TableView& tableView, const char* label);
    std::shared_ptr<QHLabelValueCell> valueCell(const char* label, const std::string& value, bool arrow) const;
    // The value row of "can_time", with the prompt while there is none.
    std::shared_ptr<QHLabelValueCell> timeCell(const char* label) const;
    ui::TableViewCellPtr photoCell(ui::TableView& tableView);
    double photoRowHeight() const;
    // The record holds photos (its photo row shows).
    bool hasPhotoRow() const;
    // The description is still the placeholder or blank.
    bool descriptionIsBlank() const;

private:
    Setup setup_;
    std::weak_ptr<ui::TextView> textView_;
    bool saving_ = false;
};
