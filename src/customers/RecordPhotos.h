#pragma once
// The photos of a record being written (a talk record, a policy): up to 9 in all, chosen in the
// multi-photo picker and uploaded as soon as they are chosen.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/Image.h"
#include "platform/ui/PhotoPicker.h"

class QHBaseViewController;

namespace customers {

constexpr size_t kMaxRecordPhotos = 9;

// Presents the picker over `host`, allowing 9 less the photos held (none at 9).
void presentPhotoPicker(ui::ViewController& host, size_t held, std::weak_ptr<ui::AssetsPickerControllerDelegate> delegate);

// Uploads the chosen pictures under "正在上传图片". No picture: the text "您没有选择任何图片" and
// false (nothing sent). Otherwise true; `answered` gets the stored entries, or nullopt after the
// failure was shown, once the HUD is gone. The answer is dropped when `host` is gone.
bool uploadPhotos(QHBaseViewController& host, const std::vector<ui::ImagePtr>& images,
                  std::function<void(const std::optional<Json>& entries)> answered);

// Opens the photo browser at `index` over the addresses (pushed on `host`'s stack, or presented
// over it when `present`).
void showPhotoBrowser(ui::ViewController& host, const Json& urls, int64_t index, bool present);

// Opens the photo browser over `host` on one picture address.
void showPhotoBrowserOf(ui::ViewController& host, const std::string& url);

}  // namespace customers
