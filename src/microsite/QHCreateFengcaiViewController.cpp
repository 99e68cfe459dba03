/*
 * Builds a form with a text and one picture and uploads the two together. The image picker hands
 * its result to imagePickDone, which keeps the picture in memory; the right navigation button
 * checks text and picture, writes the picture to a temporary file and sends it. Once the server
 * has answered, the file is removed, the delegate is told and the screen pops, while a failure
 * leaves the form filled in for another try. The text view's editing events pass through
 * placeholder_, which also supplies the text that is sent.
 */
#include "microsite/QHCreateFengcaiViewController.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "microsite/MicrositeSupport.h"
#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kPanelHeight = 150;

}  // namespace

QHCreateFengcaiViewController::QHCreateFengcaiViewController()
    : placeholder_(kPlaceholder, kMaxUnits, ui::Color::black()) {}

void QHCreateFengcaiViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("添加照片");
    setNavigationBarRightButtonTitle("完成");
    dictionary = currentUser()->mustAskParameters();
    if (!dictionary.is_object()) dictionary = Json::object();
    const double width = ui::Screen::size().width;
    auto panel = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, width, kPanelHeight});
    panel->setBackgroundColor(ui::Color::white());
    view()->addSubview(panel);

    editTV = std::make_shared<ui::TextView>(ui::Rect{10, 10, width - 20, 60});
    editTV->setBackgroundColor(ui::Color::clear());
    editTV->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    editTV->returnKeyType = ui::ReturnKeyType::Done;
    editTV->delegate = std::dynamic_pointer_cast<ui::TextViewDelegate>(shared_from_this());
    placeholder_.show(*editTV);
    panel->addSubview(editTV);

    // The panel is 150 high, so the button starts at 80 and ends at 140: 10 below the text view,
    // which ends at 70, and 10 above the panel's lower edge.
    picButton = std::make_shared<ui::Button>(ui::Rect{10, kPanelHeight - 70, 60, 60});
    picButton->setBackgroundColor(ui::Color::clear());
    picButton->setBackgroundImage(render::Image::named("toolBox_add"), ui::ControlStateNormal);
    // The screen owns the button and the button owns this handler, so a strong pointer here would
    // keep the screen alive for good.
    std::weak_ptr<QHCreateFengcaiViewController> weakSelf =
        std::static_pointer_cast<QHCreateFengcaiViewController>(shared_from_this());
    picButton->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->picButtonClick();
    }, ui::TouchUpInside);
    panel->addSubview(picButton);

    auto hint = std::make_shared<ui::Label>(ui::Rect{80, kPanelHeight - 70, 60, 60});
    hint->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    hint->setTextColor(UIColor::colorWithRed(0.6, 0.6, 0.6));
    hint->setText("上传照片");
    panel->addSubview(hint);
}

void QHCreateFengcaiViewController::picButtonClick() { openImagePicker(); }

void QHCreateFengcaiViewController::imagePickDone(const std::string& path, const ui::ImagePtr& image,
                                                  const std::string& name) {
    // The upload encodes this image afresh; the path and name stored below are replaced in the
    // request's own copy.
    picture = image;
    dictionary["file"] = path;
    dictionary["imageName"] = name;
    picButton->setBackgroundImage(image, ui::ControlStateNormal);
}

void QHCreateFengcaiViewController::textViewDidBeginEditing(ui::TextView& view) { placeholder_.didBeginEditing(view); }

void QHCreateFengcaiViewController::textViewDidEndEditing(ui::TextView& view) { placeholder_.didEndEditing(view); }

bool QHCreateFengcaiViewController::shouldChangeText(ui::TextView& view, ui::TextRange range,
                                                     const std::string& replacement) {
    return placeholder_.shouldChangeText(view, range, replacement);
}

void QHCreateFengcaiViewController::navigationBarRightButtonPressed(ui::Control*) {
    editTV->resignFirstResponder();
    if (placeholder_.isBlank(*editTV)) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请输入证书名称"), 1.5, view());
        return;
    }
    if (!picture) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请选择图片上传"), 1.5, view());
        return;
    }
    // A second press while an upload runs would rewrite the file being sent, so it is ignored.
    if (uploading_) return;
    // The shared picking file may have been replaced by another screen's pick since: this
    // page's own picture goes into it just before it is sent, and leaves once the server answered.
    const auto path = core::AppHome::tmp() / kPickedImageName;
    if (!core::writeFileAtomically(path, picture->encodePNG()).ok()) {
        HdMsgBox::sharedInstance()->showHUDTextOnly(std::string("请选择图片上传"), 1.5, view());
        return;
    }
    // Set only after the file was written, since the early returns above have no callback that
    // would clear it.
    uploading_ = true;
    HdMsgBox::sharedInstance()->showHUDLoadingWithText(std::string("风采上传中..."), view());
    // A copy, so the title, the action and the temporary path do not stay in the screen's own
    // parameters.
    Json parameters = dictionary;
    parameters["file"] = path.string();
    parameters["imageName"] = kPickedImageName;
    parameters["title"] = placeholder_.text(*editTV);
    parameters["action"] = "upload_img";
    std::weak_ptr<QHCreateFengcaiViewController> weakSelf =
        std::static_pointer_cast<QHCreateFengcaiViewController>(shared_from_this());
    // Holds the path by value and needs no screen, so both callbacks can run it before checking
    // whether the screen still exists. The error_code form keeps a file that cannot be deleted
    // from raising an exception.
    auto removeFile = [path] {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    };
    (void)HTTPManager::rhelper_Certificate_updateImg(
        parameters,
        [weakSelf, removeFile](bool, const api::Message&) {
            removeFile();
            auto self = weakSelf.lock();
            if (!self) return;
            self->uploading_ = false;
            HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
            if (auto target = self->delegate.lock()) target->fengcaiCreateSuccess();
            if (auto navigation = self->navigationController()) navigation->popViewController(true);
        },
        [weakSelf, removeFile](bool shown, const api::Message& message) {
            removeFile();
            auto self = weakSelf.lock();
            if (!self) return;
            self->uploading_ = false;
            // When shown is false no message is put up, so the loading HUD has to be taken down
            // here.
            if (shown) self->showHttpRequestFailMessage(message);
            else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
        });
}
