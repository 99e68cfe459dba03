#pragma once
// The general pasteboard: the text the app copies. It keeps the last text itself (so it reads
// back headless, and tests read it), and hands every copy to the desktop's clipboard when a
// window has installed one. Main thread only.
#include <functional>
#include <optional>
// The general pasteboard: the text the app copied last. Without a desktop it lives in memory;
// the desktop window connects it to the display's clipboard, so a copied text can be pasted in
// other programs too.
#include <functional>
#include <mutex>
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
    std::string string() const;
    void setString(const std::string& text);

    // Also hands every text set from now on to `sink` (the window's clipboard); an empty sink
    // disconnects.
    using Sink = std::function<void(const std::string& text)>;
    void setSystemSink(Sink sink);

private:
    mutable std::mutex mutex_;
    std::string text_;
    Sink sink_;
};

}  // namespace services
