/*
 * Takes photos from the picker into a record and shows them again. Chosen images become file
 * paths, are uploaded, and the entries that come back are appended to an in-memory list. addPhotos
 * and removePhoto change that list and then rewrite the record's JSON text from it, so the two
 * stay in step as long as changes go through them. The other functions only display: a browser
 * over addresses, or a table row fed from the record.
 */
#include "customers/RecordPhotos.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/QHNineImgCell.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/Unity.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace customers {

namespace {
constexpr double kNoPictureSeconds = 1.5;
}

void presentPhotoPicker(ui::ViewController& host, size_t held, std::weak_ptr<ui::AssetsPickerControllerDelegate> delegate) {
    auto picker = std::make_shared<ui::AssetsPickerController>();
    // With 7 held the picker allows 2 more. The comparison comes first because the subtraction is
    // unsigned and would wrap if more than the limit were held.
    picker->maximumNumberOfSelection = held >= kMaxRecordPhotos ? 0 : int64_t(kMaxRecordPhotos - held);
    picker->delegate = std::move(delegate);
    host.presentViewController(picker, true);
}

bool uploadPhotos(QHBaseViewController& host, const std::vector<ui::ImagePtr>& images,
                  std::function<void(const std::optional<Json>& entries)> answered) {
    if (images.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("您没有选择任何图片", kNoPictureSeconds, host.view());
        return false;
    }
    Json paths = Json::array();
    for (const auto& path : Unity::getImagePathsWith(images)) paths.push_back(path);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在上传图片", host.view());
    Json parameters = mustParameters();
    parameters["file"] = paths;
    // The callbacks may run after this function has returned, so they hold the screen weakly: a
    // pending upload does not keep a closed screen alive.
    std::weak_ptr<QHBaseViewController> weak = std::static_pointer_cast<QHBaseViewController>(host.shared_from_this());
    (void)HTTPManager::ufiles(
        parameters,
        [weak, answered](bool, const api::Message&, const Json& data) {
            auto screen = weak.lock();
            if (!screen) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
            // An answer that is not an array counts as a success with no entries; nullopt is kept
            // for failure alone.
            answered(data.is_array() ? data : Json::array());
        },
        [weak, answered](bool, const api::Message& message) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->showHttpRequestFailMessage(message);
            answered(std::nullopt);
        });
    return true;
}

void showPhotoBrowser(ui::ViewController& host, const Json& urls, int64_t index, bool present) {
    std::vector<ui::BrowserPhoto> photos;
    // Anything but an array counts as no addresses. An entry that is not text keeps its place with
    // an empty address, so `index` still points at the same photo.
    for (const auto& url : urls.is_array() ? urls : Json::array())
        photos.push_back({nullptr, url.is_string() ? url.get<std::string>() : "", ""});
    if (photos.empty()) return;
    auto browser = std::make_shared<ui::PhotoBrowser>(std::move(photos), index < 0 ? 0 : size_t(index));
    if (present) {
        host.presentViewController(browser, true);
        return;
    }
    pushScreen(browser, host.navigationController());
}

void showPhotoBrowserOf(ui::ViewController& host, const std::string& url) {
    showPhotoBrowser(host, Json::array({url}), 0, true);
}

void addPhotos(Json& held, Json& record, const Json& entries) {
    for (const auto& entry : entries) held.push_back(entry);
    // The text is built from the whole list, not only the new entries; "[]" is stored when the
    // conversion gives nothing.
    record["photos"] = JsonData::jsonStringForObj(held).value_or("[]");
}

bool removePhoto(Json& held, Json& record, int64_t index) {
    // The sign is tested before the cast, since -1 as size_t would be a huge number. With 3 photos
    // held, 0 to 2 pass.
    if (index < 0 || size_t(index) >= held.size()) return false;
    held.erase(held.begin() + index);
    record["photos"] = JsonData::jsonStringForObj(held).value_or("[]");
    return true;
}

std::shared_ptr<QHNineImgCell> photoRowCell(ui::TableView& tableView, const Json& record,
                                            std::weak_ptr<QHNineImgCellDelegate> delegate) {
    auto cell = std::dynamic_pointer_cast<QHNineImgCell>(tableView.dequeueReusableCell(QHNineImgCell::kReuseIdentifier));
    if (!cell) cell = QHNineImgCell::make();
    // A reused cell may still carry another row's values, so everything is set again on every
    // call.
    cell->dict = record;
    cell->delegate = std::move(delegate);
    cell->moreBtn->setHidden(true);
    cell->updateDataWithCanDelete(true);
    return cell;
}

}  // namespace customers
