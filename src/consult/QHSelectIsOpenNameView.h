#pragma once
// The dialog of a first visit to the peers-online community: appear anonymously ("匿名登录") or
// by name ("直接登录"). The choice reaches the delegate a second after the last tap; it stores
// nothing and does not close itself.
#include <memory>

#include "platform/core/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

class QHSelectIsOpenNameViewDelegate {
public:
    virtual ~QHSelectIsOpenNameViewDelegate() = default;
    // False for the anonymous choice, true for the named one.
    virtual void didSelectIsOpenNameOrNot(bool isOpenName) {}
};

class QHSelectIsOpenNameView : public ui::View {
    struct Passkey {};

public:
    static constexpr double kReportDelay = 1.0;

    static std::shared_ptr<QHSelectIsOpenNameView> make(const ui::Rect& frame);
    QHSelectIsOpenNameView(Passkey, const ui::Rect& frame);
    const char* className() const override { return "QHSelectIsOpenNameView"; }

    std::weak_ptr<QHSelectIsOpenNameViewDelegate> delegate;

    void offButtonClick();
    void onButtonClick();

    ui::LabelPtr titleLabel;
    ui::LabelPtr explanationLabel;
    std::shared_ptr<ui::Button> offButton;
    std::shared_ptr<ui::Button> onButton;

private:
    void report(bool isOpenName);
    // One pending report: the last tap, of either button, is the choice.
    core::ScopedTimer pending_;
};
