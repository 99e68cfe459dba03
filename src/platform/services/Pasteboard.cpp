#include "platform/services/Pasteboard.h"

namespace services {

Pasteboard& Pasteboard::general() {
    static Pasteboard board;
    return board;
}

void Pasteboard::setString(const std::string& text) {
    text_ = text;
    if (systemWrite_) systemWrite_(text);
}

}  // namespace services
