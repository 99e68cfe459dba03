#include "customers/QHAddTalkInfoViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CustomerRecords.h"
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

namespace {
constexpr double kSheetHeight = 256;
constexpr double kSlide = 0.35;
constexpr double kNoPictureSeconds = 1.5;
const char* const kSaved = "NSNotification_TalkInfo_AddSuccess";
}  // namespace

std::shared_ptr<QHAddTalkInfoViewController> QHAddTalkInfoViewController::self() {
    return std::static_pointer_cast<QHAddTalkInfoViewController>(shared_from_this());
}

void QHAddTalkInfoViewController::setScreenValue(const std::string& key, const Json& value) {
    if (key == "userDict" && value.is_object()) userDict = value;
    else if (key == "dict" && value.is_object()) dict = value;
}

void QHAddTalkInfoViewController::alert(const std::string& message) {
    auto shown = std::make_shared<ui::AlertView>("提示", message, std::weak_ptr<ui::AlertViewDelegate>(), std::nullopt,
                                                 std::vector<std::string>{"确定"});
    shown->show();
}

void QHAddTalkInfoViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    setNavigationBarRightButtonTitle("保存");
    const auto screen = ui::Screen::size();

    dictionary = customers::mustParameters();
    dictionary["address_book_id"] = longValue(userDict, "id");
    if (dict) {
        setTitleString("编辑沟通记录");
        if (dict->is_object())
            for (auto it = dict->begin(); it != dict->end(); ++it) dictionary[it.key()] = it.value();
        dictionary["action"] = "edit";
        for (const auto& entry : customers::photoEntries(*dict)) imageArray.push_back(entry);
    } else {
        setTitleString("添加沟通记录");
        dictionary["action"] = "add";
        dictionary["can_time"] = getDateString(core::now());
    }
    // Keeps the photo row unfolded.
    dictionary["isOff"] = 0;

    table = std::make_shared<ui::TableView>(ui::Rect{0, 64, screen.width, screen.height - 64}, ui::TableViewStyle::Plain);
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self()));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self()));
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::clear());
    view()->addSubview(table);

    dataView = DataPickerView::make({0, screen.height, screen.width, kSheetHeight});
    dataView->datePicker->datePickerMode = ui::DatePickerMode::Date;
    dataView->datePicker->setMaximumDate(core::now());
    dataView->setBackgroundColor(ui::Color::white());
    dataView->delegate = std::static_pointer_cast<DataPickerViewDelegate>(self());
    view()->addSubview(dataView);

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
        case 0: {
            auto cell = std::make_shared<ui::TableViewCell>();
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            auto name = std::make_shared<ui::Label>(ui::Rect{20, 0, width - 40, 49});
            name->setFont(customers::appFont(18));
            name->setTextColor(UIColor::colorWithHexString("0088fb"));
            name->setText(customers::text(userDict, "name"));
            cell->contentView()->addSubview(name);
            auto line = std::make_shared<ui::View>(ui::Rect{0, 49, width, 1});
            line->setBackgroundColor(UIColor::colorWithRedi(203, 203, 203));
            cell->contentView()->addSubview(line);
            return cell;
        }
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
                cell->valueLabel->setFont(customers::iconFont(18));
                cell->valueLabel->setTextColor(UIColor::colorWithHexString("0088fb"));
                cell->valueLabel->setText(customers::glyph(0xE63C));
            }
            return cell;
        }
        default: {
            auto cell = std::dynamic_pointer_cast<QHNineImgCell>(tableView.dequeueReusableCell(QHNineImgCell::kReuseIdentifier));
            if (!cell) cell = QHNineImgCell::make();
            cell->dict = dictionary;
            cell->delegate = std::static_pointer_cast<QHNineImgCellDelegate>(self());
            cell->moreBtn->setHidden(true);
            cell->updateDataWithCanDelete(true);
            return cell;
        }
    }
}

void QHAddTalkInfoViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
    tableView.deselectRow(indexPath, true);
    view()->endEditing(true);
    if (indexPath.row == 2) slideDateSheet(true);
    else if (indexPath.row == 3) choosePhotos();
}

// --- Date

void QHAddTalkInfoViewController::slideDateSheet(bool up) {
    const auto screen = ui::Screen::size();
    auto sheet = dataView;
    const ui::Rect frame{0, up ? screen.height - kSheetHeight : screen.height, screen.width, kSheetHeight};
    view()->bringSubviewToFront(sheet);
    ui::animate(kSlide, [sheet, frame] { sheet->setFrame(frame); });
}

void QHAddTalkInfoViewController::dataPickerViewSelectDate(const std::string& date) {
    dictionary["can_time"] = date;
    table->reloadData();
    slideDateSheet(false);
}

void QHAddTalkInfoViewController::dataPickerViewcancelBtnClick() { slideDateSheet(false); }

// --- Text

void QHAddTalkInfoViewController::textViewDidBeginEditing(ui::TextView& view) {
    if (view.text() == kPlaceholder) view.setText("");
}

bool QHAddTalkInfoViewController::shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) {
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    if (range.length == 0 && core::utf16Length(view.text()) + core::utf16Length(replacement) > kMaxCharacters) {
        alert("最多只能输入200个字符");
        return false;
    }
    return true;
}

void QHAddTalkInfoViewController::getTalkInfo() {
    auto shown = textView_.lock();
    if (!shown) return;
    const std::string text = shown->text();
    if (core::utf16Length(text) <= kMaxCharacters) {
        dictionary["content"] = text;
        return;
    }
    // Cut at whole characters: a pair split at the limit goes as a whole.
    const std::string kept = core::utf16Prefix(text, kMaxCharacters);
    shown->setText(kept);
    dictionary["content"] = kept;
    alert("最多只能输入200个字符");
}

void QHAddTalkInfoViewController::textViewDidEndEditing(ui::TextView& view) {
    if (!notEmpty(view.text())) view.setText(kPlaceholder);
}

// --- Photos

void QHAddTalkInfoViewController::choosePhotos() {
    if (!isCanUploadImage) {
        alert("图片正在上传请稍后");
        return;
    }
    auto picker = std::make_shared<ui::AssetsPickerController>();
    const size_t held = imageArray.size();
    picker->maximumNumberOfSelection = held >= kMaxPhotos ? 0 : int64_t(kMaxPhotos - held);
    picker->delegate = std::static_pointer_cast<ui::AssetsPickerControllerDelegate>(self());
    presentViewController(picker, true);
}

void QHAddTalkInfoViewController::assetsPickerDidFinishPicking(ui::AssetsPickerController&,
                                                               const std::vector<ui::ImagePtr>& images) {
    upLoadImages(images);
}

void QHAddTalkInfoViewController::upLoadImages(const std::vector<ui::ImagePtr>& images) {
    if (images.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly("您没有选择任何图片", kNoPictureSeconds, view());
        return;
    }
    isCanUploadImage = false;
    Json paths = Json::array();
    for (const auto& path : Unity::getImagePathsWith(images)) paths.push_back(path);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText("正在上传图片", view());
    Json parameters = customers::mustParameters();
    parameters["file"] = paths;
    std::weak_ptr<QHAddTalkInfoViewController> weak = self();
    HTTPManager::ufiles(
        parameters,
        [weak](bool, const api::Message&, const Json& data) {
            auto form = weak.lock();
            if (!form) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(form->view());
            form->isCanUploadImage = true;
            if (!data.is_array()) return;
            for (const auto& entry : data) form->imageArray.push_back(entry);
            form->dictionary["photos"] = JsonData::jsonStringForObj(form->imageArray).value_or("[]");
            form->table->reloadData();
        },
        [weak](bool, const api::Message& message) {
            auto form = weak.lock();
            if (!form) return;
            form->isCanUploadImage = true;
            form->showHttpRequestFailMessage(message);
        });
}

void QHAddTalkInfoViewController::didSelectedImageAtIndex(int64_t index, const Json& images) {
    std::vector<ui::BrowserPhoto> photos;
    for (const auto& url : images) photos.push_back({nullptr, url.is_string() ? url.get<std::string>() : "", ""});
    if (photos.empty()) return;
    presentViewController(std::make_shared<ui::PhotoBrowser>(std::move(photos), index < 0 ? 0 : size_t(index)), true);
}

void QHAddTalkInfoViewController::deleteImageAtIndex(int64_t index, const Json&) {
    if (index < 0 || size_t(index) >= imageArray.size()) return;
    imageArray.erase(imageArray.begin() + index);
    dictionary["photos"] = JsonData::jsonStringForObj(imageArray).value_or("[]");
    table->reloadData();
}

// --- Save

void QHAddTalkInfoViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (saving_) return;
    view()->endEditing(true);
    const std::string content = customers::text(dictionary, "content");
    if (content == kPlaceholder || !notEmpty(content)) {
        alert("请输入沟通记录描述");
        return;
    }
    // Saving while photos are on their way would leave them out of the record.
    if (!isCanUploadImage) {
        alert("图片正在上传请稍后");
        return;
    }
    saving_ = true;
    HdMsgBox::sharedInstance()->showHUDLoading(view());
    std::weak_ptr<QHAddTalkInfoViewController> weak = self();
    HTTPManager::address_book_record(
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
