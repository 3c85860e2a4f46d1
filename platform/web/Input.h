#pragma once
// The page's input events (POST /<token>/input: one event or an array of them):
//
//   {"k":"touch","ph":"down|move|up|cancel","x":..,"y":..}     screen points
//   {"k":"text","id":..,"s":"..."}                             a text field's whole value
//   {"k":"key","id":..,"key":"return|search"}
//   {"k":"focus","id":..,"on":true|false}
//   {"k":"value","id":..,"v":0.42,"ph":"begin|change|end"}     a slider dragged
//   {"k":"value","id":..,"v":"07:30"}                          a time picked
//   {"k":"viewport","w":..,"h":..}                             CSS pixels of the browser window
//   {"k":"keyboard","h":..}                                    screen points an on-screen keyboard
//                                                              covers (0: none, as on a desktop)
//   {"k":"scroll","id":..,"x":..,"y":..,"drag":"begin|end|none"}
//                                                              a scroll view's new offset (points);
//                                                              "end" once the scroll settled
//
// and those of the page's toolbar, for the application as a whole:
//
//   {"k":"app","ev":"background|foreground|terminate"}         lifecycle
//   {"k":"open","url":".."}                                    a link handed to the application
//   {"k":"shortcut","type":".."}                               a home-screen shortcut, by its type
//   {"k":"remote","cmd":"toggle|next"}                         the headphone and lock-screen buttons
//
// parseInput() runs on a server thread and only checks the shape (known kind and phase, finite
// numbers, text capped at 4,096 characters, links and shortcut types refused beyond that); apply()
// runs on the main thread and drops events for views that are gone or of another kind (text, keys
// and focus go to text fields, values to sliders and date pickers, a time that is not "HH:MM" to
// nothing), links whose
// scheme the URL opener does not allow, and shortcut types that are not among the application's
// shortcut items. A "seq" member (the snapshot the event was made against) is allowed and not needed.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls/Slider.h"

namespace ui {
class TouchRouter;
}

namespace web {

struct InputEvent {
    enum class Kind {
        Touch,
        Text,
        Key,
        Focus,
        Value,
        Viewport,
        Keyboard,
        App,
        Open,
        Shortcut,
        Remote,
        Scroll
    };
    enum class Phase { Down, Move, Up, Cancel };
    enum class Lifecycle { Background, Foreground, Terminate };
    enum class Remote { TogglePlayPause, NextTrack };
    enum class Drag { None, Begin, End };

    Kind kind = Kind::Touch;
    Phase phase = Phase::Down;
    double x = 0;
    double y = 0;
    std::uint64_t id = 0;
    // The text's value, the key's name, the time, the link or the shortcut's type.
    std::string text;
    // A slider's drag step (its value is `x`); a picked time is the `text`.
    ui::Slider::Slide step = ui::Slider::Slide::Change;
    bool on = false;
    Lifecycle lifecycle = Lifecycle::Background;
    Remote remote = Remote::TogglePlayPause;
    Drag drag = Drag::None;
};

inline constexpr std::size_t kMaximumInputText = 4096;

// The events of a body, or none with `why` set when it is not JSON of the shapes above.
std::optional<std::vector<InputEvent>> parseInput(std::string_view body, std::string* why);

// Main thread: touches go to `router`, text, keys, focus, values and scrolls to the view with the event's id,
// the toolbar's events to the running application (none running: dropped). Viewport and keyboard events
// are the renderer's own (the device profile) and are not handled here.
void apply(const InputEvent& event, ui::TouchRouter& router);

}  // namespace web
