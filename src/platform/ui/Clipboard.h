#pragma once
// The one clipboard of the app: what the app copies (a field's Ctrl+C, a copy menu) and what
// a paste reads. It keeps the last text itself, so it reads back headless and in tests; the
// desktop window installs the desktop's clipboard behind it, so copies reach other programs and
// a paste reads what they copied. Main thread only.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ui {

class Clipboard {
public:
    using Reply = std::function<void(std::optional<std::string>)>;
    using Reader = std::function<void(Reply)>;
    using Writer = std::function<void(const std::string&)>;

    static Clipboard& shared();

    void setText(const std::string& text);
    // The last text this app copied, nullopt before any (or after clear()).
    std::optional<std::string> text() const { return text_; }
    // Reads the clipboard's text: the desktop's when a window installed it (its answer comes
    // later, on the main thread), otherwise the last text copied here, at once. nullopt when
    // it holds no text.
    void readText(Reply reply) const;
    // How many reads were answered, each counted once its reply ran: what a test waits on
    // after a paste that changed nothing.
    uint64_t answeredReads() const { return answered_; }

    // The desktop side; empty functions remove it.
    void setSystem(Writer write, Reader read);
    // Forgets the text (tests).
    void clear() { text_.reset(); }

private:
    std::optional<std::string> text_;
    mutable uint64_t answered_ = 0;
    Writer systemWrite_;
    Reader systemRead_;
};

}  // namespace ui
