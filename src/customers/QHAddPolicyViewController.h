#pragma once
// "新增保单" / "编辑保单": a customer's policy (name, number, effective date, annual payment and up
// to 9 photos uploaded as chosen). Saves and deletions are announced to the policy list, the
// customer home and the customer list.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "customers/QHNineImgCell.h"
#include "foundation/DataPickerView.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHHelper.h"
#include "platform/core/Json.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class QHAddPolicyViewController : public QHBaseViewController,
                                  public QHScreenValues,
                                  public ui::TableViewDataSource,
                                  public ui::TableViewDelegate,
                                  public ui::TextFieldDelegate,
                                  public DataPickerViewDelegate,
                                  public QHNineImgCellDelegate,
                                  public ui::AssetsPickerControllerDelegate {
public:
    static constexpr int64_t kNameTag = 900;
    static constexpr int64_t kNumberTag = 901;
    const char* className() const override { return "QHAddPolicyViewController"; }

    Json userDict = Json::object();
    std::optional<Json> dict;
    Json dictionary = Json::object();
    Json imageArray = Json::array();
    bool isCanUploadImage = true;
    ui::Point contentoffset{};
    std::shared_ptr<ui::TableView> table;
    std::shared_ptr<DataPickerView> dataView;

    bool isSaving() const { return saving_; }

    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void sendBtnClick();
    void deleteBtnClick();
    void choosePhotos();
    void upLoadImages(const std::vector<ui::ImagePtr>& images);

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
    // ui::TextFieldDelegate
    void textFieldDidBeginEditing(ui::TextField& field) override;
    bool textFieldShouldReturn(ui::TextField& field) override;
    // DataPickerViewDelegate
    void dataPickerViewSelectDate(const std::string& date) override;
    void dataPickerViewcancelBtnClick() override;
    // QHNineImgCellDelegate
    void didSelectedImageAtIndex(int64_t index, const Json& images) override;
    void deleteImageAtIndex(int64_t index, const Json& images) override;
    // ui::AssetsPickerControllerDelegate
    void assetsPickerDidFinishPicking(ui::AssetsPickerController& picker, const std::vector<ui::ImagePtr>& images) override;

private:
    std::shared_ptr<QHAddPolicyViewController> self();
    void textChanged(const Json& sender);
    void slideDateSheet(bool up);
    std::vector<std::weak_ptr<ui::TextField>> fields_;
    std::vector<core::Observer> observers_;
    bool saving_ = false;
};
