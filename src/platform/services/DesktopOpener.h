#pragma once
// Addresses the app cannot open itself ("tel:" calls, "mailto:" mails) go to the desktop: the
// application the desktop names as the default for the address's scheme (x-scheme-handler/SCHEME
// in its mimeapps.list and .desktop files, as GIO reads them) opens it, in a process of its own.
#include <string>

#include "platform/core/Result.h"

namespace services {

// Starts the desktop's application for `url`'s scheme with `url`; the error says why nothing
// opened (no application for the scheme, or it could not be started).
core::Result<void> openWithDesktop(const std::string& url);
// From now on the app's open-URL requests for "tel:" and "mailto:" addresses go to the desktop;
// others are left to the handler that was there.
void handCallsToDesktop();

}  // namespace services
