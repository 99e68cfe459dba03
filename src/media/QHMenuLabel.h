#pragma once
// A text label with a long-press copy menu: the text turns light grey while the menu shows and
// "复制" puts exactly the label's text on the general pasteboard.
#include <memory>
#include <string>

#include "platform/ui/Label.h"

class QHMenuLabel;

class QHMenuLabelDelegate {
public:
    virtual ~QHMenuLabelDelegate() = default;
    // The label was long-pressed and shows its copy menu.
    virtual void menuLabelshouldCopy(QHMenuLabel& label) = 0;
};

class QHMenuLabel : public ui::Label {
public:
    explicit QHMenuLabel(const ui::Rect& frame);
    const char* className() const override { return "QHMenuLabel"; }

    std::weak_ptr<QHMenuLabelDelegate> delegate;

    // The text shown (the attributed text's when there is one).
    std::string shownText() const;
    void longPressGestureHanler(ui::GestureRecognizer& recognizer);
    void copy();

    bool canBecomeFirstResponder() const override { return true; }
};
