#pragma once
// The page "发布段子": a text of at most 300 characters and up to three pictures, each batch of
// pictures uploaded as soon as it is chosen; submitting sends the text and the uploaded
// pictures' records. The bar's right button opens the own pieces.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/QHBaseViewController.h"
#include "platform/core/Json.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class Label;
}  // namespace ui

class QHIssuePieceViewController : public QHBaseViewController,
                                   public ui::TextViewDelegate,
                                   public ui::AssetsPickerControllerDelegate {
public:
    static constexpr size_t kMaxPictures = 3;
    static constexpr size_t kMaxLength = 300;
    const char* className() const override { return "QHIssuePieceViewController"; }

    // The pictures shown and their upload records, entry for entry.
    std::vector<ui::ImagePtr> photos;
    Json photosArray = Json::array();
    std::vector<ui::ViewPtr> uploadingViews;
    size_t existImgsCount = 0;
    ui::ViewPtr container;
    std::shared_ptr<ui::TextView> contentTextView;
    std::shared_ptr<ui::Label> placeholderLbl;
    std::shared_ptr<ui::Label> numLbl;
    std::shared_ptr<ui::Button> addBtn;
    std::shared_ptr<ui::Button> commitBtn;
    Json dictionary;

    void addBtnClick();
    // Uploads one batch; the batch joins the pictures only when each picture got its record.
    void upLoadImages(const std::vector<ui::ImagePtr>& images);
    void layoutImgvs();
    void imgBtnClick(int64_t index);
    void deleteBtnClick(int64_t index);
    void commitBtnClick();

    // ui::ViewController
    void viewDidLoad() override;
    // QHBaseViewController
    void navigationBarRightButtonPressed(ui::Control* sender) override;
    void imagePickDone(const std::string& path, const ui::ImagePtr& image, const std::string& name) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) override;
    // ui::TextViewDelegate
    bool textViewShouldBeginEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    void textViewDidChange(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    // ui::AssetsPickerControllerDelegate
    void assetsPickerDidFinishPicking(ui::AssetsPickerController& picker, const std::vector<ui::ImagePtr>& images) override;
    void assetsPickerDidCancel(ui::AssetsPickerController& picker) override;

private:
    std::weak_ptr<QHIssuePieceViewController> weakSelf();
    void setPictureParameter();
};
