// The tallyo executable: runs the app's launch against its home and then its run loop, until
// SIGINT or SIGTERM.
//   tallyo [--headless]
// --headless runs without a desktop window (the only way for now).
#include <glib-unix.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"

namespace {

// Runs on the main loop (GLib delivers the signal there), so stopping is safe.
gboolean stopOnSignal(gpointer) {
    core::RunLoop::main().stop();
    return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
    bool headless = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--headless") == 0) {
            headless = true;
        } else {
            std::cerr << "usage: tallyo [--headless]\n";
            return 2;
        }
    }
    (void)headless;  // there is no desktop window yet: every run is headless

    core::RunLoop& loop = core::RunLoop::main();
    guint interrupt = g_unix_signal_add(SIGINT, stopOnSignal, nullptr);
    guint terminate = g_unix_signal_add(SIGTERM, stopOnSignal, nullptr);

    auto delegate = std::make_shared<AppDelegate>();
    auto& app = ui::Application::shared();
    app.setDelegate(delegate);
    app.launch(Json::object());

    loop.run();

    app.terminate();
    g_source_remove(interrupt);
    g_source_remove(terminate);
    return 0;
}
