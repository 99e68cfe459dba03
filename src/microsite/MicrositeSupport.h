#pragma once
// What the micro-site screens share: the agent's own site address and its host's bridge, amounts
// of money counted in whole cents, and the current user.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Json.h"

class GlobalModel;

// The current user (the application delegate's model, else the shared one); never null.
std::shared_ptr<GlobalModel> micrositeUser();

// The agent's own micro-site: the setting "microsite.siteAddress" with "{userid}" replaced by
// the user id (percent-escaped, so no id can change the address's shape). The card's QR code
// and the site page both use it.
std::string micrositeAddress(const std::string& userid);
// The same for the current user.
std::string micrositeAddress();
// The hosts whose pages get the bridge on the site page: the server bases' and the site's.
std::vector<std::string> micrositeBridgeHosts();

// ---- Money, in whole cents (fen). Amounts are read from the server's text or number, rounded to
// the nearest cent; nothing is compared in floating point.
// nullopt when the value is neither a number nor a text that starts with one.
std::optional<int64_t> centsFrom(const Json& value);
// 0 for what centsFrom cannot read.
int64_t centsOf(const Json& value);
int64_t centsOf(double yuan);
// "%.2f" of the amount: 1234 → "12.34", -5 → "-0.05".
std::string yuanText(int64_t cents);
