#pragma once
// Per-test app homes and paths to the repository's fixtures and resources.
#include <filesystem>
#include <string>

namespace tallyo::test {

// Points $TALLYO_HOME at a new empty owner-only folder and returns it.
std::filesystem::path freshHome();
void removeHome();
// fixtures/<relative>, and its text.
std::filesystem::path fixturePath(const std::string& relative);
std::string readFixture(const std::string& relative);

}  // namespace tallyo::test
