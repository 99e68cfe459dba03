// The tallyo executable.
#include <csignal>

#include "platform/core/RunLoop.h"

int main(int argc, char** argv) {
    static auto stop = [](int) { core::RunLoop::main().stop(); };
    std::signal(SIGINT, +[](int s) { stop(s); });
    std::signal(SIGTERM, +[](int s) { stop(s); });
    core::RunLoop::main().run();
    return 0;
}
