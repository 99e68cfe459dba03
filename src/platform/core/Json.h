#pragma once
// Server records travel as nlohmann::json values; headers see only the forward declaration.
#include <nlohmann/json_fwd.hpp>

using Json = nlohmann::json;
