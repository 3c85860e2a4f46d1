/*
 * Checks the questions a program asks about its system version, screen and layout direction. Apart
 * from the first test, each case prepares a device, makes it the current one with a Device::Scoped
 * for one pass of the loop, and calls functions that take no argument and read the current device.
 * OS classes come from the Foundation version, except for 10.3, which is read from the system
 * version text.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/ui/app/Device.h"
#include "platform/ui/app/Version.h"

namespace {

// The number is rounded down before it is compared, so 1299.9 counts as 1299 and the answer turns
// at exactly 1300.
TEST(Version, OnlyAFoundationVersionAbove1299IsOs10OrLater) {
    const std::pair<double, bool> cases[] = {
        {1349, true},      // OS 10.3
        {1300, true},      // the first of OS 10
        {1299.9, false},   // rounded down first
        {1299, false},     // OS 9
        {1047.25, false},  // OS 7
        {0, false},        // no version at all
    };
    for (const auto& [foundationVersion, os10] : cases)
        EXPECT_EQ(Version::isIOSVersionGreaterThanOrEqualiOS10(foundationVersion), os10) << foundationVersion;
    // This build answers as the device of its Foundation version, an OS 10 one.
    EXPECT_EQ(Version::kFoundationVersionNumber, 1349);
    // Without an argument the question goes to the current device, here the default one, as no
    // Scoped is alive.
    EXPECT_TRUE(Version::isIOSVersionGreaterThanOrEqualiOS10());
}

TEST(Version, OsClassesFollowTheRoundedFoundationVersionOfTheCurrentDevice) {
    struct Case {
        double foundationVersion;
        bool after61, after71, os9, os10;
    };
    // The rows come in pairs, just below and exactly at each limit: 994, 1048, 1200 and 1300.
    // Passing a limit turns on one more flag and keeps the earlier ones.
    const Case cases[] = {
        {993.9, false, false, false, false}, {994, true, false, false, false},
        {1047.9, true, false, false, false}, {1048, true, true, false, false},
        {1199.5, true, true, false, false},  {1200, true, true, true, false},
        {1299.99, true, true, true, false},  {1300, true, true, true, true},
    };
    for (const auto& c : cases) {
        ui::Device device = ui::Device::phone();
        device.foundationVersion = c.foundationVersion;
        // It needs a name: a temporary would end at the semicolon, before the checks below have
        // run.
        ui::Device::Scoped scoped(device);
        EXPECT_EQ(Version::isIOSVersionGreaterThaniOS6_1(), c.after61) << c.foundationVersion;
        EXPECT_EQ(Version::isIOSVersionGreaterThaniOS7_1(), c.after71) << c.foundationVersion;
        EXPECT_EQ(Version::isIOSVersionGreaterThanOrEqualiOS9(), c.os9) << c.foundationVersion;
        EXPECT_EQ(Version::isIOSVersionGreaterThanOrEqualiOS10(), c.os10) << c.foundationVersion;
    }
}

// Versions are compared part by part: 10.10 is later than 10.3 because 10 > 3, though as a decimal
// or as text it would be earlier. As text, 9.3 would even come after 10.3.
TEST(Version, Os10_3ComparesTheSystemVersionNumerically) {
    const std::pair<const char*, bool> cases[] = {{"10.3", true}, {"10.2.1", false}, {"10.10", true},
                                                  {"11", true},   {"9.3", false},    {"10.3.1", true}};
    for (const auto& [systemVersion, atLeast] : cases) {
        ui::Device device = ui::Device::phone();
        device.systemVersion = systemVersion;
        ui::Device::Scoped scoped(device);
        EXPECT_EQ(Version::isIOSVersionGreaterThanOrEqualiOS10_3(), atLeast) << systemVersion;
    }
}

TEST(Version, ScreenSizeTestsAreBothFalseAtExactly568PointsAndOnATablet) {
    // The height decides between the phones: 480 is below 568, 667 above it, and 568 itself is
    // neither, so one answer is not the opposite of the other. The last tablet has the size of the
    // smallest phone and still gets false twice, so the kind of device counts too.
    struct Case {
        const char* name;
        ui::Device device;
        bool ipad, lessThan5, greaterThan5;
    };
    const Case cases[] = {
        {"phone 320x480", ui::Device::phone(320, 480), false, true, false},
        {"phone 320x568", ui::Device::phone(320, 568), false, false, false},
        {"phone 375x667", ui::Device::phone(375, 667), false, false, true},
        {"tablet 768x1024", ui::Device::tablet(768, 1024), true, false, false},
        {"tablet 320x480", ui::Device::tablet(320, 480), true, false, false},
    };
    for (const auto& c : cases) {
        ui::Device::Scoped scoped(c.device);
        EXPECT_EQ(Version::isIpad(), c.ipad) << c.name;
        EXPECT_EQ(Version::isIPhoneLessThan5(), c.lessThan5) << c.name;
        EXPECT_EQ(Version::isIPhoneGreaterThan5(), c.greaterThan5) << c.name;
    }
}

TEST(Version, RightToLeftFollowsTheDevicesLayoutDirectionOnOldAndNewSystems) {
    // 1144 lies below the 1200 where the OS 9 answer turns true, 1349 well above it. Trying both
    // directions on each makes a fixed answer fail.
    for (const double foundationVersion : {1144.0, 1349.0}) {
        for (const auto direction : {ui::LayoutDirection::LeftToRight, ui::LayoutDirection::RightToLeft}) {
            ui::Device device = ui::Device::phone();
            device.foundationVersion = foundationVersion;
            device.layoutDirection = direction;
            ui::Device::Scoped scoped(device);
            EXPECT_EQ(Version::isRTL(), direction == ui::LayoutDirection::RightToLeft) << foundationVersion;
        }
    }
}

}  // namespace
