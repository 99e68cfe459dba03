/*
 * Lets the user write a piece, attach up to three pictures and post it. Pictures are uploaded as
 * soon as they are picked; the server's records gather in photosArray beside the images in photos,
 * index for index, and their JSON text goes into dictionary. commitBtnClick then adds the written
 * text to the same dictionary and sends it, so the post itself carries no image data. layoutImgvs
 * builds the picture row from photos and existImgsCount and has to run after photos changes.
 */
#include "media/QHIssuePieceViewController.h"

#include <algorithm>
#include <cmath>

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/HdMsgBox.h"
#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/Unity.h"
#include "media/MediaCommon.h"
#include "media/QHManagePieceViewController.h"
#include "platform/core/Dispatch.h"
#include "platform/render/Image.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

// Three pictures fill the row: 15 points at either edge and two gaps of 7 make the 44. On a width
// of 374 a side is 110, the slots start at 15, 132 and 249, and the last one ends at 359.
double pictureSide() { return (ui::Screen::size().width - 44) / 3; }

void alert(const std::string& message) {
    auto view = std::make_shared<ui::AlertView>(std::string("提示"), message, std::weak_ptr<ui::AlertViewDelegate>(),
                                                std::string("确定"));
    view->show();
}

std::string counterText(size_t length) {
    return "(" + std::to_string(length) + "/" + std::to_string(QHIssuePieceViewController::kMaxLength) + ")";
}

// Shows the count of `length` units; a count too wide for the label's 60 points (a long paste
// is 131,072) widens it to the left, so it shows whole. The label is as high as its line, down
// from the text view's bottom: a 10-point frame would draw the line's top over the text's last
// line.
void showCount(ui::Label& label, size_t length) {
    label.setText(counterText(length));
    const ui::Rect frame = label.frame();
    const ui::Size fits = label.sizeThatFits({1e6, 1e6});
    const double width = std::max(60.0, std::ceil(fits.width));
    const double height = std::max(10.0, std::ceil(fits.height));
    // The right edge is the fixed point: with maxX at 360, a count 72 wide moves x from 300 to
    // 288. The edge is taken from the current frame and the width from the new text, so repeated
    // calls do not drift and a shorter count shrinks the label again.
    label.setFrame({frame.maxX() - width, frame.y, width, height});
}

}  // namespace

// Needs the screen to be held by a shared_ptr already, so it cannot be called from a constructor.
// The callbacks take this pointer so that buttons and running requests do not keep the screen
// alive.
std::weak_ptr<QHIssuePieceViewController> QHIssuePieceViewController::weakSelf() {
    return std::static_pointer_cast<QHIssuePieceViewController>(shared_from_this());
}

void QHIssuePieceViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("发布段子");
    setNavigationBarRightButtonImage("read_piece_setting");
    view()->setBackgroundColor(UIColor::groupedBackground());
    const double width = ui::Screen::size().width;
    const double side = pictureSide();
    auto self = std::static_pointer_cast<QHIssuePieceViewController>(shared_from_this());
    auto weak = weakSelf();

    auto plant = std::make_shared<ui::ImageView>(ui::Rect{15, 79, 15, 15});
    plant->setImage(render::Image::named("mine_plant"));
    view()->addSubview(plant);
    auto slogan = std::make_shared<ui::Label>(ui::Rect{45, 64, width - 45, 45});
    slogan->setFont(UIFont::regular(15));
    slogan->setTextColor(UIColor::black95());
    slogan->setText("让您的段子刷爆朋友圈");
    view()->addSubview(slogan);

    // The height adds up the parts: the text view with 0.4 of the width, 25 points that hold the
    // counter, the picture row, and 15 points below it.
    container = std::make_shared<ui::View>(ui::Rect{0, 109, width, 0.4 * width + 0.75 * side + 40});
    container->setBackgroundColor(ui::Color::white());
    view()->addSubview(container);

    contentTextView = std::make_shared<ui::TextView>(ui::Rect{0, 0, width, 0.4 * width});
    contentTextView->setFont(UIFont::regular(15));
    contentTextView->setTextColor(UIColor::black35());
    contentTextView->returnKeyType = ui::ReturnKeyType::Done;
    contentTextView->setTextContainerInset({15, 15, 0, 0});
    contentTextView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self);
    container->addSubview(contentTextView);

    placeholderLbl = std::make_shared<ui::Label>(ui::Rect{15, 15, 150, 20});
    placeholderLbl->setTextColor(UIColor::black95());
    placeholderLbl->setText("请输入你的段子...");
    placeholderLbl->setFont(UIFont::regular(17));
    // The label lies over the text view; without this a touch on it might not reach the text and
    // start editing.
    placeholderLbl->setUserInteractionEnabled(false);
    container->addSubview(placeholderLbl);

    numLbl = std::make_shared<ui::Label>(ui::Rect{width - 75, 0.4 * width, 60, 10});
    numLbl->setTextColor(UIColor::black95());
    numLbl->setTextAlignment(ui::TextAlignment::Right);
    numLbl->setFont(UIFont::regular(10));
    showCount(*numLbl, 0);
    container->addSubview(numLbl);

    addBtn = std::make_shared<ui::Button>(ui::Rect{15, 0.4 * width + 25, side, 0.75 * side});
    addBtn->setBackgroundColor(UIColor::groupedBackground());
    addBtn->setImage(render::Image::named("read_piece_add"));
    addBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->addBtnClick();
    }, ui::TouchUpInside);
    container->addSubview(addBtn);

    commitBtn = std::make_shared<ui::Button>(ui::Rect{15, container->frame().maxY() + 30, width - 30, 45});
    commitBtn->setBackgroundColor(ui::Color::rgb(0x37bc9b));
    commitBtn->setTitle("提交段子");
    commitBtn->titleLabel()->setFont(UIFont::regular(20));
    commitBtn->setCornerRadius(5);
    commitBtn->addTarget([weak](ui::Control&) {
        if (auto self = weak.lock()) self->commitBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(commitBtn);

    // A touch beside the text closes the keyboard.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->view()->endEditing(true);
    });
    // Lets touches go on to the views below, so the buttons still react while the tap closes the
    // keyboard.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    // setPictureParameter and commitBtnClick add to this one dictionary; the upload request uses a
    // fresh one, so its file paths do not get into the post.
    dictionary = mustParameters();
}

void QHIssuePieceViewController::navigationBarRightButtonPressed(ui::Control*) {
    if (auto nav = navigationController()) nav->pushViewController(std::make_shared<QHManagePieceViewController>(), true);
}

bool QHIssuePieceViewController::textViewShouldBeginEditing(ui::TextView&) {
    placeholderLbl->setHidden(true);
    return true;
}

bool QHIssuePieceViewController::shouldChangeText(ui::TextView& view, ui::TextRange, const std::string& replacement) {
    // Just a lone line break counts as the Done key; a pasted text that contains breaks passes.
    // The length is not checked here, so the counter may pass the limit until commitBtnClick
    // refuses the text.
    if (replacement == "\n") {
        view.resignFirstResponder();
        return false;
    }
    return true;
}

void QHIssuePieceViewController::textViewDidChange(ui::TextView& view) {
    // Counted in UTF-16 units, the measure commitBtnClick uses too, so the counter and the limit
    // agree; a typical emoji counts as two.
    showCount(*numLbl, ui::utf16Length(view.text()));
}

void QHIssuePieceViewController::textViewDidEndEditing(ui::TextView& view) {
    if (view.text().empty()) placeholderLbl->setHidden(false);
}

void QHIssuePieceViewController::addBtnClick() { openImagePicker(); }

void QHIssuePieceViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
    if (index == 0) {
        QHBaseViewController::actionSheetClickedButtonAtIndex(sheet, index);
        return;
    }
    if (index != 1 || index == sheet.cancelButtonIndex()) return;
    auto picker = std::make_shared<ui::AssetsPickerController>();
    // Offers just the free places: with one picture held, two more may be chosen. std::min keeps
    // the unsigned subtraction from wrapping round.
    picker->maximumNumberOfSelection = static_cast<int64_t>(kMaxPictures - std::min(photos.size(), kMaxPictures));
    picker->delegate = std::static_pointer_cast<ui::AssetsPickerControllerDelegate>(weakSelf().lock());
    presentViewController(picker, true);
}

void QHIssuePieceViewController::imagePickDone(const std::string&, const ui::ImagePtr& image, const std::string&) {
    if (image) upLoadImages({image});
}

void QHIssuePieceViewController::assetsPickerDidFinishPicking(ui::AssetsPickerController& picker,
                                                              const std::vector<ui::ImagePtr>& images) {
    // The picker closes first, because the upload shows its progress and messages in this screen's
    // own view.
    picker.dismissViewController(true);
    upLoadImages(images);
}

void QHIssuePieceViewController::assetsPickerDidCancel(ui::AssetsPickerController& picker) {
    picker.dismissViewController(true);
}

void QHIssuePieceViewController::upLoadImages(const std::vector<ui::ImagePtr>& images) {
    if (images.empty()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("您没有选择任何图片"), 1.5, view());
        return;
    }
    Json p = mustParameters();
    p["file"] = Unity::getImagePathsWith(images);
    // Keeps the button from starting a second batch while this one is under way; both callbacks
    // enable it again.
    addBtn->setEnabled(false);
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在上传图片"), view());
    auto weak = weakSelf();
    (void)HTTPManager::ufiles(
        p,
        [weak, images](bool, const api::Message&, const Json& data) {
            auto self = weak.lock();
            if (!self) return;
            self->addBtn->setEnabled(true);
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            // A batch joins only whole: one record per picture, and never past three.
            if (!data.is_array() || data.size() != images.size())
                return self->showHttpRequestFailMessage(std::string("图片上传失败"));
            // The count is checked again on arrival, and a batch that does not fit is dropped
            // whole: with two held and two new, none is added.
            if (self->photosArray.size() + data.size() > kMaxPictures) {
                alert("多于3张");
                return;
            }
            // Record i is taken to belong to picture i, so the answer has to keep the order of the
            // files sent.
            for (size_t i = 0; i < images.size(); ++i) {
                self->photos.push_back(images[i]);
                self->photosArray.push_back(data[i]);
            }
            self->layoutImgvs();
            self->setPictureParameter();
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->addBtn->setEnabled(true);
            self->showHttpRequestFailMessage(message);
        });
}

void QHIssuePieceViewController::setPictureParameter() {
    // The records travel as JSON text inside one parameter, the form in which piecePictures reads
    // them back from a piece. The text is rebuilt from the whole array, so additions and deletions
    // need no separate handling.
    dictionary["jok_pic"] = JsonData::jsonStringForObj(photosArray).value_or("[]");
}

void QHIssuePieceViewController::layoutImgvs() {
    const size_t n = photos.size();
    const double side = pictureSide();
    auto add = addBtn->frame();
    if (n >= kMaxPictures) addBtn->setHidden(true);
    else {
        // The add button moves to the first free slot: with a side of 110 and one picture, x = 15
        // + 117 = 132.
        add.x = 15 + static_cast<double>(n) * (side + 7);
        addBtn->setFrame(add);
    }
    auto weak = weakSelf();
    // Starts at the first picture without a view: after one picture, a batch of two builds k = 1
    // and 2. The tags hold the index of this moment, which is why a deletion has to rebuild the
    // row.
    for (size_t k = existImgsCount; k < n; ++k) {
        auto holder = std::make_shared<ui::View>(ui::Rect{15 + static_cast<double>(k) * (side + 7), add.y, side, 0.75 * side});
        holder->setBackgroundColor(ui::Color::clear());
        auto picture = std::make_shared<ui::Button>(ui::Rect{0, 0, side, 0.75 * side});
        picture->setImage(photos[k]);
        picture->setTag(static_cast<int64_t>(k));
        picture->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->imgBtnClick(sender.tag());
        }, ui::TouchUpInside);
        holder->addSubview(picture);
        auto remove = std::make_shared<ui::Button>(ui::Rect{side - 10, -5, 15, 15});
        remove->setTag(static_cast<int64_t>(k));
        remove->setBackgroundImage(render::Image::named("read_deletePhoto"));
        remove->addTarget([weak](ui::Control& sender) {
            if (auto self = weak.lock()) self->deleteBtnClick(sender.tag());
        }, ui::TouchUpInside);
        holder->addSubview(remove);
        container->addSubview(holder);
        uploadingViews.push_back(holder);
    }
    existImgsCount = n;
}

void QHIssuePieceViewController::imgBtnClick(int64_t index) {
    auto nav = navigationController();
    if (!nav || photos.empty()) return;
    std::vector<ui::BrowserPhoto> entries;
    for (size_t i = 0; i < photos.size(); ++i) entries.push_back({photos[i], {}, std::to_string(i + 1)});
    // Clamped to the list: an index below 0 opens the first picture, one past the end the last.
    const size_t start = std::min<size_t>(static_cast<size_t>(std::max<int64_t>(index, 0)), photos.size() - 1);
    nav->pushViewController(std::make_shared<ui::PhotoBrowser>(std::move(entries), start), true);
}

void QHIssuePieceViewController::deleteBtnClick(int64_t index) {
    if (index < 0 || static_cast<size_t>(index) >= photos.size()) return;
    // Zero makes layoutImgvs build the whole row anew with fresh tags: when picture 0 of three
    // goes, the old 1 and 2 become 0 and 1.
    existImgsCount = 0;
    for (auto& holder : uploadingViews) holder->removeFromSuperview();
    photos.erase(photos.begin() + index);
    if (static_cast<size_t>(index) < photosArray.size()) photosArray.erase(static_cast<size_t>(index));
    // layoutImgvs hides the button at the limit but does not show it again, so that happens here.
    addBtn->setHidden(false);
    setPictureParameter();
    layoutImgvs();
}

void QHIssuePieceViewController::commitBtnClick() {
    const std::string text = contentTextView->text();
    if (!notEmpty(text)) {
        alert("内容不能为空");
        return;
    }
    if (ui::utf16Length(text) > kMaxLength) {
        alert("内容不能超过300字");
        return;
    }
    // A retry after a failure overwrites this text, while the records of the uploaded pictures are
    // still in the dictionary, so the pictures need no second upload.
    dictionary["jok_content"] = text;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("正在发布"), view());
    commitBtn->setEnabled(false);
    auto weak = weakSelf();
    (void)HTTPManager::v6_jokes_add(
        dictionary,
        [weak](bool, const api::Message&, const Json&) {
            auto self = weak.lock();
            if (!self) return;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("发布成功"), 1.0, self->view());
            // The wait matches the one second of the notice. The commit button stays disabled
            // meanwhile, so a second tap cannot post the piece twice; the screen may be gone by
            // then, hence the second lock.
            dispatch::after(1.0, [weak] {
                auto self = weak.lock();
                if (!self) return;
                if (auto nav = self->navigationController()) nav->popViewController(true);
            });
        },
        [weak](bool, const api::Message& message) {
            auto self = weak.lock();
            if (!self) return;
            self->commitBtn->setEnabled(true);
            self->showHttpRequestFailMessage(message);
        });
}
