#include "platform/services/Pasteboard.h"

namespace services {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) {
    text_ = text;
    if (systemWrite_) systemWrite_(text);
std::string Pasteboard::string() const {
    std::lock_guard lock(mutex_);
    return text_;
}

void Pasteboard::setString(const std::string& text) {
    Sink sink;
    {
        std::lock_guard lock(mutex_);
        text_ = text;
        sink = sink_;
    }
    if (sink) sink(text);
}

void Pasteboard::setSystemSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

}  // namespace services
