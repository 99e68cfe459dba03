#pragma once
// How the micro-site's screens answer a request that failed.
#include <memory>

#include "api/HTTPManager.h"
#include "foundation/HdMsgBox.h"

// The failure block for a request `screen` sent: unless the screen is gone, lowers its guard for
// that request (`busy`, when it keeps one), then shows the server's message where the request
// says to, else just takes the loading HUD away.
template <class Screen>
api::FailBlock failedRequest(std::weak_ptr<Screen> screen, bool Screen::*busy = nullptr) {
    return [screen = std::move(screen), busy](bool shown, const api::Message& message) {
        auto self = screen.lock();
        if (!self) return;
        if (busy) (*self).*busy = false;
        if (shown) self->showHttpRequestFailMessage(message);
        else HdMsgBox::sharedInstance()->hideAllHUDsInView(self->view());
    };
}
