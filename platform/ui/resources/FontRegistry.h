#pragma once
// The fonts the screens name, each a file of a Debian font package: Quicksand-Bold, -Regular, -Light
// and -Medium (fonts-quicksand) and OpenSans-Regular, -Bold, -Light and -Semibold (fonts-open-sans).
// The renderer serves them by these names; measuring text does not need them (TextMetrics).
//
// A fixed table: any thread; nothing throws but std::bad_alloc.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class FontRegistry {
public:
    // Every registered family name, in a fixed order.
    static std::vector<std::string> families();
    // The font file of `family` when it is registered and installed; none otherwise.
    static std::optional<std::filesystem::path> file(std::string_view family);
};

}  // namespace ui
