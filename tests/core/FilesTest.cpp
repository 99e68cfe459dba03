// What writes a killed run cut short leave in the home, and what the next run removes of it.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/AppHome.h"
#include "platform/core/Files.h"
#include "platform/core/RunLoop.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The temporary files of writes beside `file`.
std::vector<fs::path> leftBeside(const fs::path& file) {
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(file.parent_path()))
        if (entry.path().filename().string().starts_with(file.filename().string() + ".tmp-")) left.push_back(entry.path());
    return left;
}

}  // namespace

// Run in a process of its own by the case below, which kills it mid-write: writes a large
// preferences file over and over.
TEST(Files, WritesUntilKilled) {
    const char* file = std::getenv("TALLYO_WRITE_UNTIL_KILLED");
    if (!file) GTEST_SKIP() << "the writer the next case kills";
    const std::string bytes(64 << 20, 'x');
    for (;;) (void)core::writeFileAtomically(file, bytes);
}

// A run killed mid-write leaves its write's temporary file; the next run that holds the home
// removes every such file, wherever in the home a write puts it, and nothing else: not a name the
// writes do not make, not a folder or a link of such a name (nor what it leads to), not what
// another part keeps in its own folders.
TEST(Files, TheNextRunRemovesWhatWritesCutShortLeft) {
    const fs::path home = core::AppHome::root();
    const fs::path preferences = core::AppHome::library() / "Preferences" / "killed.plist";
    fs::create_directories(preferences.parent_path());
    // A real write, killed once its temporary file is there (again when the kill came between
    // two writes).
    for (int attempt = 0; attempt < 20 && leftBeside(preferences).empty(); ++attempt) {
        const std::string self = fs::read_symlink("/proc/self/exe").string(), filter = "--gtest_filter=Files.WritesUntilKilled";
        // Its own test home goes in this one's, so nothing of the killed process stays.
        const fs::path writerTemp = home / "writer";
        fs::create_directories(writerTemp);
        std::vector<std::string> env = {"TALLYO_WRITE_UNTIL_KILLED=" + preferences.string(), "TMPDIR=" + writerTemp.string()};
        for (char** e = environ; *e; ++e) env.push_back(*e);
        std::vector<char*> envp, argv = {const_cast<char*>(self.c_str()), const_cast<char*>(filter.c_str()), nullptr};
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t writer = -1;
        ASSERT_EQ(posix_spawn(&writer, self.c_str(), nullptr, nullptr, argv.data(), envp.data()), 0);
        EXPECT_TRUE(core::RunLoop::main().runUntil([&] { return !leftBeside(preferences).empty(); }, 30));
        ::kill(writer, SIGKILL);
        ::waitpid(writer, nullptr, 0);
    }
    ASSERT_EQ(leftBeside(preferences).size(), 1u) << "the killed write's temporary file";

    const fs::path outside = home.parent_path() / (home.filename().string() + "-outside.plist.tmp-ABC123");
    std::ofstream(outside) << "not the home's";
    struct Planted {
        const char* path;
        enum { kFile, kFolder, kLink } kind;
        bool removed;
    } planted[] = {
        {"Library/Preferences/com.tallyo.plist.tmp-AbC123", Planted::kFile, true},
        {"tmp/launch.jpg.tmp-Q1w2E3", Planted::kFile, true},
        {"Documents/0/message.plist.tmp-zzzzzz", Planted::kFile, true},
        {"Library/Caches/images/0a1b2c.tmp-999999", Planted::kFile, true},
        {"Library/identifierForVendor.tmp-A1B2C3", Planted::kFile, true},
        {"tmp/launch.jpg.tmp-Q1w2E", Planted::kFile, false},      // five: no name mkstemp makes
        {"tmp/launch.jpg.tmp-Q1w2E3x", Planted::kFile, false},    // seven
        {"tmp/launch.jpg.tmp-Q1w2E_", Planted::kFile, false},     // not a letter or digit
        {"tmp/.tmp-ABCDEF", Planted::kFile, false},               // no file's name before it
        {"tmp/launch.jpg", Planted::kFile, false},
        {"tmp/picked.tmp-ABCDEF", Planted::kFolder, false},
        {"tmp/link.plist.tmp-ABCDEF", Planted::kLink, false},
        {"Library/WebKit/cache.tmp-ABCDEF", Planted::kFile, false},
        {"Library/Caches/WebKit/cache.tmp-ABCDEF", Planted::kFile, false},
        {"Library/Caches/ContactPhotos/0000000000000000000000000000000000000000.tmp-ABCDEF", Planted::kFile, false},
    };
    for (const Planted& p : planted) {
        const fs::path path = home / p.path;
        fs::create_directories(path.parent_path());
        if (p.kind == Planted::kFile) std::ofstream(path) << "x";
        if (p.kind == Planted::kFolder) fs::create_directories(path);
        if (p.kind == Planted::kLink) fs::create_symlink(outside, path);
    }

    EXPECT_EQ(core::removeCutWrites(home), 6u);
    EXPECT_TRUE(leftBeside(preferences).empty()) << "the killed write's";
    for (const Planted& p : planted) EXPECT_EQ(fs::exists(fs::symlink_status(home / p.path)), !p.removed) << p.path;
    EXPECT_TRUE(fs::exists(outside)) << "what a link leads to";
    fs::remove(outside);
}
