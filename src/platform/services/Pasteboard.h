#pragma once
// The general pasteboard: the text the app copies. It keeps the last text itself (so it reads
// back headless, and tests read it), and hands every copy to the desktop's clipboard when a
// window has installed one. Main thread only.
#include <functional>
#include <optional>
#include <string>

namespace services {

class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const std::string& text);
    // The last text copied, nullopt before any.
    std::optional<std::string> string() const { return text_; }

    // Where copies also go (the desktop window's clipboard); an empty function removes it.
    void setSystemClipboard(std::function<void(const std::string&)> write) { systemWrite_ = std::move(write); }
    // Forgets the text (tests).
    void clear() { text_.reset(); }

private:
    std::optional<std::string> text_;
    std::function<void(const std::string&)> systemWrite_;
};

}  // namespace services
