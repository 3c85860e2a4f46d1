#pragma once
// The application's own images by name: "images/<name>.svg" or "images/<name>.png" of the resource
// folder (Bundle), the SVG first, with the size its file states. A name in camel case stands for its
// file's lower-case name with underscores ("mainMenuHome" is "main_menu_home", "SearchButton"
// "search_button"). The file's name is checked (Bundle's rule: a-z, 0-9, '_', '-', at most 64) before
// any path is formed. An unknown or malformed name is logged
// once and gives no image, so the view shows nothing.
//
// Lookups are remembered per resource folder. Any thread; nothing throws but std::bad_alloc.

#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/ui/resources/Image.h"

namespace ui {

class ImageCatalog {
public:
    // The named image with its size in points, or no image.
    static Image named(std::string_view name);
    // The file behind a name (for the renderer's image table); none when there is none.
    static std::optional<std::filesystem::path> file(std::string_view name);
};

}  // namespace ui
