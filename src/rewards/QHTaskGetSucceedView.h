#pragma once
// The full-screen reward popup of a finished task: a picture, two lines of encouragement, the
// shells earned, "确定" and, at most once a day, a share button. Its owner shows and closes it.
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace ui {
class Button;
class ImageView;
class Label;
}  // namespace ui

class QHTaskGetSucceedViewDelegate {
public:
    virtual ~QHTaskGetSucceedViewDelegate() = default;
    // "确定": close the popup.
    virtual void dismissTaskGetSucceedView() = 0;
    // The share button was tapped.
    virtual void didSelectShareBtn() = 0;
};

class QHTaskGetSucceedView : public ui::View {
public:
    // The tag of the share button; at most one is in the popup.
    static constexpr int64_t kShareButtonTag = 999;
    // The user default holding when the agent last shared (whole seconds since 1970).
    static constexpr const char* kShareTimeKey = "task_share_time";

    static std::shared_ptr<QHTaskGetSucceedView> make(const ui::Rect& frame);
    explicit QHTaskGetSucceedView(const ui::Rect& frame);
    const char* className() const override { return "QHTaskGetSucceedView"; }

    std::shared_ptr<ui::ImageView> iconImgView;
    std::shared_ptr<ui::Label> txtLabel1;
    std::shared_ptr<ui::Label> txtLabel2;
    std::shared_ptr<ui::Label> shellLabel;
    std::shared_ptr<ui::ImageView> shellImg;
    std::shared_ptr<ui::Button> button;
    std::weak_ptr<QHTaskGetSucceedViewDelegate> delegate;

    // Shows the shells earned ("x " and the figure in gold) and adds the share button unless the
    // agent shared within the last day.
    void updateData(const std::string& shells);
    // The share button, or null when there is none.
    std::shared_ptr<ui::Button> shareButton();

    void buttonCLick();
    void shareBtnClick();

private:
    void build();
};

using QHTaskGetSucceedViewPtr = std::shared_ptr<QHTaskGetSucceedView>;
