#pragma once
// The stand-in server (tools/stand-in) as a child process of a test, answering from a fixtures
// folder on a port of its own; it is stopped when the object goes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace tallyo::test {

// The stand-in as a child process; its first line on standard output names its address.
class StandIn {
public:
    StandIn(const std::filesystem::path& fixtures, const std::filesystem::path& log, const std::string& port = "0") {
        std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tallyo-stand-in";
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> args = {binary.string(), "--port", port, "--fixtures", fixtures.string()};
        std::vector<char*> argv;
        for (auto& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        std::string line;
        char c;
        while (pid_ > 0 && read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
        close(out[0]);
        size_t at = line.find("http://");
        if (at != std::string::npos) base_ = line.substr(at);
    }
    ~StandIn() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& baseUrl() const { return base_; }

private:
    pid_t pid_ = -1;
    std::string base_;
};

}  // namespace tallyo::test
