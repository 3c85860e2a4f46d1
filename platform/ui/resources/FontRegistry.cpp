/*
 * Looks fonts up in one compile-time table of family names and absolute paths. families() copies
 * the names out in table order, while file() scans for an exact, case-sensitive match and then
 * asks the file system whether that font is there. Nothing is remembered between calls, so a font
 * installed while the program runs is found at the next call.
 */
#include "platform/ui/resources/FontRegistry.h"

#include <system_error>

namespace ui {
namespace {

struct RegisteredFont {
    std::string_view family;
    std::string_view file;
};

constexpr RegisteredFont kFonts[] = {
    {"Quicksand-Bold", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"},
    {"Quicksand-Regular", "/usr/share/fonts/truetype/quicksand/Quicksand-Regular.ttf"},
    {"Quicksand-Light", "/usr/share/fonts/truetype/quicksand/Quicksand-Light.ttf"},
    {"Quicksand-Medium", "/usr/share/fonts/truetype/quicksand/Quicksand-Medium.ttf"},
    {"OpenSans-Regular", "/usr/share/fonts/truetype/open-sans/OpenSans-Regular.ttf"},
    {"OpenSans-Bold", "/usr/share/fonts/truetype/open-sans/OpenSans-Bold.ttf"},
    {"OpenSans-Light", "/usr/share/fonts/truetype/open-sans/OpenSans-Light.ttf"},
    {"OpenSans-Semibold", "/usr/share/fonts/truetype/open-sans/OpenSans-Semibold.ttf"},
};

}  // namespace

std::vector<std::string> FontRegistry::families() {
    std::vector<std::string> names;
    for (const auto& font : kFonts) names.emplace_back(font.family);
    return names;
}

std::optional<std::filesystem::path> FontRegistry::file(std::string_view family) {
    for (const auto& font : kFonts) {
        if (font.family != family) continue;
        std::error_code ec;
        // With the error_code overload a missing or unreachable path reads as false instead of
        // throwing.
        if (!std::filesystem::is_regular_file(font.file, ec)) return std::nullopt;
        return std::filesystem::path(font.file);
    }
    return std::nullopt;
}

}  // namespace ui
