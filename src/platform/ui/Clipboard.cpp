/*
 * Holds the app's copied and selected texts and passes each write on to the desktop's writer if
 * one is set, while both kinds of read share one helper that asks the installed reader or else
 * answers from the held text.
 */
#include "platform/ui/Clipboard.h"

namespace ui {

Clipboard& Clipboard::shared() {
    static Clipboard clipboard;
    return clipboard;
}

void Clipboard::setText(const std::string& text) {
    // One copy held for both: the primary selection shares the clipboard's.
    text_ = std::make_shared<const std::string>(text);
    primary_ = text_;
    if (systemWrite_) systemWrite_(text);
    if (primaryWrite_) primaryWrite_(text);
}

void Clipboard::setPrimaryText(const std::string& text) {
    primary_ = std::make_shared<const std::string>(text);
    if (primaryWrite_) primaryWrite_(text);
}

void Clipboard::readText(Reply reply) const { read(systemRead_, text_, std::move(reply)); }

void Clipboard::readPrimaryText(Reply reply) const { read(primaryRead_, primary_, std::move(reply)); }

void Clipboard::read(const Reader& system, const std::shared_ptr<const std::string>& own, Reply reply) const {
    if (!reply) return;
    if (system) {
        // A late answer still uses this object through the captured pointer, so the clipboard must
        // outlive it.
        system([this, reply = std::move(reply)](ClipboardText text) {
            reply(std::move(text));
            ++answered_;
        });
        return;
    }
    // Before the first copy the held pointer is null, so the reply gets a null text with failed
    // left false.
    reply({own});
    ++answered_;
}

void Clipboard::setSystem(Writer write, Reader read) {
    systemWrite_ = std::move(write);
    systemRead_ = std::move(read);
}

void Clipboard::setSystemPrimary(Writer write, Reader read) {
    primaryWrite_ = std::move(write);
    primaryRead_ = std::move(read);
}

}  // namespace ui
