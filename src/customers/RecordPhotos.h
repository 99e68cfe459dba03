#pragma once
// The photos of a record being written (a talk record, a policy): up to 9 in all, chosen in the
// multi-photo picker and uploaded as soon as they are chosen.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "customers/RecordForm.h"
#include "platform/core/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhotoPicker.h"

class QHBaseViewController;
class QHNineImgCell;
class QHNineImgCellDelegate;
namespace ui {
class TableView;
}

namespace customers {

constexpr size_t kMaxRecordPhotos = 9;

// Presents the picker over `host`, allowing 9 less the photos held (none at 9).
void presentPhotoPicker(ui::ViewController& host, size_t held, std::weak_ptr<ui::AssetsPickerControllerDelegate> delegate);

// Uploads the chosen pictures under "正在上传图片". No picture: the text "您没有选择任何图片" and
// false (nothing sent). Otherwise true; `answered` gets the stored entries, or nullopt after the
// failure was shown, once the HUD is gone. The answer is dropped when `host` is gone.
bool uploadPhotos(QHBaseViewController& host, const std::vector<ui::ImagePtr>& images,
                  std::function<void(const std::optional<Json>& entries)> answered);

// Adds the stored entries to the photos `held` and writes them all into the record's "photos"
// (as JSON text).
void addPhotos(Json& held, Json& record, const Json& entries);
// Drops the photo at `index` from `held` and rewrites "photos"; false, with nothing changed,
// for an index out of range.
bool removePhoto(Json& held, Json& record, int64_t index);
// The photo row of a form: the record's photos, each deletable, without the "more" button.
std::shared_ptr<QHNineImgCell> photoRowCell(ui::TableView& tableView, const Json& record,
                                            std::weak_ptr<QHNineImgCellDelegate> delegate);

// The photo steps of a form that holds `imageArray`, `dictionary`, `isCanUploadImage` and
// `table` (a talk record, a policy). Choosing while an upload is under way is refused with a
// notice; otherwise the picker opens with the form as its delegate.
template <class Form>
void chooseFormPhotos(Form& form) {
    if (!form.isCanUploadImage) {
        showNotice("图片正在上传请稍后");
        return;
    }
    auto self = std::static_pointer_cast<Form>(form.shared_from_this());
    presentPhotoPicker(form, form.imageArray.size(), std::static_pointer_cast<ui::AssetsPickerControllerDelegate>(self));
}
// Uploads the chosen pictures; the form takes no more until the answer, whose entries join its
// photos.
template <class Form>
void uploadFormPhotos(Form& form, const std::vector<ui::ImagePtr>& images) {
    std::weak_ptr<Form> weak = std::static_pointer_cast<Form>(form.shared_from_this());
    const bool sent = uploadPhotos(form, images, [weak](const std::optional<Json>& entries) {
        auto held = weak.lock();
        if (!held) return;
        held->isCanUploadImage = true;
        if (!entries) return;
        addPhotos(held->imageArray, held->dictionary, *entries);
        held->table->reloadData();
    });
    if (sent) form.isCanUploadImage = false;
}

// Opens the photo browser at `index` over the addresses (pushed on `host`'s stack, or presented
// over it when `present`).
void showPhotoBrowser(ui::ViewController& host, const Json& urls, int64_t index, bool present);

// Opens the photo browser over `host` on one picture address.
void showPhotoBrowserOf(ui::ViewController& host, const std::string& url);

}  // namespace customers
