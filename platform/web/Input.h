#pragma once
// The page's input events (POST /<token>/input: one event or an array of them):
//
//   {"k":"touch","ph":"down|move|up|cancel","x":..,"y":..}     screen points
//   {"k":"text","id":..,"s":"..."}                             a text field's whole value
//   {"k":"key","id":..,"key":"return|search"}
//   {"k":"focus","id":..,"on":true|false}
//   {"k":"viewport","w":..,"h":..}                             CSS pixels of the browser window
//
// parseInput() runs on a server thread and only checks the shape (known kind and phase, finite
// numbers, text capped at 4,096 characters); apply() runs on the main thread and drops events for
// views that are gone or of another kind. A "seq" member (the snapshot the event was made against)
// is allowed and not needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {
class TouchRouter;
}

namespace web {

struct InputEvent {
    enum class Kind { Touch, Text, Key, Focus, Viewport };
    enum class Phase { Down, Move, Up, Cancel };

    Kind kind = Kind::Touch;
    Phase phase = Phase::Down;
    double x = 0;
    double y = 0;
    std::uint64_t id = 0;
    std::string text;
    bool on = false;
};

inline constexpr std::size_t kMaximumInputText = 4096;

// The events of a body, or none with `why` set when it is not JSON of the shapes above.
std::optional<std::vector<InputEvent>> parseInput(std::string_view body, std::string* why);

// Main thread: touches go to `router`, text, keys and focus to the view with the event's id.
// Viewport events are the renderer's own (the device profile) and are not handled here.
void apply(const InputEvent& event, ui::TouchRouter& router);

}  // namespace web
