#pragma once
// The address of an agent's own micro-site: the setting "web.microSiteAddress" with the user id
// in place of "{uid}" (the maker's "http://kvt{uid}.<domain>/"; the stand-in's by default). The
// site page loads it and the plan preview recognises links to it.
#include <string>

// The address for `userid`; "" when the id is not all digits (it becomes part of a host or a
// path) or the setting has no "{uid}".
std::string microSiteAddress(const std::string& userid);
