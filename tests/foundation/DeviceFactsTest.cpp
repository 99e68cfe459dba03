// Device name table, device kinds and the choice of the launch-advertisement picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "foundation/DeviceFacts.h"
#include "platform/core/AppHome.h"
#include "platform/core/RunLoop.h"

namespace fs = std::filesystem;

// A machine name the table does not hold comes back unchanged, the empty one included.
TEST(DeviceFacts, DeviceNameFromMachine) {
    struct Case {
        const char* machine;
        const char* name;
    } cases[] = {
        {"iPhone4,1", "iPhone 4S"}, {"iPhone3,2", "Verizon iPhone 4"}, {"iPad2,3", "iPad 2 (CDMA)"},
        {"iPod4,1", "iPod Touch 4G"}, {"x86_64", "Simulator"}, {"i386", "Simulator"},
        {"iPhone9,1", "iPhone9,1"}, {"aarch64", "aarch64"}, {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceStringForMachine(c.machine), c.name) << c.machine;
    // The host's own name differs between machines, so it is only required not to be empty.
    EXPECT_FALSE(deviceString().empty());
}

// Upper and lower case read alike. A simulator adds 1 to its family, 4096 + 1 = 4097, and gives 1
// alone when no family is named. The families are numbers, not separate bits: 12288 is 4096 +
// 8192, so testing the 4096 bit would also match an iPod.
TEST(DeviceFacts, DeviceKindFromModel) {
    struct Case {
        const char* model;
        int32_t kind;
    } cases[] = {
        {"iPhone", 4096}, {"IPAD", 8192}, {"iPod touch", 12288}, {"iPhone Simulator", 4097},
        {"Simulator", 1}, {"Linux", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(deviceTypeForModel(c.model), c.kind) << c.model;
}

// Pictures are named start-end.jpg; the clock stands at 500, so each period is judged against a
// fixed present.
class LaunchAdvertisement : public ::testing::Test {
protected:
    void SetUp() override {
        core::RunLoop::main().useVirtualClock(500);
        fs::create_directories(core::AppHome::tmp());
    }
    // A name may hold a sub-folder, which has to exist before the stream can create the file.
    static void write(const std::string& name) {
        fs::path path = core::AppHome::tmp() / name;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << "jpeg";
    }
    static bool exists(const std::string& name) { return fs::exists(core::AppHome::tmp() / name); }
};

// Candidates end in lower-case .jpg, so the .JPG and .png files are neither listed nor deleted.
// The end 9999999999 does not fit in 32 bits and must still read as later than 500.
TEST_F(LaunchAdvertisement, KeepsTheCurrentPictureAndDeletesTheOthers) {
    for (const char* name : {"100-200.jpg", "300-9999999999.jpg", "400-600.jpg", "600-700.jpg", "bad.jpg",
                             "100-900.JPG", "100-900.png", "sub/100-900.jpg"})
        write(name);
    EXPECT_EQ(getLoadingAdList(), (std::vector<std::string>{"100-200.jpg", "300-9999999999.jpg", "400-600.jpg",
                                                            "600-700.jpg", "bad.jpg", "sub/100-900.jpg"}));
    // The last candidate of the walk wins; in a sub-folder the start reads as 0 ("sub/100").
    EXPECT_EQ(getTheAdImageToShow(), "sub/100-900.jpg");
    for (const char* kept : {"300-9999999999.jpg", "400-600.jpg", "100-900.JPG", "100-900.png"})
        EXPECT_TRUE(exists(kept)) << kept;
    // Past, not yet begun and unreadable pictures are gone.
    for (const char* gone : {"100-200.jpg", "600-700.jpg", "bad.jpg"}) EXPECT_FALSE(exists(gone)) << gone;
}

// The period starts at 86900, exactly one day (86400 seconds) after the clock's 500, so it has not
// begun and the first call deletes the file.
TEST_F(LaunchAdvertisement, NothingToShowWhenEveryPeriodIsElsewhere) {
    write("86900-90000.jpg");
    EXPECT_EQ(getTheAdImageToShow(), std::nullopt);
    EXPECT_FALSE(exists("86900-90000.jpg"));
    EXPECT_EQ(getTheAdImageToShow(), std::nullopt);
}

TEST(DeviceFacts, ReminderSwitchesAreOnUntilSwitchedOff) {
    struct Switch {
        bool (*read)();
        void (*write)(bool);
    } switches[] = {{isOpenSystemMessageSound, setOpenSystemMessageSound},
                    {isOpenSystemMessageVibrate, setOpenSystemMessageVibrate}};
    for (const Switch& s : switches) {
        EXPECT_TRUE(s.read());
        s.write(false);
        EXPECT_FALSE(s.read());
        s.write(true);
        EXPECT_TRUE(s.read());
    }
    // The loop left both switches on, so switching one off shows whether the other follows.
    setOpenSystemMessageSound(false);
    EXPECT_TRUE(isOpenSystemMessageVibrate()) << "the switches are independent";
}
