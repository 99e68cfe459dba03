#pragma once
// The share panel: a white rounded card titled "分享到" with a grid of share targets (WeChat
// friend, Moments, QQ friend, QZone, Sina Weibo, SMS), a cancel button and, for articles and
// consultations, the check "分享是否携带微名片". It only reports the user's choice to its
// delegate; the sharing screen presents it as a popup and sends through GlobalModel's senders.
// The current model's shareModel at the time the panel is made decides the check and height.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace ui {
class Button;
class Control;
}  // namespace ui

// Adopted by the sharing screens; the panel does not keep its delegate.
class QHShareButtonsViewDelegate {
public:
    virtual ~QHShareButtonsViewDelegate() = default;
    // Close the panel.
    virtual void dismissShareButtonsView() = 0;
    // The user chose target `index` (share kinds other than 1).
    virtual void selectShareButton(int index) {}
    // The same for share kind 1, with the state of the card check.
    virtual void selectShareButtonWithCard(int index, bool card) {}
    // Declared for the sharing screens; the panel never calls it.
    virtual void selectShareButtonWithIdea(int index, const Json& idea) {}
};

class QHShareButtonsView : public ui::View, public ui::TextViewDelegate {
public:
    // All six targets. Owners pass (0, 0, screen width - 20, viewForHeight()).
    static std::shared_ptr<QHShareButtonsView> make(const ui::Rect& frame);
    // Only the targets whose indexes stand in `list` ("0,1,5"), in that order; an empty list
    // gives all six. Owners pass the height viewForHeightWithPlatfrom(list).
    static std::shared_ptr<QHShareButtonsView> make(const ui::Rect& frame, const std::string& list);

    // Only make() builds a panel: its parts need the panel to be shared already.
    struct Key {
        explicit Key() = default;
    };
    QHShareButtonsView(Key, const ui::Rect& frame) : ui::View(frame) {}
    const char* className() const override { return "QHShareButtonsView"; }

    std::weak_ptr<QHShareButtonsViewDelegate> delegate;
    // The card check; null when the panel shows none.
    std::shared_ptr<ui::Button> selectBtn;

    // 380 when the current shareModel is 1 or 4 (card check shown), else 300.
    static double viewForHeight();
    // (s + 36) × rows + 120 for a non-empty list, s the grid cell; viewForHeight() otherwise.
    static double viewForHeightWithPlatfrom(const std::string& list);

    // The two columns of the target table; empty for an index outside 0 to 5.
    static std::string getImageNameAtIndex(int index);
    static std::string showActionButtonTitle(int index);

    // The button actions.
    void buttonClick(ui::Button& button);
    void selectBtnClick(ui::Button& button);
    void cancelBtnClick(ui::Button& button);
    // Escape is the cancel button.
    bool keyPressed(const ui::KeyPress& press) override;

    // ui::TextViewDelegate: a line end closes the keyboard of a text view the panel is told of
    // (it holds none of its own); every change is allowed.
    bool shouldChangeText(ui::TextView& view, ui::TextRange range, const std::string& replacement) override;

private:
    void build(const std::vector<int>& targets);
};

using QHShareButtonsViewPtr = std::shared_ptr<QHShareButtonsView>;
