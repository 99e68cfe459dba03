/*
 * Runs a three-tab card page and shares the picture of the current tab. A tap or a swipe sets the
 * tab index, which decides between a QR code made on the spot and a card drawn once at load time.
 * Each switch also puts the shown picture into the share content, so the share panel need not know
 * about tabs. Loading has a fixed order: the share content must exist before the first code is
 * made, and that happens before the drawn card's view exists. From loading until destruction the
 * page replaces the share kind held by the current user.
 */
#include "microsite/QHECodeViewController.h"

#include <nlohmann/json.hpp>

#include "foundation/GlobalModel.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "microsite/MicrositeSupport.h"
#include "platform/render/Canvas.h"
#include "platform/render/Image.h"
#include "platform/render/QRCode.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kTabHeight = 35;
// Leaves 55 free under the tab bar, whose lower edge is at 64 + 35 = 99. The code view and the
// drawn card both start here, so switching tabs does not move the content.
constexpr double kContentTop = 154;
constexpr double kShareHeight = 40;
constexpr int32_t kImageShareKind = 2;

// The order matters: position i belongs to the button with tag 100 + i and to the value i of both
// `curIndex` and `eCodeType`.
const char* const kTabTitles[] = {"通讯录二维码", "微站二维码", "普通名片"};
// Two captions for three tabs: the drawn card hides the view that holds the caption, so index 2
// must not be looked up here.
const char* const kCaptions[] = {"让客户使用微信扫一扫\n即可添加到通讯录", "让客户使用微信扫一扫\n即可查看您的微站"};

}  // namespace

QHECodeViewController::QHECodeViewController() = default;

// `previousShareModel_` stays empty until viewDidLoad has saved a value, so a controller destroyed
// before its view was loaded leaves the user's share kind alone.
QHECodeViewController::~QHECodeViewController() {
    // The image share kind belongs to this screen; the next screen finds the kind it left.
    if (previousShareModel_) currentUser()->shareModel = *previousShareModel_;
}

// Goes byte by byte, which works for UTF-8 because the escaped characters are ASCII and their
// bytes do not occur inside a multi-byte character. `A,B;C` becomes `A\,B\;C`.
std::string QHECodeViewController::vCardEscaped(const std::string& value) {
    std::string escaped;
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        switch (c) {
            case '\\': escaped += "\\\\"; break;
            case ',': escaped += "\\,"; break;
            case ';': escaped += "\\;"; break;
            case '\r':
                escaped += "\\n";
                // Skips the line feed of a CR LF pair, so the pair gives one escaped break instead
                // of two; a lone carriage return also gives one.
                if (i + 1 < value.size() && value[i + 1] == '\n') ++i;
                break;
            case '\n': escaped += "\\n"; break;
            default: escaped += c; break;
        }
    }
    return escaped;
}

// The breaks between properties are real ones, while breaks inside a value become a backslash and
// an n. Otherwise a company name with a line break would end its ORG line early, and the rest
// would be read as another property.
std::string QHECodeViewController::vCardText(const std::string& name, const std::string& company,
                                             const std::string& phone) {
    return "BEGIN:VCARD\nVERSION:3.0\nN:" + vCardEscaped(name) + "\nORG:" + vCardEscaped(company) +
           "\nTEL:" + vCardEscaped(phone) + "\nEND:VCARD";
}

ui::ImagePtr QHECodeViewController::codeImage(const std::string& text) {
    if (text.empty()) return nullptr;
    auto code = render::qrImage(text, kCodeSide, 3, render::QRLevel::L);
    // No QR picture means no result, rather than an empty white square that would look like a
    // code.
    if (!code) return nullptr;
    // Laid on white, so the picture has no transparent parts when it is shared.
    return render::Image::drawn({kCodeSide, kCodeSide}, 1, [&](render::Canvas& canvas) {
        canvas.fill(ui::Color::white());
        // Multiplying with white leaves the other colour as it is, so black modules come out black
        // and white ones stay white.
        canvas.setBlendMode(render::BlendMode::Multiply);
        canvas.drawImage(*code, {0, 0, kCodeSide, kCodeSide});
    });
}

// Positions are in the doubled canvas and hang on its middle line h. Without a background the size
// is 300 × 180 and the canvas 600 × 360: the name box runs from y = 120 to 180, the company from
// 180 to 220, the telephone from 220 to 260.
ui::ImagePtr QHECodeViewController::addText(const ui::ImagePtr& background, const std::string& name,
                                            const std::string& company, const std::string& phone) {
    const ui::Size size = background ? background->size() : ui::Size{300, 180};
    const double w = size.width, h = size.height;
    // The name alone has a fallback; an empty company or telephone just leaves its line blank.
    const std::string shownName = notEmpty(name) ? name : std::string("Tallyo用户");
    return render::Image::drawn({2 * w, 2 * h}, 1, [&](render::Canvas& canvas) {
        if (background) canvas.drawImage(*background, {0, 0, 2 * w, 2 * h});
        render::TextBlock block;
        block.alignment = render::TextAlignment::Left;
        canvas.drawText(shownName, ui::Rect{20, h - 60, w, 60}, ui::Font::named(UIFont::kAppFontName, 40),
                        UIColor::colorWithRedi(102, 102, 102), block);
        const auto light = UIColor::colorWithRedi(145, 141, 134);
        canvas.drawText(company, ui::Rect{20, h, w, 40}, ui::Font::named(UIFont::kAppFontName, 34), light, block);
        canvas.drawText(phone, ui::Rect{20, h + 40, w, 40}, ui::Font::named(UIFont::kAppFontName, 34), light, block);
    });
}

void QHECodeViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("电子名片");
    eCodeType = 0;
    // Must come before initContentView, which already makes the first code and stores it here.
    shareContent = std::make_shared<QHShareContent>();
    const auto screen = ui::Screen::size();
    const double third = screen.width / 3;
    // The handlers are held by views that this controller holds. A strong pointer in them would
    // form a cycle, and the destructor that restores the share kind would not run.
    std::weak_ptr<QHECodeViewController> weakSelf = std::static_pointer_cast<QHECodeViewController>(shared_from_this());

    buttonView = std::make_shared<ui::View>(ui::Rect{0, kBarHeight, screen.width, kTabHeight});
    buttonView->setBackgroundColor(ui::Color::white());
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<ui::Button>(ui::Rect{third * i, 0, third, kTabHeight});
        button->setBackgroundColor(ui::Color::clear());
        button->setTitle(std::string(kTabTitles[i]), ui::ControlStateNormal);
        button->setTitleColor(UIColor::colorWithRedi(51, 51, 51), ui::ControlStateNormal);
        button->setTitleColor(UIColor::colorWithRedi(29, 136, 205), ui::ControlStateSelected);
        button->titleLabel()->setFont(ui::Font::named(UIFont::kAppFontName, 14));
        button->setTag(100 + i);
        button->setSelected(i == 0);
        button->addTarget([weakSelf](ui::Control& sender) {
            if (auto self = weakSelf.lock()) self->buttonClick(static_cast<ui::Button&>(sender));
        }, ui::TouchUpInside);
        buttonView->addSubview(button);
        buttonArray[size_t(i)] = button;
    }
    const auto blue = UIColor::colorWithRedi(21, 155, 238);
    auto line = std::make_shared<ui::View>(ui::Rect{0, 34, screen.width, 1});
    line->setBackgroundColor(blue);
    buttonView->addSubview(line);
    // The marker runs from y = 32 to 35 and is added after the thin line at 34, so it covers its
    // part of that line.
    scrollLine = std::make_shared<ui::View>(ui::Rect{0, 32, third, 3});
    scrollLine->setBackgroundColor(blue);
    buttonView->addSubview(scrollLine);
    view()->addSubview(buttonView);

    auto share = std::make_shared<ui::Button>(ui::Rect{0, screen.height - kShareHeight, screen.width, kShareHeight});
    share->setBackgroundColor(ui::Color::white());
    share->setImage(render::Image::named("common_share"), ui::ControlStateNormal);
    share->setTitle(std::string("  分享"), ui::ControlStateNormal);
    share->setTitleColor(UIColor::colorWithRedi(102, 102, 102), ui::ControlStateNormal);
    auto shareLine = std::make_shared<ui::View>(ui::Rect{0, 0, screen.width, 0.5});
    shareLine->setBackgroundColor(UIColor::colorWithRedi(204, 204, 204));
    share->addSubview(shareLine);
    share->addTarget([weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->shareBtnClick();
    }, ui::TouchUpInside);
    view()->addSubview(share);

    initContentView();
    initNormailView();

    auto user = currentUser();
    // Saved before the next line overwrites it; in the other order the destructor would restore
    // this page's own kind.
    previousShareModel_ = user->shareModel;
    user->shareModel = kImageShareKind;
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 20, QHShareButtonsView::viewForHeight()});
    shareButtonsView->delegate = std::dynamic_pointer_cast<QHShareButtonsViewDelegate>(shared_from_this());

    // One recognizer for each direction, since the handler knows its direction from the capture.
    // Acting on the ended state alone makes one swipe one step.
    for (uint32_t direction : {ui::SwipeLeft, ui::SwipeRight}) {
        auto swipe = std::make_shared<ui::SwipeGestureRecognizer>([weakSelf, direction](ui::GestureRecognizer& recognizer) {
            auto self = weakSelf.lock();
            if (self && recognizer.state() == ui::GestureState::Ended) self->handleSwipes(direction);
        });
        swipe->direction = direction;
        view()->addGestureRecognizer(swipe);
    }
}

void QHECodeViewController::initContentView() {
    const auto screen = ui::Screen::size();
    contentView = std::make_shared<ui::View>(ui::Rect{0, kContentTop, screen.width, 240});
    contentView->setBackgroundColor(ui::Color::clear());
    const double x = (screen.width - kCodeSide) / 2;
    contentImg = std::make_shared<ui::ImageView>(ui::Rect{x, 0, kCodeSide, kCodeSide});
    contentView->addSubview(contentImg);
    // Directly under the code and in the same column: 180 + 60 makes up the content view's height
    // of 240.
    contentLabel = std::make_shared<ui::Label>(ui::Rect{x, kCodeSide, kCodeSide, 60});
    contentLabel->setNumberOfLines(2);
    contentLabel->setTextAlignment(ui::TextAlignment::Center);
    contentLabel->setFont(ui::Font::named(UIFont::kAppFontName, 15));
    contentLabel->setTextColor(UIColor::colorWithRedi(151, 151, 151));
    contentView->addSubview(contentLabel);
    view()->addSubview(contentView);
    // Shows tab 0 at once, while `normalView` is still null.
    buttonClickShowEcodeView();
}

// The card is drawn once from the user's data at load time, whereas the codes are made anew
// whenever their tab is shown.
void QHECodeViewController::initNormailView() {
    auto background = render::Image::named("home_code_bg");
    const ui::Size size = background ? background->size() : ui::Size{300, 180};
    auto user = currentUser();
    auto card = addText(background, user->realname, user->company, user->phone);
    normalView = std::make_shared<ui::View>(
        ui::Rect{(ui::Screen::size().width - size.width) / 2, kContentTop, size.width, size.height});
    normalView->setHidden(true);
    auto image = std::make_shared<ui::ImageView>(card);
    // The picture is twice the background's size, so the frame is set back to the single size; the
    // shared picture keeps its full resolution.
    image->setFrame({0, 0, size.width, size.height});
    image->setTag(100);
    normalView->addSubview(image);
    view()->addSubview(normalView);
}

void QHECodeViewController::selectTab(int64_t index) {
    for (size_t i = 0; i < buttonArray.size(); ++i) buttonArray[i]->setSelected(int64_t(i) == index);
}

void QHECodeViewController::buttonClick(ui::Button& button) {
    selectTab(button.tag() - 100);
    eCodeType = button.tag() == 100 ? 0 : button.tag() == 101 ? 1 : 2;
    curIndex = button.tag() - 100;
    scrollLineSlideAtIndex(curIndex);
    buttonClickShowEcodeView();
}

// At either end the index stays put, but the rest still runs and shows the same tab again. From 1
// a swipe to the left gives 2, and another one leaves it at 2.
void QHECodeViewController::handleSwipes(uint32_t direction) {
    if (direction == ui::SwipeLeft && curIndex != 2) ++curIndex;
    else if (direction == ui::SwipeRight && curIndex != 0) --curIndex;
    eCodeType = curIndex;
    scrollLineSlideAtIndex(curIndex);
    buttonClickShowEcodeView();
    selectTab(curIndex);
}

void QHECodeViewController::scrollLineSlideAtIndex(int64_t index) {
    std::weak_ptr<ui::View> line = scrollLine;
    // On a screen 375 wide, index 2 puts the marker at 2 × 375 / 3 = 250.
    const double x = double(index) * ui::Screen::size().width / 3;
    ui::animate(0.35, [line, x] {
        if (auto mark = line.lock()) {
            auto frame = mark->frame();
            frame.x = x;
            mark->setFrame(frame);
        }
    });
}

void QHECodeViewController::buttonClickShowEcodeView() {
    if (eCodeType == 2) {
        // Searched under `normalView` and not in the whole page, because the first tab button also
        // has the tag 100.
        if (auto card = std::dynamic_pointer_cast<ui::ImageView>(normalView->viewWithTag(100)))
            shareContent->thumbImage = card->image();
        contentView->setHidden(true);
        normalView->setHidden(false);
        return;
    }
    contentView->setHidden(false);
    // Null during the first call, which comes from initContentView.
    if (normalView) normalView->setHidden(true);
    createEcodeImg();
    contentLabel->setText(kCaptions[eCodeType == 1 ? 1 : 0]);
}

void QHECodeViewController::createEcodeImg() {
    auto user = currentUser();
    const std::string text =
        eCodeType == 1 ? micrositeAddress() : vCardText(user->realname, user->company, user->phone);
    // A null picture, as for an empty site address, clears both the image view and the share
    // picture, so no earlier code is left to be shared.
    auto image = codeImage(text);
    contentImg->setImage(image);
    shareContent->thumbImage = image;
}

// Nothing is chosen here: the last tab switch has already put its picture into `shareContent`.
void QHECodeViewController::shareBtnClick() {
    ui::Popup::present(*this, shareButtonsView, ui::PopupAnimation::Fade, false);
}

void QHECodeViewController::dismissShareButtonsView() {
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void QHECodeViewController::selectShareButton(int index) {
    if (eCodeType == 2) {
        shareContent->title = "我的名片,请查看";
        shareContent->descrip = "Tallyo展业名片";
    }
    auto user = currentUser();
    switch (index) {
        case 0: case 1: case 2: case 3: case 4: user->shareLinkToTarget(index, *shareContent); break;
        case 5: {
            user->shareLinkToSms(*shareContent);
            if (!services::MessageComposeViewController::canSendText()) {
                auto alert = std::make_shared<ui::AlertView>("", "设备不支持短信功能", std::weak_ptr<ui::AlertViewDelegate>(),
                                                             std::string("确定"));
                alert->show();
                // Leaves the switch and not the method, so the share panel is still closed below.
                break;
            }
            auto composer = std::make_shared<services::MessageComposeViewController>();
            composer->body = shareContent->title + shareContent->url;
            if (shareContent->thumbImage)
                composer->addAttachmentData(shareContent->thumbImage->encodeJPEG(0), "image/jpg", "res.jpg");
            composer->messageComposeDelegate =
                std::dynamic_pointer_cast<services::MessageComposeViewControllerDelegate>(shared_from_this());
            presentViewController(composer, true);
            break;
        }
        default: break;
    }
    dismissShareButtonsView();
}

// Closes the composer whatever the result, so sending, cancelling and failing end the same way.
void QHECodeViewController::messageComposeViewControllerDidFinishWithResult(
    services::MessageComposeViewController& controller, services::MessageComposeResult) {
    controller.dismissViewController(true);
}
