#pragma once
// For the benchmarks that need an X server: without one, the program runs again on one of its
// own (xvfb-run), with the same arguments; it returns only where there is one, or where xvfb-run
// cannot be started.
#include <unistd.h>

#include <cstdlib>
#include <vector>

inline void runOnADisplay(int argc, char** argv) {
    if (std::getenv("DISPLAY") || std::getenv("TALLYO_BENCH_XVFB")) return;
    setenv("TALLYO_BENCH_XVFB", "1", 1);
    std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"), const_cast<char*>("-s"),
                             const_cast<char*>("-screen 0 1280x1024x24")};
    for (int i = 0; i < argc; ++i) again.push_back(argv[i]);
    again.push_back(nullptr);
    execvp("xvfb-run", again.data());
}
