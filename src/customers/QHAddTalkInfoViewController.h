#pragma once
// "添加沟通记录" / "编辑沟通记录": one talk with a customer: a text of at most 200 characters,
// its date and up to 9 photos uploaded as they are chosen. "保存" sends the record and tells
// the customer screens by notification.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/QHNineImgCell.h"
#include "customers/RecordForm.h"
#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextView.h"

class QHAddTalkInfoViewController : public QHBaseViewController,
                                    public QHScreenValues,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public ui::TextViewDelegate,
                                    public DataPickerViewDelegate,
                                    public QHNineImgCellDelegate,
                                    public ui::AssetsPickerControllerDelegate {
public:
    static constexpr size_t kMaxCharacters = 200;
    static constexpr size_t kMaxPhotos = 9;
    static constexpr const char* kPlaceholder = "跟进记录描述";
    static constexpr customers::DescriptionRules kDescription{kPlaceholder, kMaxCharacters};
    const char* className() const override { return "QHAddTalkInfoViewController"; }

    // The customer, and the talk record to edit (none writes a new one).
    Json userDict = Json::object();
    std::optional<Json> dict;
    // The record being written, which is also the save request's parameters.
    Json dictionary = Json::object();
    // The photos held, as the upload answers gave them.
    Json imageArray = Json::array();
    bool isCanUploadImage = true;
    std::shared_ptr<DataPickerView> dataView;
    std::shared_ptr<ui::TableView> table;

    bool isSaving() const { return saving_; }
    std::shared_ptr<ui::TextView> textView() const { return textView_.lock(); }

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    // After each change of the text view's text.
    void getTalkInfo();
    // Starts the photo choice (the photo row's tap).
    void choosePhotos();
    void upLoadImages(const std::vector<ui::ImagePtr>& images);

    // ui::ViewController
    void viewDidLoad() override;
    // QHScreenValues: "userDict", "dict".
    void setScreenValue(const std::string& key, const Json& value) override;

    // ui::TableViewDataSource
    int64_t numberOfRows(ui::TableView& tableView, int64_t section) override;
    ui::TableViewCellPtr cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TableViewDelegate
    double heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    double heightForHeader(ui::TableView& tableView, int64_t section) override { return 0; }
    double heightForFooter(ui::TableView& tableView, int64_t section) override { return 0; }
    void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;
    // QHNineImgCellDelegate
    void didSelectedImageAtIndex(int64_t index, const Json& images) override;
    void deleteImageAtIndex(int64_t index, const Json& images) override;
    // ui::AssetsPickerControllerDelegate
    void assetsPickerDidFinishPicking(ui::AssetsPickerController& picker, const std::vector<ui::ImagePtr>& images) override;

private:
    std::shared_ptr<QHAddTalkInfoViewController> self();
    void slideDateSheet(bool up);
    std::weak_ptr<ui::TextView> textView_;
    std::vector<core::Observer> observers_;
    bool saving_ = false;
};
