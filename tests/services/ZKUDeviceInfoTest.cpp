/*
 * Checks what the application reports about the device: locale, country, language, screen size,
 * system facts and identifiers. Values that come from the environment are set with ScopedEnv and
 * compared with fixed answers, while those of the machine are compared with what the platform
 * layer gives. The identifiers are checked for how long they last, the serial number staying the
 * same within one installation.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "platform/device/DeviceFacts.h"
#include "services/ZKIDeviceInfo.h"
#include "services/ZKUDeviceInfo.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using servicestest::ServicesTest;
using zkxtest::ScopedEnv;

class ZKUDeviceInfoTest : public ServicesTest {};

TEST_F(ZKUDeviceInfoTest, LocaleCountryAndChinaFollowTheLocale) {
    struct Case {
        const char* locale;
        std::string currentLocale;
        std::optional<std::string> countryCode;
        bool china;
        std::string language;
    };
    // Case is normalised, so "ZH_cn" gives "zh_CN". The "C" locale counts as "en_US". The country
    // is in lower case here, and a locale without a region gives nullopt, not an empty string.
    const Case cases[] = {
        {"en_GB.UTF-8", "en_GB", "gb", false, "en"},
        {"zh_CN.UTF-8", "zh_CN", "cn", true, "zh"},
        {"ZH_cn", "zh_CN", "cn", true, "zh"},
        {"zh_HK.UTF-8", "zh_HK", "hk", false, "zh"},
        {"pt.UTF-8", "pt", std::nullopt, false, "pt"},
        {"es_419.UTF-8", "es_419", "419", false, "es"},
        {"C", "en_US", "us", false, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedEnv locale("LC_ALL", c.locale);
        EXPECT_EQ(ZKUDeviceInfo::currentLocale(), c.currentLocale);
        EXPECT_EQ(ZKUDeviceInfo::currentCountryCode(), c.countryCode);
        EXPECT_EQ(ZKUDeviceInfo::currentCountryIsChina(), c.china);
        EXPECT_EQ(ZKUDeviceInfo::currentLanguage(), c.language);
    }
}

TEST_F(ZKUDeviceInfoTest, DeviceFactsComeFromThePlatform) {
    EXPECT_EQ(ZKUDeviceInfo::deviceType(), "ios");
    EXPECT_EQ(ZKUDeviceInfo::OSVersion(), platform::DeviceFacts::osVersion());
    EXPECT_EQ(ZKUDeviceInfo::hardwareModel(), platform::DeviceFacts::model());
    // Without this, the comparison above would also pass if both sides were empty.
    EXPECT_FALSE(ZKUDeviceInfo::OSVersion().empty());

    {
        ScopedEnv size("ZKX_SCREEN_SIZE", "1024x768");
        EXPECT_EQ(ZKUDeviceInfo::screenSize(), (ZKUDeviceInfo::Size{1024, 768}));
    }
    // With no size in the environment, the answer falls back to 375 by 667.
    ScopedEnv size("ZKX_SCREEN_SIZE", nullptr);
    EXPECT_EQ(ZKUDeviceInfo::screenSize(), (ZKUDeviceInfo::Size{375, 667}));
}

TEST_F(ZKUDeviceInfoTest, SerialNumberIsKeptAndGuidIsNewEachTime) {
    auto serial = ZKUDeviceInfo::serialNumber();
    // A UUID written as text has 32 hexadecimal digits and 4 hyphens.
    EXPECT_EQ(serial.size(), 36u);
    EXPECT_EQ(ZKUDeviceInfo::serialNumber(), serial);
    EXPECT_EQ(ZKIDeviceInfo::serialNumber(), serial);

    std::set<std::string> guids;
    for (int i = 0; i < 3; ++i) guids.insert(ZKUDeviceInfo::guid());
    // A set drops duplicates, so three entries mean three different values.
    EXPECT_EQ(guids.size(), 3u);
    for (const auto& guid : guids) EXPECT_EQ(guid.size(), 36u);

    // A new home is a new installation.
    platform::ScopedSettingsForTesting otherInstallation;
    EXPECT_NE(ZKUDeviceInfo::serialNumber(), serial);
}

}  // namespace
