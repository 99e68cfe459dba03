// The reminder switches and the quiet hours kept per user.
#include "foundation/JsonData.h"
#include "foundation/QHLabelSwitchCell.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Screen.h"
#include "platform/ui/test/Lists.h"
#include "profile/ReminderScreens.h"
#include "ProfileFixture.h"

using namespace profiletest;

// Row 1 sets the start and row 2 the end of the quiet hours; both open the time sheet only while
// the switch is on.
TEST_F(ProfileFixture, QuietHoursAreKeptPerUserAndPickedOnlyWhenOn) {
    auto page = std::make_shared<QHDNDModelViewController>();
    show(page);
    // The key ends in the user id, so two users on one device keep separate hours.
    EXPECT_EQ(QHDNDModelViewController::storeKey(), "Disturb_77");

    // Off: the time rows do nothing.
    ui::test::tapRow(*page->table, {0, 1});
    ui::test::settle();
    EXPECT_FALSE(page->isSheetShown());

    page->onSwitchChange(true);
    ui::test::tapRow(*page->table, {0, 2});
    ui::test::settle();
    EXPECT_TRUE(page->isSheetShown());
    // The picker passes only a time. It is stored as end_time because row 2 was the row tapped,
    // and choosing it also closes the sheet.
    page->dataPickerViewSelectDate("22:30");
    ui::test::settle();
    EXPECT_FALSE(page->isSheetShown());
    // Read from the defaults and not from the page, to show that both the switch and the time were
    // saved.
    Json stored = core::UserDefaults::standard().objectForKey("Disturb_77");
    EXPECT_EQ(stored["end_time"], "22:30");
    EXPECT_EQ(longValue(stored, "on"), 1);

    // Switching off while the sheet is up hides it; the times stay.
    ui::test::tapRow(*page->table, {0, 1});
    ui::test::settle();
    EXPECT_TRUE(page->isSheetShown());
    page->onSwitchChange(false);
    ui::test::settle();
    EXPECT_FALSE(page->isSheetShown());
    // Read again, since the earlier copy does not follow the change. Only the on flag drops to 0;
    // the end time remains for the next time the switch is turned on.
    stored = core::UserDefaults::standard().objectForKey("Disturb_77");
    EXPECT_EQ(longValue(stored, "on"), 0);
    EXPECT_EQ(stored["end_time"], "22:30");
}

TEST_F(ProfileFixture, ReminderPageShowsOnlyThePermissionWhenNotificationsAreOff) {
    // Default settings grant no notification types. The page then has a single row, whose switch
    // is off and cannot be operated.
    ui::Application::shared().registerUserNotificationSettings(ui::UserNotificationSettings{});
    ui::test::settle();
    auto page = std::make_shared<QHNewMessageRemindViewController>();
    show(page);
    EXPECT_EQ(page->table->numberOfRows(0), 1);
    auto first = std::dynamic_pointer_cast<QHLabelSwitchCell>(page->table->cellForRow({0, 0}));
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->onSwitch->isOn());
    EXPECT_FALSE(first->onSwitch->isUserInteractionEnabled());

    ui::Application::shared().registerUserNotificationSettings(ui::UserNotificationSettings{.types = 7});
    ui::test::settle();
    // The table is reloaded by the test before counting, so the three rows reflect the new
    // permission.
    page->table->reloadData();
    EXPECT_EQ(page->table->numberOfRows(0), 3);
    page->switchChange(1, false);
    EXPECT_FALSE(GlobalModel::isOpenSystemMessageSound());
    // Index 1 is the sound switch. Index 0 must leave vibration alone, which is still on after the
    // call.
    page->switchChange(0, false);
    EXPECT_TRUE(GlobalModel::isOpenSystemMessageVibrate());
}
