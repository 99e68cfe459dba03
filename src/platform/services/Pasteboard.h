#pragma once
// The general pasteboard: the text the app copies. It is the app's one clipboard
// (ui::Clipboard), which text fields copy to and paste from too, and which the desktop window
// joins to the desktop's clipboard. Main thread only.
#include <optional>
#include <string>

namespace services {

class Pasteboard {
public:
    static Pasteboard& general();

    void setString(const std::string& text);
    // The last text copied, nullopt before any.
    std::optional<std::string> string() const;
    // Forgets the text (tests).
    void clear();
};

}  // namespace services
