#include "platform/ui/Clipboard.h"

namespace ui {

Clipboard& Clipboard::shared() {
    static Clipboard clipboard;
    return clipboard;
}

void Clipboard::setText(const std::string& text) {
    text_ = text;
    if (systemWrite_) systemWrite_(text);
}

void Clipboard::readText(Reply reply) const {
    if (!reply) return;
    if (systemRead_) {
        systemRead_([this, reply = std::move(reply)](std::optional<std::string> text) {
            reply(std::move(text));
            ++answered_;
        });
        return;
    }
    reply(text_);
    ++answered_;
}

void Clipboard::setSystem(Writer write, Reader read) {
    systemWrite_ = std::move(write);
    systemRead_ = std::move(read);
}

}  // namespace ui
