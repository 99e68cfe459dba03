/*
 * Passes each call straight to the app's shared clipboard; the pasteboard holds no text of its
 * own, so both always agree.
 */
#include "platform/services/Pasteboard.h"

#include "platform/ui/Clipboard.h"

namespace services {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) { ui::Clipboard::shared().setText(text); }

std::optional<std::string> Pasteboard::string() const { return ui::Clipboard::shared().text(); }

void Pasteboard::clear() { ui::Clipboard::shared().clear(); }

}  // namespace services
