// The resource layer: the bundle's name rules, localisation tables, the formatter, image headers,
// images and fonts by name, appearance defaults.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/Bundle.h"
#include "platform/ui/resources/FontRegistry.h"
#include "platform/ui/resources/Format.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/ImageHeader.h"
#include "platform/ui/resources/Localization.h"
#include "tests/support/ScopedConsoleCapture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace {

// Creates missing parent folders first. Binary mode writes the bytes unchanged, and the temporary
// stream closes at the end of its statement, so the text is on disk before the caller reads it. A
// failed write is not reported here.
void writeFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Each case runs one format string through the formatter with arguments that may be text, whole
// numbers or fractions, and the conversion decides how an argument is read.
TEST(Format, FillsEveryConversionFromItsArgument) {
    struct Case {
        const char* format;
        std::vector<ui::FormatArgument> arguments;
        const char* expected;
    };
    // A numbered conversion does not move the running position: in "%1$@, %1$@ and %@" the plain
    // one still takes the first argument, giving "a, a and a". In the last case %n stays as text
    // and uses up no argument, so %s gets "x". The value 2.5 under "%.0f" gives "2", because an
    // exact half goes to the even neighbour.
    const Case cases[] = {
        {"There are no %@ added to your %@",
         {"Radios", "Favorites"},
         "There are no Radios added to your Favorites"},
        {"%2$@ before %1$@", {"one", "two"}, "two before one"},
        {"%1$@, %1$@ and %@", {"a", "b"}, "a, a and a"},
        {"%d %i %ld %li %lu", {-3, 4, 5L, -6L, 7UL}, "-3 4 5 -6 7"},
        {"%lu:%02lu", {2, 5}, "2:05"},
        {"%0.2f|%f|%.0f", {2.5, 1.25, 2.5}, "2.50|1.250000|2"},
        {"%@ and %@", {42, 2.5}, "42 and 2.5"},
        {"%d km", {"57 km"}, "57 km"},  // a text read as a number gives its leading number
        {"%d", {"none"}, "0"},
        {"%d", {2.9}, "2"},  // truncated
        {"%02x", {255}, "ff"},
        {"%5@|%-5@|", {"ab", "cd"}, "   ab|cd   |"},
        {"100%% sure", {}, "100% sure"},
        {"Buffering", {57}, "Buffering"},    // extra arguments are ignored
        {"%@ and %@", {"one"}, "one and "},  // missing ones fill nothing
        {"%3$@", {"a"}, ""},
        {"50% off, 100%", {}, "50% off, 100%"},  // a '%' that starts no conversion stays
        {"%n %s", {"x"}, "%n x"},                // nothing writes through a format
    };
    // Passes pointer and count, so a case with no arguments goes through the same call with a
    // count of zero.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::format(c.format, c.arguments.data(), c.arguments.size()), c.expected) << c.format;
    }
}

TEST(Localization, LooksUpTheLanguageThenEnglishThenTheKey) {
    zkxtest::TempDir folder;
    // The translation swaps its two arguments by number, and "n" holds a number instead of a text,
    // to show that such an entry counts as missing.
    writeFile(folder / "pt.json", R"({"Hello": "Olá", "Song %@ of %@": "%2$@: canção %1$@", "n": 3})");
    writeFile(folder / "en.json", R"({"Favorte_menu_left": "Favorites"})");
    writeFile(folder / "de.json", "not json");
    // Has to exist before the tables are read, or the line about the broken file would be missed.
    zkxtest::ScopedConsoleCapture console;

    ui::Localization portuguese(folder.path(), "pt_br");
    EXPECT_EQ(portuguese.text("Hello"), "Olá");                    // pt_br has no table: pt
    EXPECT_EQ(portuguese.text("Favorte_menu_left"), "Favorites");  // then English
    EXPECT_EQ(portuguese.text("Missing key"), "Missing key");      // then the key
    EXPECT_EQ(portuguese.text("Missing key", ""), "");             // or the fallback given
    EXPECT_EQ(portuguese.text("Hello", ""), "Olá");
    EXPECT_EQ(portuguese.text("n"), "n");  // only texts count
    // The looked-up text is "%2$@: canção %1$@", so B comes first although A was passed first.
    EXPECT_EQ(ui::format(portuguese.text("Song %@ of %@"), {"A", "B"}), "B: canção A");

    ui::Localization german(folder.path(), "de");
    EXPECT_EQ(german.text("Favorte_menu_left"), "Favorites");
    // One line for the whole test so far: the unreadable German table is logged, while the absent
    // pt_br table and the missing keys are not.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("de.json"), std::string::npos);

    // ui::L reads the shared instance, which this object replaces for the rest of the scope. The
    // second call also formats its arguments into the translated text.
    ui::Localization::ScopedSharedForTesting shared(std::make_shared<ui::Localization>(folder.path(), "pt"));
    EXPECT_EQ(ui::L("Hello"), "Olá");
    EXPECT_EQ(ui::L("Song %@ of %@", {"A", "B"}), "B: canção A");
}

TEST(Localization, TakesTheLanguageFromTheEnvironment) {
    // Both variables take precedence over LANG, so they are unset here; otherwise the settings of
    // the machine running the test would decide the result.
    zkxtest::ScopedEnv all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    // The encoding after a dot and the modifier after an @ are cut off and the rest is put in
    // lower case: "pt_BR.UTF-8" becomes "pt_br". The C and POSIX locales, an empty value and
    // anything that is no language name give English.
    const std::pair<const char*, const char*> cases[] = {
        {"pt_BR.UTF-8", "pt_br"}, {"fr_FR@euro", "fr_fr"}, {"C.UTF-8", "en"}, {"POSIX", "en"}, {"", "en"},
        {"../../etc", "en"},  // never a path
    };
    for (const auto& [lang, expected] : cases) {
        zkxtest::ScopedEnv env("LANG", lang);
        EXPECT_EQ(ui::Localization::languageFromEnvironment(), expected) << lang;
    }
}

// A refused name yields no path at all, so a caller has to test the result before using it. The
// long run of letters fails for its length alone, since short lower-case names pass.
TEST(Bundle, NamesAreCheckedBeforeAnyPathIsFormed) {
    for (const char* name : {"../x", "", "a/b", "Upper", "x.y", "with space",
                             "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"}) {
        EXPECT_FALSE(ui::Bundle::isResourceName(name)) << name;
        EXPECT_FALSE(ui::Bundle::path(name, "json")) << name;
    }
    EXPECT_TRUE(ui::Bundle::path("config", "json"));
    EXPECT_TRUE(ui::Bundle::path("en", "json", "l10n"));
    // The folder and the extension are checked as well as the name: ".." and "j/n" are both
    // refused.
    EXPECT_FALSE(ui::Bundle::path("en", "json", ".."));
    EXPECT_FALSE(ui::Bundle::path("config", "j/n"));
    // Tied to the version in the bundle's info values; when that changes, this line has to change
    // with it.
    EXPECT_EQ(ui::Bundle::infoValue("CFBundleShortVersionString"), "0.1.0");
    EXPECT_FALSE(ui::Bundle::infoValue("NSSomethingElse"));
}

TEST(ImageHeader, KnowsRasterTypesByTheirFirstBytes) {
    using Type = ui::ImageHeader::Type;
    // The explicit length keeps the zero bytes inside the literal, which would otherwise end the
    // string at the first of them. The same holds for the other samples below.
    const std::string png = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x01\x2c\0\0\0\x64", 24);
    const std::string gif = std::string("GIF89a\x40\x01\xf0\0", 10);
    // A JPEG with an application segment before its frame header.
    const std::string jpeg = std::string("\xff\xd8\xff\xe0\0\x04xx\xff\xc0\0\x11\x08\x01\xe0\x02\x80", 17);
    // Makes 16 + 14 = 30 bytes, so that the two size bytes set next, at 24 and 27, lie inside the
    // string.
    std::string webp = std::string("RIFF\0\0\0\0WEBPVP8X", 16) + std::string(14, '\0');
    webp[24] = '\x3f';  // 64 x 2 after the "minus one"
    webp[27] = '\x01';
    struct Case {
        std::string bytes;
        std::optional<Type> type;
        ui::Size size;
    };
    // The size of the PNG sample starts at byte 16 with four bytes of width. Cutting the data at
    // 20 therefore keeps the width and loses the height, and zeroing those four bytes gives a
    // width of 0, which is refused as well.
    const Case cases[] = {
        {png, Type::Png, {300, 100}},
        {gif, Type::Gif, {320, 240}},
        {jpeg, Type::Jpeg, {640, 480}},
        {webp, Type::WebP, {64, 2}},
        {"<!DOCTYPE html><html><body>Not found</body></html>", std::nullopt, {}},
        {png.substr(0, 20), std::nullopt, {}},                                      // ends before the size
        {std::string(png).replace(16, 4, std::string(4, '\0')), std::nullopt, {}},  // zero width
        {"\xff\xd8\xff", std::nullopt, {}},
        {"", std::nullopt, {}},
    };
    for (const auto& c : cases) {
        auto header = ui::ImageHeader::raster(c.bytes);
        // Stops the test on a mismatch, so the lines below do not read an empty optional. The
        // message gives the length because the bytes themselves do not print well.
        ASSERT_EQ(header.has_value(), c.type.has_value()) << c.bytes.size();
        if (!header) continue;
        EXPECT_EQ(header->type, *c.type);
        EXPECT_EQ(header->pixels, c.size);
    }
    // stroke-width="2" must not be taken for width. A px suffix and single quotes are accepted,
    // and the tag is enough without the rest of the file.
    EXPECT_EQ(ui::ImageHeader::svg(R"(<svg xmlns="x" stroke-width="2" width="44px" height='30'>)")->pixels,
              (ui::Size{44, 30}));
    // Without width and height the last two numbers of the viewBox give the size, fractions
    // included.
    EXPECT_EQ(ui::ImageHeader::svg(R"(<?xml?><svg viewBox="0 0 24 12.5"><g/></svg>)")->pixels,
              (ui::Size{24, 12.5}));
    EXPECT_FALSE(ui::ImageHeader::svg("<svg width=\"0\" height=\"3\">"));
    EXPECT_FALSE(ui::ImageHeader::svg("<html>"));
}

// An image keeps the name it was asked for, while file() tells which file stands behind it. The
// sizes are those of the bundled images, so replacing one of these files can change the expected
// values.
TEST(ImageCatalog, NamedImagesComeWithTheirSizeAndBadNamesShowNothing) {
    auto play = ui::ImageCatalog::named("global_player_play");
    EXPECT_EQ(play.source(), ui::Image::Source::Named);
    EXPECT_EQ(play.name(), "global_player_play");
    EXPECT_EQ(play.size(), (ui::Size{44, 44}));
    EXPECT_EQ(ui::ImageCatalog::named("artwork_placeholder").size(), (ui::Size{64, 64}));  // a PNG
    EXPECT_EQ(ui::ImageCatalog::file("search")->filename(), "search.svg");
    // Camel-case names stand for their files' lower-case names with underscores.
    const auto home = ui::ImageCatalog::named("mainMenuHome");
    EXPECT_EQ(home.name(), "mainMenuHome");
    EXPECT_EQ(home.size(), (ui::Size{24, 24}));
    EXPECT_EQ(ui::ImageCatalog::file("mainMenuHome")->filename(), "main_menu_home.svg");
    EXPECT_EQ(ui::ImageCatalog::file("SearchButton")->filename(), "search_button.svg");

    zkxtest::ScopedConsoleCapture console;
    // Four bad names asked for twice make eight lookups but four log lines, so what was logged has
    // to be remembered from one call to the next.
    for (int i = 0; i < 2; ++i) {
        EXPECT_FALSE(ui::ImageCatalog::named("../x"));
        EXPECT_FALSE(ui::ImageCatalog::named("no_such_image"));
        EXPECT_FALSE(ui::ImageCatalog::file("../config"));
        EXPECT_FALSE(ui::ImageCatalog::named("../Main"));
    }
    // Each bad name is logged once.
    const auto lines = console.lines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find("\"../x\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"no_such_image\""), std::string::npos);
}

// Needs the font packages installed on the machine that runs it; the failure message names them. A
// family is found by a file whose name without its extension equals the family name.
TEST(FontRegistry, TheScreensFontsComeFromTheDebianPackages) {
    for (const char* family :
         {"Quicksand-Bold", "Quicksand-Regular", "Quicksand-Light", "OpenSans-Regular"}) {
        auto file = ui::FontRegistry::file(family);
        ASSERT_TRUE(file) << family << " (fonts-quicksand, fonts-open-sans)";
        EXPECT_EQ(file->stem(), family);
    }
    EXPECT_FALSE(ui::FontRegistry::file("../Quicksand-Bold"));
    // "System" has no font file of its own, so a caller must handle an empty result for it.
    EXPECT_FALSE(ui::FontRegistry::file("System"));
}

TEST(Appearance, DefaultsArePerClassAndProperty) {
    // The defaults are shared by the whole process. Resetting first removes what an earlier test
    // set, and the reset at the end keeps these values from reaching later tests.
    ui::Appearance::resetForTesting();
    EXPECT_FALSE(ui::Appearance::color("Slider.minimumTrackTintColor"));
    ui::Appearance::setColor("Slider.minimumTrackTintColor", ui::Color::rgb255(173, 49, 49));
    ui::Appearance::setFont("Balloon.font", {"Quicksand-Regular", 14});
    EXPECT_EQ(ui::Appearance::color("Slider.minimumTrackTintColor"), ui::Color::rgb255(173, 49, 49));
    EXPECT_EQ(ui::Appearance::font("Balloon.font"), (ui::Font{"Quicksand-Regular", 14}));
    // Setting one key leaves the others unset: an unknown key gives an empty result, not a colour.
    EXPECT_FALSE(ui::Appearance::color("TableViewCell.backgroundColor"));
    ui::Appearance::resetForTesting();
    EXPECT_FALSE(ui::Appearance::font("Balloon.font"));
}

}  // namespace
