#pragma once
// The business card "电子名片": a QR code holding the agent's vCard, a QR code of the agent's
// micro-site and a drawn card with name, company and telephone, switched by three tabs or by
// swiping, and shared as a picture (or attached to a text message).
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/QHBaseViewController.h"
#include "foundation/QHShareButtonsView.h"
#include "platform/services/MessageComposer.h"
#include "platform/ui/Image.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui
class QHShareContent;

class QHECodeViewController : public QHBaseViewController,
                              public QHShareButtonsViewDelegate,
                              public services::MessageComposeViewControllerDelegate {
public:
    static constexpr double kCodeSide = 180;

    QHECodeViewController();
    ~QHECodeViewController() override;
    const char* className() const override { return "QHECodeViewController"; }

    // The vCard of a person, its three values escaped as vCard text.
    static std::string vCardText(const std::string& name, const std::string& company, const std::string& phone);
    // A value as vCard text: backslash, comma, semicolon and line breaks escaped.
    static std::string vCardEscaped(const std::string& value);
    // The QR picture of `text`, 180 × 180, black modules laid on white; null for an empty text.
    static ui::ImagePtr codeImage(const std::string& text);
    // The drawn card: `background` at twice its size with the three lines written on it.
    static ui::ImagePtr addText(const ui::ImagePtr& background, const std::string& name, const std::string& company,
                                const std::string& phone);

    // 0 the vCard code, 1 the site code, 2 the drawn card.
    int64_t eCodeType = 0;
    int64_t curIndex = 0;
    std::shared_ptr<QHShareContent> shareContent;
    std::array<std::shared_ptr<ui::Button>, 3> buttonArray;
    ui::ViewPtr buttonView;
    ui::ViewPtr scrollLine;
    ui::ViewPtr contentView;
    std::shared_ptr<ui::ImageView> contentImg;
    std::shared_ptr<ui::Label> contentLabel;
    ui::ViewPtr normalView;
    std::shared_ptr<QHShareButtonsView> shareButtonsView;

    void buttonClick(ui::Button& button);
    // A swipe: left moves to the next card, right to the previous one.
    void handleSwipes(uint32_t direction);
    void scrollLineSlideAtIndex(int64_t index);
    void buttonClickShowEcodeView();
    void createEcodeImg();
    void shareBtnClick();

    // QHShareButtonsViewDelegate
    void selectShareButton(int index) override;
    void dismissShareButtonsView() override;
    // services::MessageComposeViewControllerDelegate
    void messageComposeViewControllerDidFinishWithResult(services::MessageComposeViewController& controller,
                                                         services::MessageComposeResult result) override;

    void viewDidLoad() override;

private:
    void initContentView();
    void initNormailView();
    void selectTab(int64_t index);

    std::optional<int32_t> previousShareModel_;
};
