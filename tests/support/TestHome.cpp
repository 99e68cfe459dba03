#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/core/AppHome.h"

namespace fs = std::filesystem;

namespace tallyo::test {

namespace {
fs::path currentHome;

std::vector<std::function<void()>>& removalSteps() {
    static std::vector<std::function<void()>> steps;
    return steps;
}

// Where homes are made: the temporary folder, or, in a test's own process (a death test, which
// ends without tearing down), inside the home of the test that started it, which removes it
// however the child ended.
const fs::path& homesFolder() {
    static const fs::path folder = [] {
        const char* outer = std::getenv("TALLYO_HOME");
        if (!GTEST_FLAG_GET(internal_run_death_test).empty() && outer && *outer) return fs::path(outer);
        return fs::temp_directory_path();
    }();
    return folder;
}

}  // namespace

fs::path freshHome() {
    removeHome();
    std::string pattern = (homesFolder() / "tallyo-test-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (!made) throw std::runtime_error("cannot make a test home");
    currentHome = made;
    setenv("TALLYO_HOME", made, 1);
    core::AppHome::reset();
    return currentHome;
}

void beforeHomeRemoval(std::function<void()> step) { removalSteps().push_back(std::move(step)); }

void removeHome() {
    if (currentHome.empty()) return;
    for (const auto& step : removalSteps()) step();
    // A file the app's last work renames or removes while the walk passes makes the walk fail
    // with what it did not find: a walk more takes what is left.
    std::error_code ec;
    for (int walk = 0; walk < 3 && (walk == 0 || ec); ++walk) fs::remove_all(currentHome, ec);
    if (ec || fs::exists(currentHome))
        ADD_FAILURE() << "the test's home " << currentHome << " could not be removed whole: " << ec.message();
    currentHome.clear();
}

fs::path fixturePath(const std::string& relative) {
    const char* dir = std::getenv("TALLYO_FIXTURES");
    return fs::path(dir && *dir ? dir : TALLYO_SOURCE_DIR "/fixtures") / relative;
}

std::string readFixture(const std::string& relative) {
    std::ifstream in(fixturePath(relative), std::ios::binary);
    if (!in) throw std::runtime_error("missing fixture " + relative);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace tallyo::test
