// Every test process gets its own app home, so tests never see each other's users or files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/core/AppHome.h"
#include "platform/render/TextLayoutSlices.h"
#include "support/TestHome.h"
#include "support/TestHygiene.h"

namespace {

class HomeEnvironment : public ::testing::Environment {
public:
    void SetUp() override { tallyo::test::freshHome(); }
    void TearDown() override { tallyo::test::removeHome(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Tests keep secrets in the test home's file, never in the desktop's keyring.
    setenv("TALLYO_KEYCHAIN_STORE", "file", 0);
    ::testing::AddGlobalTestEnvironment(new HomeEnvironment);
    tallyo::test::installTestHygiene();
    return RUN_ALL_TESTS();
}
