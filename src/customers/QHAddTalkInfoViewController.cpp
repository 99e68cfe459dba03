#include "customers/QHAddTalkInfoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
#include "customers/RecordForm.h"
#include "customers/RecordPhotos.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHLabelValueCell.h"
#include "foundation/QHTextViewCell.h"
#include "foundation/Unity.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Text.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pickers.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
const char* const kSaved = "NSNotification_TalkInfo_AddSuccess";
}  // namespace

std::shared_ptr<QHAddTalkInfoViewController> QHAddTalkInfoViewController::self() {
    return std::static_pointer_cast<QHAddTalkInfoViewController>(shared_from_this());
}

void QHAddTalkInfoViewController::setScreenValue(const std::string& key, const Json& value) {
    customers::takeRecordFormValue(key, value, userDict, dict);
}

void QHAddTalkInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("保存");
    dictionary = mustParameters();
    dictionary["address_book_id"] = longValue(userDict, "id");
    if (dict) {
        setTitleString("编辑沟通记录");
        if (dict->is_object())
            dictionary.update(*dict);
        dictionary["action"] = "edit";
        for (const auto& entry : customers::photoEntries(*dict)) imageArray.push_back(entry);
    } else {
        setTitleString("添加沟通记录");
        dictionary["action"] = "add";
        dictionary["can_time"] = getDateString(core::now());
    }
    // Keeps the photo row unfolded.
    dictionary["isOff"] = 0;

    table = customers::addFormTable(*this, std::static_pointer_cast<ui::TableViewDataSource>(self()),
                                    std::static_pointer_cast<ui::TableViewDelegate>(self()));

    dataView = customers::addDateSheet(*this, std::static_pointer_cast<DataPickerViewDelegate>(self()));
    dataView->datePicker->setMaximumDate(core::now());

    std::weak_ptr<QHAddTalkInfoViewController> weak = self();
    observers_.push_back(core::NotificationCenter::defaultCenter().addObserver(
        ui::kTextViewTextDidChangeNotification, [weak](const core::Notification& note) {
            auto form = weak.lock();
            if (!form) return;
            auto shown = form->textView_.lock();
            if (shown && ui::isNotificationFrom(note.object, shown.get())) form->getTalkInfo();
        }));
    isCanUploadImage = true;
}

// --- The table

int64_t QHAddTalkInfoViewController::numberOfRows(ui::TableView&, int64_t) {
    return notEmpty(strValue(dictionary, "photos")) ? 5 : 4;
}

double QHAddTalkInfoViewController::heightForRow(ui::TableView&, const ui::IndexPath& indexPath) {
    switch (indexPath.row) {
        case 0: return 50;
        case 1: return QHTextViewCell::cellForHeight();
        case 2:
        case 3: return QHLabelValueCell::cellForHeight();
        default: return QHNineImgCell::cellForHeight(dictionary) - 40;
    }
}

ui::TableViewCellPtr QHAddTalkInfoViewController::cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const double width = ui::Screen::size().width;
    switch (indexPath.row) {
        case 0: return customers::customerNameCell(userDict);
        case 1: {
            // The text row stays the same cell, so typing survives reloads.
            auto cell = std::dynamic_pointer_cast<QHTextViewCell>(tableView.dequeueReusableCell("QHTextViewCell"));
            if (!cell) {
                cell = std::make_shared<QHTextViewCell>(ui::TableViewCellStyle::Default, "QHTextViewCell");
                cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
                auto label = cell->txtLabel->frame();
                label.width = 60;
                cell->txtLabel->setFrame(label);
                cell->txtLabel->setText("沟通记录");
                cell->textView->setFrame({label.maxX() + 10, 10, width - label.maxX() - 20, 80});
                cell->textView->setTextAlignment(ui::TextAlignment::Left);
                cell->textView->returnKeyType = ui::ReturnKeyType::Done;
                cell->textView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self());
                textView_ = cell->textView;
            }
            if (!cell->textView->isEditing()) {
                const std::string content = customers::text(dictionary, "content");
                cell->textView->setText(content.empty() ? kPlaceholder : content);
                cell->textView->setTextColor(content.empty() ? UIColor::colorWithRedi(153, 153, 153)
                                                             : UIColor::colorWithRedi(43, 43, 43));
            }
            return cell;
        }
        case 2:
        case 3: {
            auto cell = std::make_shared<QHLabelValueCell>();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto label = cell->txtLabel->frame();
            label.width = 60;
            cell->txtLabel->setFrame(label);
            auto value = cell->valueLabel->frame();
            value.x = label.maxX() + 10;
            value.width = width - value.x - 40;
            cell->valueLabel->setFrame(value);
            cell->valueLabel->setTextAlignment(ui::TextAlignment::Left);
            if (indexPath.row == 2) {
                cell->txtLabel->setText("沟通时间");
                const std::string date = customers::text(dictionary, "can_time");
                cell->valueLabel->setText(date.empty() ? "请选择时间" : date);
                cell->arrowImg->setImage(render::Image::named("common_down_arrow"));
                cell->arrowImg->setFrame({width - 30, (QHLabelValueCell::cellForHeight() - 15) / 2, 15, 15});
                cell->arrowImg->setHidden(false);
            } else {
                cell->txtLabel->setText("添加照片");
                cell->line->setHidden(true);
                cell->valueLabel->setFont(UIFont::iconFont(18));
                cell->valueLabel->setTextColor(UIColor::colorWithHexString("0088fb"));
                cell->valueLabel->setText(customers::glyph(0xE63C));
            }
            return cell;
        }
        default:
            return customers::photoRowCell(tableView, dictionary, std::static_pointer_cast<QHNineImgCellDelegate>(self()));
    }
}

void QHAddTalkInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    view()->endEditing(true);
    if (indexPath.row == 2) slideDateSheet(true);
    else if (indexPath.row == 3) choosePhotos();
}

// --- Date

void QHAddTalkInfoViewController::slideDateSheet(bool up) { customers::slideDateSheet(*this, dataView, up); }

void QHAddTalkInfoViewController::dataPickerViewSelectDate(const std::string& date) {
    dictionary["can_time"] = date;
    table->reloadData();
    slideDateSheet(false);
}

void QHAddTalkInfoViewController::dataPickerViewcancelBtnClick() { slideDateSheet(false); }

// --- Text

void QHAddTalkInfoViewController::textViewDidBeginEditing(ui::TextView& view) { kDescription.begin(view); }

bool QHAddTalkInfoViewController::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    return kDescription.accepts(view, range, replacement);
}

void QHAddTalkInfoViewController::getTalkInfo() {
    if (auto shown = textView_.lock()) dictionary["content"] = kDescription.take(*shown);
}

void QHAddTalkInfoViewController::textViewDidEndEditing(ui::TextView& view) { kDescription.end(view); }

// --- Photos

void QHAddTalkInfoViewController::choosePhotos() { customers::chooseFormPhotos(*this); }

void QHAddTalkInfoViewController::assetsPickerDidFinishPicking(ui::AssetsPickerController&,
                                                               const std::vector<ui::ImagePtr>& images) {
    upLoadImages(images);
}

void QHAddTalkInfoViewController::upLoadImages(const std::vector<ui::ImagePtr>& images) { customers::uploadFormPhotos(*this, images); }

void QHAddTalkInfoViewController::didSelectedImageAtIndex(int64_t index, const Json& images) {
    customers::showPhotoBrowser(*this, images, index, true);
}

void QHAddTalkInfoViewController::deleteImageAtIndex(int64_t index, const Json&) {
    if (customers::removePhoto(imageArray, dictionary, index)) table->reloadData();
}

// --- Save

void QHAddTalkInfoViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (saving_) return;
    view()->endEditing(true);
    const std::string content = customers::text(dictionary, "content");
    if (content == kPlaceholder || !notEmpty(content)) {
        customers::showNotice("请输入沟通记录描述");
        return;
    }
    // Saving while photos are on their way would leave them out of the record.
    if (!isCanUploadImage) {
        customers::showNotice("图片正在上传请稍后");
        return;
    }
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHAddTalkInfoViewController> weak = self();
    (void)HTTPManager::address_book_record(
        dictionary,
        [weak](bool, const api::Message&, const Json& data) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(form->view());
            Json saved = data.is_object() ? data : Json::object();
            saved["action"] = form->dictionary.value("action", "");
            saved["address_book_id"] = longValue(form->userDict, "id");
            core::NotificationCenter::defaultCenter().post(kSaved, saved);
            if (auto navigation = form->navigationController()) navigation->popViewController(true);
        },
        [weak](bool, const api::Message& message) {
            auto form = weak.lock();
            if (!form) return;
            form->saving_ = false;
            form->showHttpRequestFailMessage(message);
        });
}
