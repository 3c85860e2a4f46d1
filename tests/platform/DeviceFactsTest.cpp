/*
 * Checks what the program learns about its device and user: locale, languages, time zone, screen,
 * system and a lasting identifier. Most facts are read from environment variables at the time of
 * the call, so the tests set a variable for one table row and ask again. Text that cannot be
 * parsed falls back to the next source or to a default. The identifier is different: it is made at
 * random once, stored in the settings and read from there afterwards, so those tests work on
 * settings of their own.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/device/DeviceFacts.h"
#include "platform/storage/PropertyListCodec.h"
#include "platform/storage/SettingsStore.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

using platform::DeviceFacts;
using platform::SettingsStore;
using zkxtest::ScopedEnv;

// Accepts only the upper-case form of 36 characters. The length is checked first, which keeps the
// fixed indexes in range. Position 14 holds the version, and position 19 the variant, whose two
// top bits are 10: hence 8, 9, A or B.
bool isVersion4Uuid(const std::string& text) {
    if (text.size() != 36 || text[14] != '4') return false;
    if (std::string("89AB").find(text[19]) == std::string::npos) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        // One comparison covers both errors, a dash missing from its place and a dash anywhere
        // else.
        if (dash != (text[i] == '-')) return false;
        if (!dash && std::string("0123456789ABCDEF").find(text[i]) == std::string::npos) return false;
    }
    return true;
}

TEST(DeviceFacts, LocaleFollowsTheEnvironment) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* identifier;
        const char* language;
        std::optional<std::string> region;
    };
    // LC_ALL goes before LC_MESSAGES, and that before LANG. An empty value counts as unset, but C
    // does not: in LC_ALL it hides pt_PT in LANG and gives en_US. Encoding and modifier are
    // dropped and letter case is put right. A malformed region is left out, so en_GBR gives en,
    // while a malformed language such as e1 gives the whole default.
    const Case cases[] = {
        {nullptr, nullptr, "en_GB.UTF-8", "en_GB", "en", "GB"},
        {"de_AT.UTF-8", "fr_FR.UTF-8", "en_GB.UTF-8", "de_AT", "de", "AT"},
        {nullptr, "fr_FR.UTF-8", "en_GB.UTF-8", "fr_FR", "fr", "FR"},
        {"", "", "pt_PT.UTF-8", "pt_PT", "pt", "PT"},
        {"C", nullptr, "pt_PT.UTF-8", "en_US", "en", "US"},
        {nullptr, nullptr, "C", "en_US", "en", "US"},
        {nullptr, nullptr, "C.UTF-8", "en_US", "en", "US"},
        {nullptr, nullptr, "POSIX", "en_US", "en", "US"},
        {nullptr, nullptr, nullptr, "en_US", "en", "US"},
        {nullptr, nullptr, "", "en_US", "en", "US"},
        {nullptr, nullptr, "pt.UTF-8", "pt", "pt", std::nullopt},
        {nullptr, nullptr, "es_419.UTF-8", "es_419", "es", "419"},
        {nullptr, nullptr, "sr_RS@latin", "sr_RS", "sr", "RS"},
        {nullptr, nullptr, "ZH_cn", "zh_CN", "zh", "CN"},
        {nullptr, nullptr, "ast_ES", "ast_ES", "ast", "ES"},
        {nullptr, nullptr, "en_GBR", "en", "en", std::nullopt},
        {nullptr, nullptr, "english", "en_US", "en", "US"},
        {nullptr, nullptr, "e1_GB", "en_US", "en", "US"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.messages ? c.messages : "-") + " " +
                     (c.lang ? c.lang : "-"));
        // All three are set for each row, null ones too, so that the locale of the machine running
        // the test cannot show through.
        ScopedEnv all("LC_ALL", c.all);
        ScopedEnv messages("LC_MESSAGES", c.messages);
        ScopedEnv lang("LANG", c.lang);
        auto locale = DeviceFacts::currentLocale();
        EXPECT_EQ(locale.identifier, c.identifier);
        EXPECT_EQ(locale.language, c.language);
        EXPECT_EQ(locale.region, c.region);
    }
}

TEST(DeviceFacts, PreferredLocalizationIsTheFirstOfTheAppsTablesTheUserPrefers) {
    zkxtest::TempDir resources;
    std::filesystem::create_directories(resources / "l10n");
    for (const char* table : {"en.json", "fr.json", "pt_br.json"})
        std::ofstream(resources / "l10n" / table) << "{}";
    // Points the lookup at the temporary folder, where the file names alone decide which
    // localizations exist.
    ScopedEnv resourcesDir("ZKX_RESOURCES_DIR", resources.path().c_str());
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "de_DE.UTF-8");
    // The names come sorted and without their extension.
    EXPECT_EQ(DeviceFacts::appLocalizations(), (std::vector<std::string>{"en", "fr", "pt_br"}));
    struct Case {
        const char* list;
        const char* localization;
    };
    // Each entry is tried with its region, then as the bare language, before the next entry. pt_PT
    // finds neither pt_pt nor pt, so fr is taken. With no list, LANG gives de_DE, which has no
    // table either, and en is left.
    const Case cases[] = {
        {"fr_CA:en", "fr"},     // the language alone when the region has no table
        {"pt_BR:fr", "pt_br"},  // the language with its region first
        {"pt_PT:fr", "fr"},     // another region of the language is not a match
        {"it:de", "en"},        // none of the user's languages: the development table
        {nullptr, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "-");
        ScopedEnv language("LANGUAGE", c.list);
        EXPECT_EQ(DeviceFacts::preferredLocalization(), c.localization);
    }

    // An application without tables has no localisation at all.
    std::filesystem::remove_all(resources / "l10n");
    EXPECT_EQ(DeviceFacts::appLocalizations(), std::vector<std::string>{});
    // The fallback to en holds only while there are tables; without them the answer is empty.
    EXPECT_EQ(DeviceFacts::preferredLocalization(), "");
}

TEST(DeviceFacts, PreferredLanguagesKeepTheListOrder) {
    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv messages("LC_MESSAGES", nullptr);
    ScopedEnv lang("LANG", "fr_FR.UTF-8");
    struct Case {
        const char* list;
        std::vector<std::string> languages;
    };
    // An unset or empty list, or one holding only C, leaves the choice to LANG. Otherwise the list
    // replaces LANG: empty entries and the malformed x1 are skipped, the rest keep their order,
    // and a hyphen joins language and region.
    const Case cases[] = {
        {nullptr, {"fr-FR"}},
        {"", {"fr-FR"}},
        {"C", {"fr-FR"}},
        {"pt_BR:pt:en_GB.UTF-8", {"pt-BR", "pt", "en-GB"}},
        {":de::x1:es_419", {"de", "es-419"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "-");
        ScopedEnv language("LANGUAGE", c.list);
        EXPECT_EQ(DeviceFacts::preferredLanguages(), c.languages);
    }
}

TEST(DeviceFacts, TimeZoneNameComesFromTz) {
    struct Case {
        const char* tz;
        const char* name;
    };
    // A leading colon and the path of the zone folder are cut off, leaving the zone's name. An
    // empty text means UTC.
    const Case cases[] = {
        {"Europe/Paris", "Europe/Paris"},
        {":America/New_York", "America/New_York"},
        {"/usr/share/zoneinfo/Asia/Tokyo", "Asia/Tokyo"},
        {"EST5EDT", "EST5EDT"},
        {"", "UTC"},
        {":", "UTC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(DeviceFacts::timeZoneName(), c.name);
    }
    // Without TZ the name comes from the machine, so only its presence can be checked.
    ScopedEnv tz("TZ", nullptr);
    EXPECT_FALSE(DeviceFacts::timeZoneName().empty());
}

TEST(DeviceFacts, SecondsFromGmtFollowTzAndTheDate) {
    using std::chrono::system_clock;
    const auto july = system_clock::from_time_t(1720000000);     // 2024-07-03
    const auto january = system_clock::from_time_t(1705000000);  // 2024-01-11
    struct Case {
        const char* tz;
        system_clock::time_point when;
        long seconds;
    };
    // East of Greenwich is positive. Paris is two hours ahead in July (7200) and one in January
    // (3600); India's half hour gives 5.5 times 3600, which is 19800.
    const Case cases[] = {
        {"Europe/Paris", july, 7200},
        {"Europe/Paris", january, 3600},
        {"America/New_York", july, -14400},
        {"Asia/Kolkata", january, 19800},
        {"UTC", july, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(DeviceFacts::secondsFromGMT(c.when), c.seconds);
    }
}

TEST(DeviceFacts, ScreenSizeHasADefaultAndAnOverride) {
    struct Case {
        const char* size;
        double width;
        double height;
    };
    // Both numbers must be positive and finite and fill the whole text, apart from an x or X
    // between them. One bad side discards both: 0x5 gives 375 by 667, not a height of 5. 1e400 is
    // too large for a double.
    const Case cases[] = {
        {nullptr, 375, 667}, {"1024x768", 1024, 768}, {"414X896", 414, 896}, {"100.5x200", 100.5, 200},
        {"0x5", 375, 667},   {"-3x4", 375, 667},      {"abc", 375, 667},     {"100x", 375, 667},
        {"x100", 375, 667},  {"1x2x3", 375, 667},     {"1e400x3", 375, 667}, {" 1x2", 375, 667},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size ? c.size : "-");
        ScopedEnv size("ZKX_SCREEN_SIZE", c.size);
        auto screen = DeviceFacts::screen();
        EXPECT_EQ(screen.width, c.width);
        EXPECT_EQ(screen.height, c.height);
        // The override changes the size only; the scale stays 2.
        EXPECT_EQ(screen.scale, 2);
    }
}

TEST(DeviceFacts, SystemAndModelAreNamed) {
    // Both texts differ from machine to machine, so only their presence is checked.
    EXPECT_FALSE(DeviceFacts::osVersion().empty());
    EXPECT_FALSE(DeviceFacts::model().empty());
}

TEST(DeviceFacts, VendorIdentifierIsMadeOnceAndKept) {
    platform::ScopedSettingsForTesting settings;
    // The first call finds nothing stored, so it makes the identifier and writes it; the later
    // calls must read that one back.
    std::string id = DeviceFacts::vendorIdentifier();
    EXPECT_TRUE(isVersion4Uuid(id)) << id;
    EXPECT_EQ(DeviceFacts::vendorIdentifier(), id);
    EXPECT_EQ(SettingsStore::standard().stringForKey(DeviceFacts::kVendorIdentifierKey), id);

    // Another store on the same file, as in a later process, finds the same one.
    SettingsStore reopened(SettingsStore::standard().file());
    EXPECT_EQ(DeviceFacts::vendorIdentifier(reopened), id);
    {
        // Settings opened on the same folder stand for a second launch of the same installation.
        platform::ScopedSettingsForTesting relaunched(settings.folder());
        EXPECT_EQ(DeviceFacts::vendorIdentifier(), id);
    }

    // Another installation has another one.
    platform::ScopedSettingsForTesting elsewhere;
    std::string other = DeviceFacts::vendorIdentifier();
    EXPECT_TRUE(isVersion4Uuid(other)) << other;
    EXPECT_NE(other, id);
}

TEST(DeviceFacts, VendorIdentifierReplacesWhatIsNoIdentifier) {
    platform::ScopedSettingsForTesting settings;
    const nlohmann::json cases[] = {"", "not-a-uuid", 42, platform::PropertyListCodec::dataValue({1, 2})};
    for (const auto& stored : cases) {
        SCOPED_TRACE(stored.dump());
        // This overwrites the good identifier left by the previous row, so each row starts from a
        // bad value.
        SettingsStore::standard().setObject(DeviceFacts::kVendorIdentifierKey, stored);
        std::string id = DeviceFacts::vendorIdentifier();
        EXPECT_TRUE(isVersion4Uuid(id)) << id;
        // The replacement must also be stored, or the next call would make yet another one.
        EXPECT_EQ(SettingsStore::standard().stringForKey(DeviceFacts::kVendorIdentifierKey), id);
    }
}

TEST(DeviceFacts, RandomUuidsAreVersion4AndDiffer) {
    std::string first = DeviceFacts::randomUuid();
    std::string second = DeviceFacts::randomUuid();
    EXPECT_TRUE(isVersion4Uuid(first)) << first;
    EXPECT_TRUE(isVersion4Uuid(second)) << second;
    // Version 4 leaves 122 random bits, so two equal values would point to a broken generator and
    // not to chance.
    EXPECT_NE(first, second);
}

}  // namespace
