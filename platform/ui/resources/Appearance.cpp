/*
 * Keeps one process-wide pair of maps, colours and fonts, behind static functions. Each of these
 * asserts the main thread first, since the maps have no lock.
 */
#include "platform/ui/resources/Appearance.h"

#include <map>

#include "platform/ui/views/MainThread.h"

namespace ui {
namespace {

struct Defaults {
    // The transparent std::less<> lets find() search with a string_view without building a
    // std::string.
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, Font, std::less<>> fonts;
};

Defaults& defaults() {
    // Never deleted, so the maps stay usable while other static objects are destroyed at exit.
    static auto* shared = new Defaults;
    return *shared;
}

template <class Map>
std::optional<typename Map::mapped_type> find(const Map& map, std::string_view key) {
    auto found = map.find(key);
    if (found == map.end()) return std::nullopt;
    // Returns a copy, so a later set or reset leaves the caller's value alone.
    return found->second;
}

}  // namespace

void Appearance::setColor(std::string key, Color color) {
    assertMainThread();
    defaults().colors[std::move(key)] = color;
}

std::optional<Color> Appearance::color(std::string_view key) {
    assertMainThread();
    return find(defaults().colors, key);
}

void Appearance::setFont(std::string key, Font font) {
    assertMainThread();
    defaults().fonts[std::move(key)] = std::move(font);
}

std::optional<Font> Appearance::font(std::string_view key) {
    assertMainThread();
    return find(defaults().fonts, key);
}

void Appearance::resetForTesting() {
    assertMainThread();
    defaults() = {};
}

}  // namespace ui
