#pragma once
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
