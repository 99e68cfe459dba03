#pragma once
// A white card telling an uncertified agent to get certified before publishing: the message, a
// close button and "去认证". Both buttons go to the delegate.
#include <memory>

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QHGoRenZhengViewDelegate {
public:
    virtual ~QHGoRenZhengViewDelegate() = default;
    // True for the close button, false for "去认证".
    virtual void didSelectedGoRenZhengViewBtn(bool isClose) {}
};

class QHGoRenZhengView : public ui::View {
    struct Passkey {};

public:
    static constexpr int64_t kCloseTag = 100;
    static constexpr int64_t kGoTag = 101;

    static std::shared_ptr<QHGoRenZhengView> make(const ui::Rect& frame);
    QHGoRenZhengView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHGoRenZhengView"; }

    std::weak_ptr<QHGoRenZhengViewDelegate> delegate;
    void buttonClick(const ui::Button& sender);

    ui::LabelPtr messageLabel;
    std::shared_ptr<ui::Button> closeButton;
    std::shared_ptr<ui::Button> goButton;
};
