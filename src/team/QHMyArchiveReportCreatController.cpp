/*
 * Runs the form for today's work report: recipient, four counts, text with photos, and date. Typed
 * values live in dictionary and photo records in photosArray; rows and their heights are computed
 * from these two, notifications and uploads change them, and save sends them together. loaded_
 * records whether an answer about today's report has arrived. If it has, the save button sends at
 * once; if not, it loads the report first, merges it with what was typed and then saves.
 * submitting_ covers that whole chain.
 */
#include "team/QHMyArchiveReportCreatController.h"

#include <ctime>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHIconLabelCell.h"
#include "foundation/QHTextFiledCell.h"
#include "foundation/Unity.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextInput.h"
#include "team/QHMyArchivePlanCreatController.h"
#include "team/QHMyTeamJobPlanController.h"
#include "team/TeamDayForm.h"
#include "team/TeamSupport.h"

namespace {

constexpr int64_t kMaxPhotos = 9;
constexpr int64_t kPhotosPerLine = 4;
constexpr int64_t kFirstCountTag = 200;
// These three tables share one order: index 1 is "陌拜数量", "mb_num" and "请填写陌拜数量". The row number,
// the place in fields_ and the loops up to 4 rely on it, so a further count has to be added to all
// of them.
const char* const kCountTitles[] = {"面访数量", "陌拜数量", "开单数量", "增员数量"};
const char* const kCountKeys[] = {"mf_num", "mb_num", "kd_num", "zy_num"};
const char* const kEmptyMessages[] = {"请填写面访数量", "请填写陌拜数量", "请填写开单数量", "请填写增员数量"};

std::shared_ptr<QHMyArchiveReportCreatController> selfOf(QHMyArchiveReportCreatController& screen) {
    return std::static_pointer_cast<QHMyArchiveReportCreatController>(screen.shared_from_this());
}

}  // namespace

// Rows outside 0 to 3 give an empty key instead of reading past the table: row 3 is "zy_num", row
// 4 is "".
const char* QHMyArchiveReportCreatController::countKey(int64_t row) { return row >= 0 && row < 4 ? kCountKeys[row] : ""; }

void QHMyArchiveReportCreatController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    auto weak = team::openDayForm<QHMyArchiveReportCreatController>(
        *this, "添加工作总结", "get_report", [](auto& form, const Json& record) { form.takeReport(record); });

    // Only the form's own fields and text view write into the report.
    fieldObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextFieldTextDidChangeNotification, [weak](const core::Notification& note) {
            // fields_ holds weak pointers set by cellForRow, so a count whose row hasn't been
            // built, or whose field is gone, is passed over. The place in fields_ decides which
            // key is written, not the field's tag.
            auto screen = weak.lock();
            if (!screen) return;
            for (int i = 0; i < 4; ++i)
                if (auto field = screen->fields_[i].lock(); field && ui::isNotificationFrom(note.object, field.get()))
                    screen->dictionary[kCountKeys[i]] = field->text();
        });
    viewObserver_ = core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            auto screen = weak.lock();
            if (!screen) return;
            auto content = screen->contentView_.lock();
            if (content && ui::isNotificationFrom(note.object, content.get())) screen->dictionary["content"] = content->text();
        });
}

// keepTyped is true for the load that a save makes when the first one failed. loaded_ is set for
// any answer, also one without a report, since that too settles whether one exists for today.
void QHMyArchiveReportCreatController::takeReport(const Json& answer, bool keepTyped) {
    loaded_ = true;
    const Json own = mustParameters();
    if (longValue(answer, "tr_id") != 0) {
        // The answer's keys join the report, but never those the request is made of, and on a
        // second load never what was typed meanwhile.
        for (auto it = answer.begin(); it != answer.end(); ++it) {
            const std::string& key = it.key();
            if (own.contains(key) || key == "action") continue;
            // A key counts as typed once the dictionary has it. If "3" was typed for mf_num and
            // the answer says "5", the "3" stays; content that wasn't typed is taken from the
            // answer.
            if (keepTyped && (key == "content" || key == "mf_num" || key == "mb_num" || key == "kd_num" || key == "zy_num") &&
                dictionary.contains(key))
                continue;
            dictionary[key] = it.value();
        }
        // The grid and save work from photosArray, not from the "photos" key copied above, which
        // save overwrites.
        const Json photos = arrayValue(answer, "photos");
        if (photos.is_array() && !keepTyped)
            for (const auto& photo : photos) photosArray.push_back(photo);
    } else {
        // There is no report for today, so the fields start empty. After a save's own load only
        // the absent keys are blanked, and typed values remain.
        for (const char* key : {"mf_num", "mb_num", "kd_num", "zy_num", "content", "subject", "photos"})
            if (!keepTyped || !dictionary.contains(key)) dictionary[key] = "";
    }
    dictionary["to_name"] = strValue(answer, "to_name").value_or("");
    table->reloadData();
}

std::vector<std::string> QHMyArchiveReportCreatController::photoAddresses() const {
    std::vector<std::string> addresses;
    // A record without a url still yields an entry, an empty one. Indexes thus match photosArray,
    // and myArchPhotosViewDeleteClick relies on that: leaving a record out would make later taps
    // hit the wrong photo.
    for (const auto& photo : photosArray) addresses.push_back(strValue(photo, "url").value_or(""));
    return addresses;
}

ui::TableViewCellPtr QHMyArchiveReportCreatController::cellForRow(ui::TableView& tableView, const ui::IndexPath& path) {
    auto self = selfOf(*this);
    switch (path.section) {
    case 0: {
        auto cell = std::dynamic_pointer_cast<QHMyArchiveSentToCell>(tableView.dequeueReusableCell(QHMyArchiveSentToCell::kReuseIdentifier));
        if (!cell) cell = QHMyArchiveSentToCell::make();
        cell->updateData(strValue(dictionary, "to_name").value_or(""));
        return cell;
    }
    case 1: {
        auto cell = std::dynamic_pointer_cast<QHTextFiledCell>(tableView.dequeueReusableCell("QHTextFiledCell"));
        if (!cell) cell = std::make_shared<QHTextFiledCell>(ui::TableViewCellStyle::Default, "QHTextFiledCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        // Keeps the row within the four entries of the title and key tables and of fields_, all
        // indexed with it below.
        const int64_t row = std::clamp<int64_t>(path.row, 0, 3);
        cell->txtLabel->setText(kCountTitles[row]);
        cell->unitLabel->setText("个");
        cell->editField->setTag(kFirstCountTag + row);
        cell->editField->setTextAlignment(ui::TextAlignment::Right);
        cell->editField->setTextColor(ui::Color::gray(0.467));
        cell->editField->setPlaceholder("0");
        cell->editField->returnKeyType = ui::ReturnKeyType::Done;
        cell->editField->setText(strValue(dictionary, kCountKeys[row]).value_or(""));
        cell->editField->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self);
        // Ties this field to its count; without it the field observer would not recognise the
        // field and its typing would be lost.
        fields_[row] = cell->editField;
        return cell;
    }
    case 2: {
        auto cell = std::dynamic_pointer_cast<QHMyArchContentPicCell>(tableView.dequeueReusableCell("QHMyArchContentPicCell"));
        if (!cell) cell = QHMyArchContentPicCell::make();
        const std::string content = strValue(dictionary, "content").value_or("");
        cell->updateData(content, photoAddresses(), kMaxPhotos, kPhotosPerLine);
        if (content.empty()) cell->contentTV->setTextColor(ui::Color::gray(0.467));
        cell->contentTV->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self);
        cell->contentTV->returnKeyType = ui::ReturnKeyType::Done;
        contentView_ = cell->contentTV;
        cell->myArchPhotosView->delegate = std::static_pointer_cast<QHMyArchPhotosViewDelegate>(self);
        // Kept so that upLoadImages can switch the button off and on again.
        addpicButton = cell->myArchPhotosView->addButton;
        // The form holds the button through addpicButton, so a strong pointer in the handler would
        // be a cycle that keeps the form alive.
        std::weak_ptr<QHMyArchiveReportCreatController> weak = self;
        addpicButton->addTarget([weak](ui::Control&) {
            if (auto screen = weak.lock()) screen->addBtnClick();
        }, ui::TouchUpInside);
        return cell;
    }
    default: {
        auto cell = std::dynamic_pointer_cast<QHIconLabelCell>(tableView.dequeueReusableCell("QHIconLabelCell"));
        if (!cell) cell = std::make_shared<QHIconLabelCell>(ui::TableViewCellStyle::Default, "QHIconLabelCell");
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        cell->iconImageView->setImage(render::Image::named("mine_shijian"));
        cell->arrowImageView->setHidden(true);
        cell->txtLabel->setText(getDateString(double(std::time(nullptr))));
        auto frame = cell->txtLabel->frame();
        frame.width = 200;
        cell->txtLabel->setFrame(frame);
        return cell;
    }
    }
}

double QHMyArchiveReportCreatController::heightForRow(ui::TableView&, const ui::IndexPath& path) {
    switch (path.section) {
    case 0: return QHMyArchiveSentToCell::cellForHeight();
    case 1: return QHTextFiledCell::cellForHeight();
    case 2:
        // Measured from the same content, addresses and limits that cellForRow passes to
        // updateData. Both places must change together, or the row's height no longer fits its
        // photo grid.
        return QHMyArchContentPicCell::cellForHeight(strValue(dictionary, "content").value_or(""), photoAddresses(),
                                                     kMaxPhotos, kPhotosPerLine);
    default: return QHIconLabelCell::cellForHeight();
    }
}

// --- Photos

void QHMyArchiveReportCreatController::addBtnClick() {
    // Closes the keyboard before the sheet comes up.
    view()->endEditing(true);
    auto sheet = std::make_shared<ui::ActionSheet>(std::nullopt, std::static_pointer_cast<ui::ActionSheetDelegate>(selfOf(*this)),
                                                   std::string("取消"), std::nullopt,
                                                   std::vector<std::string>{"拍照", "从手机相册选择"});
    sheet->showInView(view());
}

void QHMyArchiveReportCreatController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == sheet.cancelButtonIndex()) return;
    // Indexes follow the order of the titles in addBtnClick: 0 is "拍照", and what is left after
    // cancel is the album.
    if (index == 0) {
        showImagePicker(1);  // the camera with editing; nothing without one
        return;
    }
    auto picker = std::make_shared<ui::AssetsPickerController>();
    // Only the free places can be filled: with 7 photos of 9 the picker allows 2. max keeps zero
    // or a negative number from being passed as the limit.
    picker->maximumNumberOfSelection = std::max<int64_t>(kMaxPhotos - int64_t(photosArray.size()), 1);
    picker->delegate = std::static_pointer_cast<ui::AssetsPickerControllerDelegate>(selfOf(*this));
    presentViewController(picker, true);
}

void QHMyArchiveReportCreatController::assetsPickerDidFinishPicking(ui::AssetsPickerController&,
                                                                    const std::vector<ui::ImagePtr>& images) {
    dismissViewController(true);
    upLoadImages(images);
}

void QHMyArchiveReportCreatController::assetsPickerDidCancel(ui::AssetsPickerController&) { dismissViewController(true); }

void QHMyArchiveReportCreatController::imagePickDone(const std::string&, const ui::ImagePtr& image, const std::string&) {
    // A camera picture takes the same way as album pictures, as a list of one.
    upLoadImages({image});
}

void QHMyArchiveReportCreatController::upLoadImages(const std::vector<ui::ImagePtr>& images) {
    if (images.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("您没有选择任何图片", 1.0, view());
        return;
    }
    // Built afresh and not from dictionary, so an upload carries none of the report's fields. The
    // pictures are passed as file paths.
    Json parameters = mustParameters();
    Json files = Json::array();
    for (const auto& path : Unity::getImagePathsWith(images)) files.push_back(path);
    parameters["file"] = files;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在上传图片...", view());
    // Off until one of the callbacks runs, so this button can't start a second upload, and the
    // photo count that limits the picker doesn't change behind an open one.
    if (addpicButton) addpicButton->setEnabled(false);
    std::weak_ptr<QHMyArchiveReportCreatController> weak = selfOf(*this);
    (void)HTTPManager::ufiles(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto screen = weak.lock();
            if (!screen) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(screen->view());
            if (data.is_array()) {
                // New records go behind the existing ones in the order of the answer. They become
                // part of the report only when save sends photosArray.
                for (const auto& record : data) screen->photosArray.push_back(record);
                screen->table->reloadData();
            }
            if (screen->addpicButton) screen->addpicButton->setEnabled(true);
            HdMsgBox::sharedInstance()->showHUDTextOnly("上传成功", 1.0, screen->view());
        },
        [weak](bool, const api::Message& message) {
            auto screen = weak.lock();
            if (!screen) return;
            if (screen->addpicButton) screen->addpicButton->setEnabled(true);
            screen->showHttpRequestFailMessage(message);
        });
}

void QHMyArchiveReportCreatController::myArchPhotosViewDeleteClick(int64_t index) {
    if (index < 0 || size_t(index) >= photosArray.size()) return;
    // Removes the photo from the form's list alone; no request is made here, and the next save
    // sends the list without it. The text and the photo grid share section 2, which is why that
    // one is reloaded.
    photosArray.erase(photosArray.begin() + std::ptrdiff_t(index));
    (void)table->reloadSections({2}, ui::TableViewRowAnimation::Automatic);
}

void QHMyArchiveReportCreatController::myArchPhotosViewPicClick(int64_t index) {
    if (index < 0) return;
    networkImageShow(size_t(index), photoAddresses());
}

void QHMyArchiveReportCreatController::networkImageShow(size_t index, const std::vector<std::string>& pictures) {
    team::showPhotos(*this, index, pictures);
}

// --- Editing

void QHMyArchiveReportCreatController::scrollForEditing(ui::View& view, double extra) {
    // Without a cell or a path the method returns early and contentoffset keeps its former value.
    auto cell = findTableViewCell(view.shared_from_this());
    if (!cell) return;
    auto path = table->indexPathForCell(*cell);
    if (!path) return;
    contentoffset = table->contentOffset();
    const auto rect = table->rectForRow(*path);
    // With offset 0, a row at y = 400 gives 450, above 200, so a count field scrolls the table to
    // 250. For a text view 100 high extra is 120 and the target 370, which leaves room for the
    // taller view.
    if (rect.y + 50 - contentoffset.y > 200) table->setContentOffset({contentoffset.x, rect.y - 150 + extra}, true);
}

void QHMyArchiveReportCreatController::textFieldDidBeginEditing(ui::TextField& field) { scrollForEditing(field, 0); }

bool QHMyArchiveReportCreatController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    // Goes back to the position that scrollForEditing saved when the field was entered.
    table->setContentOffset(contentoffset, true);
    return true;
}

void QHMyArchiveReportCreatController::textViewDidBeginEditing(ui::TextView& view) {
    scrollForEditing(view, view.frame().height + 20);
    // A report whose own text reads like the placeholder keeps it.
    if (strValue(dictionary, "content").value_or("").empty()) placeholder_.didBeginEditing(view);
}

void QHMyArchiveReportCreatController::textViewDidEndEditing(ui::TextView& view) {
    this->view()->endEditing(true);
    // The animation block gets copies of the table pointer and the offset, so it doesn't depend on
    // the form still being there.
    auto list = table;
    const auto offset = contentoffset;
    ui::animate(0.35, [list, offset] { list->setContentOffset(offset, true); });
    placeholder_.didEndEditing(view);
}

bool QHMyArchiveReportCreatController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                        const std::string& replacement) {
    return placeholder_.shouldChangeText(view, range, replacement);
}

// --- Saving

std::optional<std::string> QHMyArchiveReportCreatController::checkReport() const {
    // All four counts are tested for being filled in before any is tested with isPureInt, and the
    // first failure wins: "abc" for mf_num with an empty mb_num gives "请填写陌拜数量". Text and photos
    // aren't checked, so a report can go out without them.
    for (int i = 0; i < 4; ++i)
        if (!notEmpty(strValue(dictionary, kCountKeys[i]))) return std::string(kEmptyMessages[i]);
    for (const char* key : kCountKeys)
        if (!GlobalModel::isPureInt(strValue(dictionary, key).value_or(""))) return std::string("请填写正确的信息");
    return std::nullopt;
}

void QHMyArchiveReportCreatController::navigationBarRightButtonPressed(ui::Control*) {
    if (submitting_) return;  // one save at a time
    view()->endEditing(true);
    if (auto problem = checkReport()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(*problem, 1.0, view());
        return;
    }
    // Set only after the check has passed, so a refused report can be corrected and sent again.
    // From here on each failure callback has to clear it, or the button would stay dead.
    submitting_ = true;
    if (loaded_) {
        save();
        return;
    }
    // Today's report is not known (its load failed): a save without its id could replace it, so
    // it is asked for first and what was typed stays.
    Json ask = dictionary;
    // ask is a copy, so this action doesn't get into dictionary.
    ask["action"] = "get_report";
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyArchiveReportCreatController> weak = selfOf(*this);
    team::load(
        selfOf(*this), ask,
        [weak](const Json&, const Json& record) {
            auto screen = weak.lock();
            if (!screen) return;
            // takeReport has to run before save, because it brings the id of an existing report
            // into the dictionary that save sends. submitting_ stays set in between, which leaves
            // no gap for a second tap.
            screen->takeReport(record, true);
            screen->save();
        },
        [weak] {
            if (auto screen = weak.lock()) screen->submitting_ = false;
        });
}

void QHMyArchiveReportCreatController::save() {
    // The records travel as one JSON string inside the request, not as a nested array; if no
    // string can be made, "[]" is sent. Building it at each save picks up the uploads and
    // deletions made so far.
    dictionary["photos"] = JsonData::jsonStringForObj(photosArray).value_or("[]");
    dictionary["action"] = "add_report";
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHMyArchiveReportCreatController> weak = selfOf(*this);
    team::send(
        selfOf(*this), dictionary,
        [weak](const Json&, const Json&) {
            auto screen = weak.lock();
            if (!screen) return;
            screen->submitting_ = false;
            // The opener is held weakly and skipped if it is gone. It is told before the form
            // closes, so its list can already be reloading.
            if (auto receiver = screen->delegate.lock()) receiver->myArchiveReportCreatControllerRefresh();
            if (auto navigation = screen->navigationController()) navigation->popViewController(true);
        },
        [weak] {
            // dictionary and photosArray stay as they are after a failure, so another tap sends
            // the same report, and loaded_ spares it a new load.
            if (auto screen = weak.lock()) screen->submitting_ = false;
        });
}
