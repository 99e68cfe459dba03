#pragma once
// What the micro-site screens share: the agent's own site address and its host's bridge, and the
// current user. Amounts of money are counted in whole cents (foundation/Money.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/AppDelegateBase.h"
#include "foundation/Money.h"
#include "platform/core/Json.h"


// The agent's own micro-site: the setting "microsite.siteAddress" with "{userid}" replaced by
// the user id (percent-escaped, so no id can change the address's shape). The card's QR code
// and the site page both use it.
std::string micrositeAddress(const std::string& userid);
// The same for the current user.
std::string micrositeAddress();
// The hosts whose pages get the bridge on the site page: the server bases' and the site's.
std::vector<std::string> micrositeBridgeHosts();
