#pragma once

#include <curl/curl.h>

namespace net {

// What every libcurl transfer of the app holds to: http and https only, redirects followed
// within those and at most ten, certificates and host names checked, no signals.
void applyTransferRules(CURL* easy);

}  // namespace net
