#pragma once
// Between test cases the process goes back to a just-started state, so a test passes alone, in a
// whole binary and in any order: what a test made (windows, screens, alerts, timers, transfers,
// settings, files of the app home) is taken down after it, and a screen still alive then fails
// the test that left it.
#include <functional>
#include <memory>
#include <string_view>

namespace render {
class Image;
}

namespace tallyo::test {

// Installs the listener that does this; TestMain calls it once.
void installTestHygiene();

// Runs `body` in a child process of this test binary and fails the test when the child fails.
// For cases about what the process sets up once (the web engine's display and sandbox, the
// services a launch registers), so they neither depend on nor change this process.
void inOwnProcess(const std::function<void()>& body);

// Extra steps for state above the platform (the shared model of the logged-in user, say), run
// after each test once its windows are closed. Registered by the support code of those layers.
void addHygieneStep(std::function<void()> step);

// A picture the test made or was sent, decoded to look at it. A case fails when the app decodes
// a picture from outside on the main thread; this decode is the test's own.
std::shared_ptr<const render::Image> pictureFromBytes(std::string_view bytes);

}  // namespace tallyo::test
