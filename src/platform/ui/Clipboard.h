#pragma once
// The one clipboard of the app: what the app copies (a field's Ctrl+C, a copy menu) and what
// a paste reads, and beside it the primary selection, as X keeps one: the text last selected in
// an input (or copied), which a middle click pastes. It keeps the last texts itself, so they
// read back headless and in tests; the desktop window installs the desktop's clipboard and
// primary selection behind them, so copies and selections reach other programs and a paste
// reads what they copied or selected. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ui {

// What a read of a clipboard gives: its text, null when it holds none; `failed` when it held
// text that could not be read (its owner stopped answering, or the transfer broke off). The text
// is shared, not copied: a paste of the app's own copy of 16 MB hands over the copy itself.
struct ClipboardText {
    std::shared_ptr<const std::string> text;
    bool failed = false;
};

class Clipboard {
public:
    using Reply = std::function<void(ClipboardText)>;
    using Reader = std::function<void(Reply)>;
    using Writer = std::function<void(const std::string&)>;

    static Clipboard& shared();

    // A copy: the clipboard and the primary selection both take it.
    void setText(const std::string& text);
    // The last text this app copied, nullopt before any (or after clear()).
    std::optional<std::string> text() const { return text_ ? std::optional(*text_) : std::nullopt; }
    // The same, shared: what a read hands over without a copy.
    std::shared_ptr<const std::string> heldText() const { return text_; }
    // Reads the clipboard's text: the desktop's when a window installed it (its answer comes
    // later, on the main thread), otherwise the last text copied here, at once.
    void readText(Reply reply) const;

    // A selection made in an input: the primary selection alone takes it.
    void setPrimaryText(const std::string& text);
    std::optional<std::string> primaryText() const { return primary_ ? std::optional(*primary_) : std::nullopt; }
    std::shared_ptr<const std::string> heldPrimaryText() const { return primary_; }
    // Reads the primary selection as readText reads the clipboard.
    void readPrimaryText(Reply reply) const;

    // How many reads (of either) were answered, each counted once its reply ran: what a test
    // waits on after a paste that changed nothing.
    uint64_t answeredReads() const { return answered_; }

    // The desktop side; empty functions remove it.
    void setSystem(Writer write, Reader read);
    void setSystemPrimary(Writer write, Reader read);
    // Forgets the texts (tests).
    void clear() {
        text_.reset();
        primary_.reset();
    }

private:
    void read(const Reader& system, const std::shared_ptr<const std::string>& own, Reply reply) const;

    std::shared_ptr<const std::string> text_;
    std::shared_ptr<const std::string> primary_;
    mutable uint64_t answered_ = 0;
    Writer systemWrite_;
    Reader systemRead_;
    Writer primaryWrite_;
    Reader primaryRead_;
};

}  // namespace ui
