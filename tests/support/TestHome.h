#pragma once
// Per-test app homes and paths to the repository's fixtures and resources.
#include <filesystem>
#include <functional>
#include <string>

namespace tallyo::test {

// Points $TALLYO_HOME at a new empty owner-only folder and returns it.
std::filesystem::path freshHome();
void removeHome();
// Runs before each home is removed: what writes into a home from elsewhere (the web engine's
// processes) lets it go first.
void beforeHomeRemoval(std::function<void()> step);
// fixtures/<relative>, and its text.
std::filesystem::path fixturePath(const std::string& relative);
std::string readFixture(const std::string& relative);

}  // namespace tallyo::test
