/*
 * Declares a screen controller that acts as its own delegate for five helpers: the name field, the
 * wishes text view, the share buttons, the customer chooser and the message composer. Their
 * answers therefore arrive as calls on this one object, next to the button handlers. The views and
 * both JSON objects are public members, while the sending flag and the share-kind hold are
 * private.
 */
#pragma once
// "贺卡编辑": the recipient (typed or picked from the book), the wishes and the chosen card; a send
// records the card on the server and offers its page to the share targets or SMS.
#include <cstdint>
#include <memory>
#include <string>

#include "customers/CustomerRecords.h"
#include "customers/QHChooseCustomerViewController.h"
#include "foundation/QHBaseViewController.h"
#include "foundation/QHShareButtonsView.h"
#include "foundation/ShareKindHold.h"
#include "platform/core/Json.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Alert.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace ui {
class Button;
class Label;
class ScrollView;
}  // namespace ui
// Held below through a shared_ptr alone, so the bare name is enough here; code that reads through
// the pointer needs the class's own header.
class QHShareContent;

// Each delegate interface is a public base, so a shared_ptr to this controller converts to
// whichever delegate type a helper asks for.
class CardEditingViewController : public QHBaseViewController,
                                  public ui::TextFieldDelegate,
                                  public ui::TextViewDelegate,
                                  public QHShareButtonsViewDelegate,
                                  public QHChooseCustomerViewControllerDelegate,
                                  public services::MessageComposeViewControllerDelegate {
public:
    static constexpr int64_t kPlaceholderTag = 999;
    static constexpr const char* kShareTitle = "亲切的问候，深深的祝福";
    const char* className() const override { return "CardEditingViewController"; }

    // The customer's keys with the chosen card's over them.
    Json receiveDict = Json::object();
    std::shared_ptr<ui::ScrollView> scrollView;
    std::shared_ptr<ui::TextField> nameTF;
    std::shared_ptr<ui::TextView> wishesTextView;
    std::shared_ptr<ui::Button> cardButton;
    std::shared_ptr<QHShareButtonsView> shareButtonsView;
    std::shared_ptr<QHShareContent> shareContent;
    // The send's parameters.
    Json dic = Json::object();

    // Gives outside code a way to read the flag without being able to change it.
    bool isSending() const { return sending_; }

    void customerBtnClick();
    void cardImgvClick();
    void sendBtnClick();
    void navigationBarLeftButtonPressed(ui::Control* sender) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ui::TextFieldDelegate
    bool textFieldShouldReturn(ui::TextField& field) override;
    // ui::TextViewDelegate
    void textViewDidBeginEditing(ui::TextView& view) override;
    void textViewDidEndEditing(ui::TextView& view) override;
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;
    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // QHChooseCustomerViewControllerDelegate
    void didSelectedCustomerWith(const Json& record) override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

private:
    std::shared_ptr<CardEditingViewController> self();
    void showShareSms();
    // A value member, so it lives exactly as long as this screen and its full definition must be
    // included above.
    ShareKindHold shareKind_;
    bool sending_ = false;
};
