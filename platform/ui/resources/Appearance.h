#pragma once
// Appearance defaults per class, which the application sets once at launch and views read when they
// are made: a colour or a font under "<Class>.<property>" ("Slider.minimumTrackTintColor",
// "TableViewCell.backgroundColor", "Balloon.font"). A view made before a default is set keeps what it
// had, as on the platform.
//
// Main thread only, like the views that read it. Nothing throws but std::bad_alloc.

#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/views/Color.h"
#include "platform/ui/views/Font.h"

namespace ui {

class Appearance {
public:
    static void setColor(std::string key, Color color);
    static std::optional<Color> color(std::string_view key);
    static void setFont(std::string key, Font font);
    static std::optional<Font> font(std::string_view key);

    // Forgets every default (each test starts from none).
    static void resetForTesting();
};

}  // namespace ui
