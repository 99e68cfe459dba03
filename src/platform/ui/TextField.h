#pragma once
// A one-line editable text with a placeholder, secure entry, side views and a clear button.
// Typing goes through the delegate's questions as a person's typing would.
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"

namespace ui {

class TextField;

enum class TextBorderStyle { None, Line, Bezel, RoundedRect };
enum class TextFieldViewMode { Never, WhileEditing, UnlessEditing, Always };

// Every question has the phone's default answer.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    // `range` is in UTF-16 units of the current text.
    virtual bool shouldChangeCharacters(TextField& field, TextRange range, const std::string& replacement) {
        return true;
    }
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public Control, public TextEditing {
public:
    TextField();
    explicit TextField(const Rect& frame);
    const char* className() const override { return "UITextField"; }

    const std::string& text() const { return text_; }
    // Setting the text in code asks no delegate and posts no notice, as on the phone.
    void setText(const std::string& text);
    const std::optional<AttributedString>& attributedText() const { return attributed_; }
    void setAttributedText(std::optional<AttributedString> text);
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder) { placeholder_ = placeholder; setNeedsDisplay(); }
    const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);
    Color placeholderColor() const;

    const Font& font() const { return font_; }
    void setFont(const Font& font) { font_ = font; setNeedsDisplay(); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color) { textColor_ = color; setNeedsDisplay(); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { alignment_ = a; setNeedsDisplay(); }
    TextBorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(TextBorderStyle style) { borderStyle_ = style; setNeedsDisplay(); }
    const ImagePtr& background() const { return background_; }
    void setBackground(ImagePtr image) { background_ = std::move(image); setNeedsDisplay(); }
    bool adjustsFontSizeToFitWidth = false;
    double minimumFontSize = 0;

    bool isSecureTextEntry() const { return secure_; }
    // A password keeps no history of what was typed: turning secure forgets it.
    void setSecureTextEntry(bool secure) {
        secure_ = secure;
        if (secure) forgetEdits();
        setNeedsDisplay();
    }
    KeyboardType keyboardType = KeyboardType::Default;
    ReturnKeyType returnKeyType = ReturnKeyType::Default;
    AutocapitalizationType autocapitalizationType = AutocapitalizationType::Sentences;
    bool autocorrection = true;
    bool clearsOnBeginEditing = false;
    // The most UTF-16 units typing and pastes leave in the field (0: none of its own, and then
    // kMaxOneLineUnits); what passes it is cut at a whole character, with a word (see typeText).
    // Text set in code is not held to it.
    size_t maxLength = 0;
    TextFieldViewMode clearButtonMode = TextFieldViewMode::Never;

    const ViewPtr& leftView() const { return leftView_; }
    void setLeftView(const ViewPtr& view);
    TextFieldViewMode leftViewMode() const { return leftViewMode_; }
    void setLeftViewMode(TextFieldViewMode mode) { leftViewMode_ = mode; setNeedsLayout(); }
    const ViewPtr& rightView() const { return rightView_; }
    void setRightView(const ViewPtr& view);
    TextFieldViewMode rightViewMode() const { return rightViewMode_; }
    void setRightViewMode(TextFieldViewMode mode) { rightViewMode_ = mode; setNeedsLayout(); }
    // Shown instead of the keyboard (a date picker), and above it.
    ViewPtr inputView;
    ViewPtr inputAccessoryView;

    std::weak_ptr<TextFieldDelegate> delegate;

    bool isEditing() const { return editing_; }
    TextRange selectedRange() const { return selection_; }
    void setSelectedRange(TextRange range);

    // --- Typing, as the keyboard does it: each change asks the delegate first.
    // Replaces the selection with `text`; false when the delegate refused.
    bool insertText(const std::string& text);
    // Deletes the selection, or the character before the caret.
    bool deleteBackward();
    // The return key: asks the delegate; ends editing when an end-on-exit action is registered.
    bool pressReturn();
    // The clear button.
    bool pressClear();
    bool isClearButtonShown() const;

    // --- Geometry for drawing.
    // What is drawn: the text, bullets for secure entry.
    std::string displayText() const;
    Rect textRect() const;
    Rect clearButtonRect() const;

    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;
    bool usesKeyboard() const override { return true; }
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

    // Desktop editing (see TextEditing): keys while editing, a press placing the caret, a drag
    // selecting. While editing, a text longer than the field scrolls sideways with the caret.
    bool keyPressed(const KeyPress& press) override;
    void touchesBegan(const Touch& touch) override;
    void touchesMoved(const Touch& touch) override;
    void touchesEnded(const Touch& touch) override;
    void touchesCancelled(const Touch& touch) override;
    bool gestureRecognizerShouldBegin(const GestureRecognizer& recognizer) const override;
    // A long press (a right click) shows the edit menu (see TextEditing::showEditMenu).
    void didMoveToWindow() override;
    render::TextLayoutSource editingLayoutSource() const override;
    Point editingTextOrigin(const render::TextLayout& layout) const override;

protected:
    void tapped(const Touch& touch) override;
    // TextEditing
    View& editingView() override { return *this; }
    const View& editingView() const override { return *this; }
    bool isEditingText() const override { return editing_ && isEnabled(); }
    const std::string& editedText() const override { return text_; }
    TextRange editedSelection() const override { return selection_; }
    void selectEdited(TextRange range) override;
    bool replaceEdited(TextRange range, const std::string& text) override { return type(range, text); }
    bool editingBackspace() override { return deleteBackward(); }
    bool editingReturn() override { return pressReturn(); }
    bool isMultiline() const override { return false; }
    KeyboardType editedKeyboard() const override { return keyboardType; }
    bool allowsCopy() const override { return !secure_; }
    void scrollCaretIntoView(const Rect& caret, const render::TextLayout& layout) override;
    bool beginEditingAt(Point point) override;

private:
    bool showsSideView(TextFieldViewMode mode) const;
    bool onClearButton(Point point) const;
    // One typed change through the delegate.
    bool type(TextRange range, const std::string& replacement);
    void changed();

    std::string text_;
    std::optional<AttributedString> attributed_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_ = Font::system(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    TextBorderStyle borderStyle_ = TextBorderStyle::None;
    ImagePtr background_;
    bool secure_ = false;
    ViewPtr leftView_;
    ViewPtr rightView_;
    TextFieldViewMode leftViewMode_ = TextFieldViewMode::Never;
    TextFieldViewMode rightViewMode_ = TextFieldViewMode::Never;
    bool editing_ = false;
    TextRange selection_;
    // How far the text is scrolled left while editing.
    double scrollX_ = 0;
    // A press that came while editing: moving it selects.
    bool selecting_ = false;
};

using TextFieldPtr = std::shared_ptr<TextField>;

}  // namespace ui
