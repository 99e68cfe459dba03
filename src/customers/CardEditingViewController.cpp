/*
 * Edits a greeting card's recipient and wishes, sends it to the server and offers the returned
 * link for sharing. receiveDict must be filled before the view loads, because viewDidLoad takes
 * the starting texts, the picture and the ids from it. The request fields gather in dic: the fixed
 * ones at load, the customer when one is chosen, the name and wishes at each send. A successful
 * send puts the link into shareContent and opens the share popup, whose choice goes to the user
 * model or, for a text message, also to a composer. The share kind is held while the editor is on
 * screen and released when it leaves.
 */
#include "customers/CardEditingViewController.h"

#include <nlohmann/json.hpp>

#include "api/HTTPManager.h"
#include "customers/CardSharing.h"
#include "customers/RecordPhotos.h"
#include "foundation/GlobalModel.h"
#include "foundation/HdMsgBox.h"
#include "foundation/JsonData.h"
#include "foundation/QHShareContent.h"
#include "platform/render/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PhotoPicker.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "tools/Extensions/UIColorAdditions.h"
#include "web/WebPageSupport.h"
#include "tools/Extensions/UIFontAdditions.h"

namespace {
constexpr int32_t kPictureLinkShare = 3;
constexpr double kCheckSeconds = 1.0;

}  // namespace

// Works only while a shared_ptr owns the controller, so it must not be called from a constructor.
// Callbacks turn the result into a weak pointer so as not to keep the editor alive.
std::shared_ptr<CardEditingViewController> CardEditingViewController::self() {
    return std::static_pointer_cast<CardEditingViewController>(shared_from_this());
}

void CardEditingViewController::viewDidLoad() {
    QHBaseViewController::viewDidLoad();
    setTitleString("贺卡编辑");
    const auto screen = ui::Screen::size();
    const auto font = UIFont::regular(15);
    const auto grey = UIColor::colorWithRedi(102, 102, 102);
    const auto lineColour = UIColor::colorWithHexString("E2E2E2");
    std::weak_ptr<CardEditingViewController> weak = self();

    scrollView = std::make_shared<ui::ScrollView>(ui::Rect{0, 64, screen.width, screen.height - 64});
    scrollView->setBackgroundColor(ui::Color::white());
    view()->addSubview(scrollView);
    // A tap beside the fields closes the keyboard.
    auto tap = std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
        if (g.state() != ui::GestureState::Ended) return;
        if (auto editor = weak.lock()) editor->scrollView->endEditing(true);
    });
    // Without this the recogniser would cancel the touches it sees, and the buttons inside the
    // scroll view could miss their taps.
    tap->setCancelsTouchesInView(false);
    scrollView->addGestureRecognizer(tap);

    auto label = [&](const char* text, double y) {
        auto l = std::make_shared<ui::Label>(ui::Rect{16, y, 80, 40});
        l->setFont(font);
        l->setText(text);
        scrollView->addSubview(l);
    };
    const double fieldX = 16 + 80 + 20;
    // On a 375-wide screen the field starts at 116 and is 219 wide. The arrow button takes 335 to
    // 365, and the underline, 30 points wider than the field, runs beneath both.
    const double fieldWidth = screen.width - 40 - fieldX;
    label("客户称呼", 20);
    nameTF = std::make_shared<ui::TextField>(ui::Rect{fieldX, 20, fieldWidth, 40});
    nameTF->setFont(font);
    nameTF->setTextColor(grey);
    nameTF->setPlaceholder("请输入客户姓名");
    nameTF->returnKeyType = ui::ReturnKeyType::Done;
    nameTF->setText(customers::text(receiveDict, "title"));
    nameTF->delegate = std::static_pointer_cast<ui::TextFieldDelegate>(self());
    scrollView->addSubview(nameTF);
    auto pick = std::make_shared<ui::Button>(ui::Rect{fieldX + fieldWidth, 20, 30, 40});
    pick->setImage(render::Image::named("common_arrow_83"));
    pick->addTarget([weak](ui::Control&) { if (auto editor = weak.lock()) editor->customerBtnClick(); }, ui::TouchUpInside);
    scrollView->addSubview(pick);
    auto line1 = std::make_shared<ui::View>(ui::Rect{fieldX, 60, fieldWidth + 30, 0.5});
    line1->setBackgroundColor(lineColour);
    scrollView->addSubview(line1);

    label("温暖祝福", 80);
    const std::string wishes = customers::text(receiveDict, "content");
    // The hint is a label of its own, added before the text view so that it lies underneath; it
    // shows through because the text view's background is clear. The editing callbacks find it
    // again by its tag.
    auto placeholder = std::make_shared<ui::Label>(ui::Rect{fieldX, 80, fieldWidth + 30, 40});
    placeholder->setFont(font);
    placeholder->setTextColor(UIColor::colorWithRedi(199, 199, 205));
    placeholder->setText("送上你的温暖祝福吧");
    placeholder->setTag(kPlaceholderTag);
    placeholder->setHidden(notEmpty(wishes));
    scrollView->addSubview(placeholder);
    wishesTextView = std::make_shared<ui::TextView>(ui::Rect{fieldX, 80, fieldWidth + 30, 100});
    wishesTextView->setBackgroundColor(ui::Color::clear());
    wishesTextView->setFont(font);
    wishesTextView->setTextColor(grey);
    auto inset = wishesTextView->textContainerInset();
    // Moves the typed text 5 points left, towards the edge where the hint label starts.
    inset.left -= 5;
    wishesTextView->setTextContainerInset(inset);
    wishesTextView->returnKeyType = ui::ReturnKeyType::Done;
    wishesTextView->setText(wishes);
    wishesTextView->delegate = std::static_pointer_cast<ui::TextViewDelegate>(self());
    scrollView->addSubview(wishesTextView);
    auto line2 = std::make_shared<ui::View>(ui::Rect{fieldX, 180, fieldWidth + 30, 0.5});
    line2->setBackgroundColor(lineColour);
    scrollView->addSubview(line2);

    const double cardWidth = screen.width / 2;
    // Half the screen wide and centred: at 375 the card is 187.5 × 243.75 and ends at y 453.75.
    // The send button and the scrollable height are derived from that edge.
    cardButton = std::make_shared<ui::Button>(ui::Rect{(screen.width - cardWidth) / 2, 210, cardWidth, cardWidth * 1.3});
    cardButton->setCornerRadius(5);
    cardButton->setClipsToBounds(true);
    cardButton->backgroundImageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    const std::string picture = customers::text(receiveDict, "value");
    // A card without a picture address shows the default picture; otherwise the same picture
    // stands in until the real one arrives.
    if (picture.empty()) cardButton->setBackgroundImage(render::Image::named("common_default"));
    else cardButton->setBackgroundImageWithURL(picture, render::Image::named("common_default"));
    cardButton->addTarget([weak](ui::Control&) { if (auto editor = weak.lock()) editor->cardImgvClick(); }, ui::TouchUpInside);
    scrollView->addSubview(cardButton);

    auto send = std::make_shared<ui::Button>(ui::Rect{cardButton->frame().x, cardButton->frame().maxY() + 20, cardWidth, 40});
    send->setTitle("确认发送");
    send->setTitleColor(ui::Color::white());
    send->titleLabel()->setFont(font);
    send->setBackgroundColor(UIColor::brandBlue());
    send->setCornerRadius(5);
    send->addTarget([weak](ui::Control&) { if (auto editor = weak.lock()) editor->sendBtnClick(); }, ui::TouchUpInside);
    scrollView->addSubview(send);
    // Follows the send button's lower edge, so a wider screen with its taller card still scrolls
    // to the end: at 375 the content is 533.75 high.
    scrollView->setContentSize({screen.width, send->frame().maxY() + 20});

    shareKind_.hold(kPictureLinkShare);
    shareButtonsView = QHShareButtonsView::make({0, 0, screen.width - 40, 280});
    shareButtonsView->delegate = std::static_pointer_cast<QHShareButtonsViewDelegate>(self());
    // The link itself is still missing at this point; it is filled in when the server answers a
    // send.
    shareContent = std::make_shared<QHShareContent>();
    shareContent->title = kShareTitle;
    shareContent->thumbImageUrl = customers::text(receiveDict, "valuem");

    dic = mustParameters();
    dic["action"] = "add";
    dic["card_id"] = longValue(receiveDict, "card_id");
    // An id of 0 means no customer came with the card. The field is then left out, and a name
    // typed by hand is sent without an id unless one is chosen from the list.
    if (const int64_t customer = longValue(receiveDict, "id"); customer != 0) dic["customerid"] = customer;
}

// The card link goes out as a page with a preview picture while the editor is shown.
void CardEditingViewController::viewWillAppear(bool animated) {
    QHBaseViewController::viewWillAppear(animated);
    // Taken again on each appearance, because leaving for another screen releases it.
    shareKind_.hold(kPictureLinkShare);
}

void CardEditingViewController::viewWillDisappear(bool animated) {
    QHBaseViewController::viewWillDisappear(animated);
    // Released on leaving, so that shares made from other screens are not affected by this
    // editor's kind.
    shareKind_.release();
}

// --- Input

bool CardEditingViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void CardEditingViewController::textViewDidBeginEditing(ui::TextView&) {
    // Hidden as soon as editing starts, before anything is typed; it comes back at the end of
    // editing if the text is still empty.
    if (auto placeholder = scrollView->viewWithTag(kPlaceholderTag)) placeholder->setHidden(true);
}

void CardEditingViewController::textViewDidEndEditing(ui::TextView& view) {
    if (auto placeholder = scrollView->viewWithTag(kPlaceholderTag)) placeholder->setHidden(!view.text().empty());
}

bool CardEditingViewController::shouldChangeText(ui::TextView& view, ui::TextRange, const std::string& replacement) {
    // A lone line break is the return key: it closes the keyboard and is refused, so it never
    // enters the wishes. A longer paste passes whole, breaks included.
    if (replacement != "\n") return true;
    view.resignFirstResponder();
    return false;
}

// --- Recipient and card

void CardEditingViewController::customerBtnClick() {
    view()->endEditing(true);
    auto chooser = std::make_shared<QHChooseCustomerViewController>();
    chooser->delegate = std::static_pointer_cast<QHChooseCustomerViewControllerDelegate>(self());
    presentViewController(chooser, true);
}

void CardEditingViewController::didSelectedCustomerWith(const Json& record) {
    // The name and the id change together here, and the id replaces one that came with the card.
    nameTF->setText(customers::text(record, "name"));
    dic["customerid"] = longValue(record, "id");
}

void CardEditingViewController::cardImgvClick() {
    customers::showPhotoBrowserOf(*this, customers::text(receiveDict, "value"));
}

// --- Send and share

void CardEditingViewController::sendBtnClick() {
    // While a request is under way further taps are ignored, so a quick double tap sends one card.
    // Both answers clear the flag, which lets the user send again.
    if (sending_) return;
    view()->endEditing(true);
    auto hud = HdMsgBox::sharedInstance();
    // The name is checked first, so with both fields empty only the hint about the name appears.
    if (!notEmpty(nameTF->text())) {
        hud->showHUDTextOnly("填写客户姓名", kCheckSeconds, view());
        return;
    }
    if (!notEmpty(wishesTextView->text())) {
        hud->showHUDTextOnly("填写你的祝福会更好哦", kCheckSeconds, view());
        return;
    }
    // Written at every send, so a retry after a failure carries the latest texts, while the fields
    // set earlier stay in place.
    dic["name"] = nameTF->text();
    dic["content"] = wishesTextView->text();
    // Set only after both checks have passed; a rejected attempt must not leave the button
    // blocked.
    sending_ = true;
    std::weak_ptr<CardEditingViewController> weak = self();
    (void)HTTPManager::sendCard(
        dic,
        [weak](bool, const api::Message&, const Json& data) {
            auto editor = weak.lock();
            if (!editor) return;
            editor->sending_ = false;
            // The link has to be stored before the popup opens, since selectShareButton reads it
            // from shareContent. An answer without a link leaves an empty string.
            editor->shareContent->url = strValue(data, "url").value_or("");
            ui::Popup::present(*editor, editor->shareButtonsView, ui::PopupAnimation::Fade, false);
        },
        [weak](bool, const api::Message& message) {
            auto editor = weak.lock();
            if (!editor) return;
            editor->sending_ = false;
            // The editor stays open with its texts intact after a failure, so the user can try
            // again.
            editor->showHttpRequestFailMessage(message);
        });
}

void CardEditingViewController::selectShareButton(int index) {
    if (auto user = currentUser()) {
        // The user model gets the link before either share call runs.
        user->shareUrl = shareContent->url;
        // Index 5 is the text-message choice and also opens the composer; each other index is
        // passed on as the share target. Without a current user nothing is shared and the popup
        // just closes.
        if (index == 5) {
            user->shareLinkToSms(*shareContent);
            showShareSms();
        } else {
            user->shareLinkToTarget(index, *shareContent);
        }
    }
    dismissShareButtonsView();
}

void CardEditingViewController::showShareSms() {
    // Where text messages can't be sent, no composer opens.
    if (!customers::canSendSms()) return;
    auto composer = std::make_shared<services::MessageComposeViewController>();
    // Title and link are joined with nothing between them.
    composer->body = shareContent->title + shareContent->url;
    composer->messageComposeDelegate = std::static_pointer_cast<services::MessageComposeViewControllerDelegate>(self());
    presentViewController(composer, true);
}

void CardEditingViewController::messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                                                services::MessageComposeResult) {
    // Sent, cancelled and failed messages are treated alike: the composer closes.
    controller.dismissViewController(true);
}

void CardEditingViewController::dismissShareButtonsView() {
    // Does nothing when no popup is open, so it can be called at any time.
    if (ui::Popup::current(*this)) ui::Popup::dismiss(*this, ui::PopupAnimation::Fade);
}

void CardEditingViewController::navigationBarLeftButtonPressed(ui::Control*) {
    view()->endEditing(true);
    // The question appears on every press, whether or not anything was changed. The sheet has no
    // delegate; the answer comes through onClick.
    auto sheet = std::make_shared<ui::ActionSheet>(std::string("确定退出当前编辑？"), std::weak_ptr<ui::ActionSheetDelegate>(),
                                                   std::string("取消"), std::nullopt, std::vector<std::string>{"确定"});
    std::weak_ptr<CardEditingViewController> weak = self();
    sheet->onClick = [weak](ui::ActionSheet& shown, int64_t index) {
        auto editor = weak.lock();
        // Cancelling keeps the editor and its texts; the other choice leaves the screen without
        // sending.
        if (!editor || index == shown.cancelButtonIndex()) return;
        if (auto navigation = editor->navigationController()) navigation->popViewController(true);
    };
    sheet->showInView(view());
}
