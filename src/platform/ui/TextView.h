#pragma once
// A multi-line editable (or read-only) text. Typing goes through the delegate's questions; the
// return key types a line break like any other key.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"

namespace ui {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual void textViewDidBeginEditing(TextView& view) {}
    virtual bool textViewShouldEndEditing(TextView& view) { return true; }
    virtual void textViewDidEndEditing(TextView& view) {}
    // `range` is in UTF-16 units of the current text.
    virtual bool shouldChangeText(TextView& view, TextRange range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView& view) {}
    virtual void textViewDidChangeSelection(TextView& view) {}
};

class TextView : public View, public TextEditing {
public:
    TextView();
    explicit TextView(const Rect& frame);
    const char* className() const override { return "UITextView"; }

    const std::string& text() const { return text_; }
    // The text's length in UTF-16 units, kept with it: a long text is not counted on every key.
    size_t textLength() const { return editedLength(); }
    // Setting the text in code asks no delegate and posts no notice.
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<AttributedString> text);
    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font; setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable);
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable) { selectable_ = selectable; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(const EdgeInsets& inset) { inset_ = inset; setNeedsDisplay(); }
    // Space left and right of each line inside the container.
    static constexpr double kLineFragmentPadding = 5;
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    // The most UTF-16 units typing and pastes leave in the view (see TextField).
    size_t maxLength = 0;
    ViewPtr inputView;
    ViewPtr inputAccessoryView;

    std::weak_ptr<TextViewDelegate> delegate;

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);

    // --- Typing (see TextField).
    bool insertText(const std::string& text);
    bool deleteBackward();
    // The return key types a line break.
    bool pressReturn() { return insertText("\n"); }

    // The rectangle the text is laid out in, and the size the whole text needs.
    Rect textRect() const;
    Size contentSize() const;
    Size sizeThatFits(Size size) const override;

    bool canBecomeFirstResponder() const override { return editable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool usesKeyboard() const override { return editable_; }
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
    // A long press (a right click) shows the edit menu (see TextEditing::showEditMenu).
    void didMoveToWindow() override;

    // Desktop editing (see TextEditing); Up and Down move by the lines drawn. The content
    // scrolls (the bounds' origin) to keep the caret in view, and with the wheel.
    bool keyPressed(const KeyPress& press) override;
    bool scrollWheel(Point point, const WheelMove& move) override;
    render::TextLayoutSource editingLayoutSource() const override;
    render::TextLayoutSource editingLayoutSourceTaking(std::string&& text) const override;
    bool laysOut(const render::TextLayoutSource& laidOut, bool sameText) const override;
    // What the text is laid out with, its text too or not.
    render::TextLayoutSource editingLayoutSource(bool withText) const;
    Point editingTextOrigin(const render::TextLayout& layout) const override;

protected:
    // TextEditing
    View& editingView() override { return *this; }
    const View& editingView() const override { return *this; }
    bool isEditingText() const override { return editing_ && editable_; }
    const std::string& editedText() const override { return text_; }
    TextRange editedSelection() const override { return selection_; }
    void selectEdited(TextRange range) override;
    bool replaceEdited(TextRange range, const std::string& text) override { return type(range, text); }
    bool editingBackspace() override { return deleteBackward(); }
    bool editingReturn() override { return pressReturn(); }
    bool isMultiline() const override { return true; }
    KeyboardType editedKeyboard() const override { return keyboardType; }
    void scrollCaretIntoView(const Rect& caret, const render::TextLayout& layout) override;
    void scrollEditingBy(double dy) override;
    bool beginEditingAt(Point point) override;

private:
    // Puts the scroll offset back within the content.
    void scrollTo(double y);
    void changed();
    // One typed change through the delegate.
    bool type(TextRange range, const std::string& replacement);

    std::string text_;
    std::optional<AttributedString> attributed_;
    Font font_ = Font::system(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true;
    bool selectable_ = true;
    bool scrollEnabled_ = true;
    EdgeInsets inset_{8, 0, 8, 0};
    bool editing_ = false;
    TextRange selection_;
    bool selecting_ = false;
};

using TextViewPtr = std::shared_ptr<TextView>;

}  // namespace ui
