/*
 * Turns a request body into InputEvents and applies them to the user interface, in two separate
 * steps. parseInput() hands each JSON object to parseEvent(), whose helpers check one member at a
 * time and throw on the first that does not fit. apply() then sorts events by kind: touches go to
 * the router, the toolbar's events to the shared application, the others to a visible view looked
 * up by id. The steps share no state but the InputEvent, so a view can be gone by the time its
 * event is applied.
 */
#include "platform/web/Input.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/Log.h"
#include "platform/services/UrlOpener.h"
#include "platform/text/BoundedJson.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/input/TouchRouter.h"
#include "platform/ui/lists/ScrollView.h"
#include "platform/ui/views/Window.h"

namespace web {

namespace {

using nlohmann::json;

// Thrown by the parsing helpers and caught in parseInput(), which hands `why` to its caller; it
// does not derive from std::exception, so a handler for that type would miss it.
struct BadInput {
    std::string why;
};

// The reference points into `event` and lives no longer than it does. parseEvent() has checked
// that the event is an object before the first lookup.
const json& member(const json& event, const char* key) {
    auto found = event.find(key);
    if (found == event.end()) throw BadInput{std::string("\"") + key + "\" is missing"};
    return *found;
}

// Integers pass as well as fractions, both read as a double; a number in quotes is refused.
double finiteNumber(const json& event, const char* key) {
    const json& value = member(event, key);
    if (!value.is_number() || !std::isfinite(value.get<double>()))
        throw BadInput{std::string("\"") + key + "\" is not a finite number"};
    return value.get<double>();
}

std::string text(const json& event, const char* key) {
    const json& value = member(event, key);
    if (!value.is_string()) throw BadInput{std::string("\"") + key + "\" is not a string"};
    return value.get<std::string>();
}

// The JSON library marks only integers without a minus sign as unsigned, so 7 passes while -7 and
// 7.0 are refused.
std::uint64_t viewId(const json& event) {
    const json& value = member(event, "id");
    if (!value.is_number_unsigned()) throw BadInput{"\"id\" is not a view id"};
    return value.get<std::uint64_t>();
}

// At most `limit` characters, cut between two characters.
std::string capped(std::string value, std::size_t limit) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted; only a
        // character's first byte is.
        if ((value[i] & 0xC0) == 0x80) continue;
        // The cut falls on the first byte of the character after the limit: with a limit of 2,
        // "aéb" (4 bytes) counts a at 0 and é at 1, skips 2, and is cut at 3 to "aé".
        if (characters++ == limit) {
            value.resize(i);
            break;
        }
    }
    return value;
}

// A link or a name is refused rather than cut: a shortened one would be another.
std::string whole(const json& event, const char* key) {
    std::string value = text(event, key);
    // capped() returns a shorter text only when the limit is exceeded, so comparing byte sizes is
    // enough to tell; exactly 4096 characters still pass.
    if (capped(value, kMaximumInputText).size() != value.size())
        throw BadInput{std::string("\"") + key + "\" is longer than 4096 characters"};
    return value;
}

InputEvent::Phase touchPhase(const std::string& name) {
    if (name == "down") return InputEvent::Phase::Down;
    if (name == "move") return InputEvent::Phase::Move;
    if (name == "up") return InputEvent::Phase::Up;
    if (name == "cancel") return InputEvent::Phase::Cancel;
    throw BadInput{"unknown touch phase '" + name + "'"};
}

ui::Slider::Slide valueStep(const std::string& name) {
    if (name == "begin") return ui::Slider::Slide::Begin;
    if (name == "change") return ui::Slider::Slide::Change;
    if (name == "end") return ui::Slider::Slide::End;
    throw BadInput{"unknown value phase '" + name + "'"};
}

InputEvent::Lifecycle lifecycleStep(const std::string& name) {
    if (name == "background") return InputEvent::Lifecycle::Background;
    if (name == "foreground") return InputEvent::Lifecycle::Foreground;
    if (name == "terminate") return InputEvent::Lifecycle::Terminate;
    throw BadInput{"unknown application event '" + name + "'"};
}

InputEvent::Remote remoteCommand(const std::string& name) {
    if (name == "toggle") return InputEvent::Remote::TogglePlayPause;
    if (name == "next") return InputEvent::Remote::NextTrack;
    throw BadInput{"unknown remote command '" + name + "'"};
}

InputEvent::Drag dragPhase(const std::string& name) {
    if (name == "none") return InputEvent::Drag::None;
    if (name == "begin") return InputEvent::Drag::Begin;
    if (name == "end") return InputEvent::Drag::End;
    throw BadInput{"unknown drag phase '" + name + "'"};
}

// Fills only the fields its kind uses; the others keep the defaults of InputEvent. Members it does
// not look up are ignored.
InputEvent parseEvent(const json& event) {
    if (!event.is_object()) throw BadInput{"an event is not an object"};
    const std::string kind = text(event, "k");
    InputEvent input;
    if (kind == "touch") {
        input.kind = InputEvent::Kind::Touch;
        input.phase = touchPhase(text(event, "ph"));
        // A cancelled touch needs no position: apply() calls touchCancel() without one, so x and y
        // stay 0.
        if (input.phase != InputEvent::Phase::Cancel) {
            input.x = finiteNumber(event, "x");
            input.y = finiteNumber(event, "y");
        }
    } else if (kind == "text") {
        input.kind = InputEvent::Kind::Text;
        input.id = viewId(event);
        // Typed text is cut at the limit instead of refused, unlike links and shortcut types.
        input.text = capped(text(event, "s"), kMaximumInputText);
    } else if (kind == "key") {
        input.kind = InputEvent::Kind::Key;
        input.id = viewId(event);
        input.text = text(event, "key");
        // The name is checked here and not looked at again: apply() presses return for both.
        if (input.text != "return" && input.text != "search")
            throw BadInput{"unknown key '" + input.text + "'"};
    } else if (kind == "focus") {
        input.kind = InputEvent::Kind::Focus;
        input.id = viewId(event);
        const json& on = member(event, "on");
        if (!on.is_boolean()) throw BadInput{"\"on\" is not a boolean"};
        input.on = on.get<bool>();
    } else if (kind == "value") {
        input.kind = InputEvent::Kind::Value;
        input.id = viewId(event);
        // The JSON type of "v" decides what the event means: a string is a picked time, a number a
        // slider's value.
        if (member(event, "v").is_string()) {
            input.text = whole(event, "v");
            // applyValue() tells a time from a slider's value by whether the text is empty, so an
            // empty time would pass for a slider's value of 0.
            if (input.text.empty()) throw BadInput{"\"v\" is empty"};
        } else {
            input.x = finiteNumber(event, "v");
            // Without a phase the step stays Change, the default.
            if (event.contains("ph")) input.step = valueStep(text(event, "ph"));
        }
    } else if (kind == "viewport") {
        input.kind = InputEvent::Kind::Viewport;
        input.x = finiteNumber(event, "w");
        input.y = finiteNumber(event, "h");
        // Both limits are inclusive: 1 and 10000 pass, 0.5 and 10001 do not. The renderer makes
        // this the screen's size and the frame of its windows.
        if (input.x < 1 || input.y < 1 || input.x > 10000 || input.y > 10000)
            throw BadInput{"the viewport size is out of range"};
    } else if (kind == "keyboard") {
        input.kind = InputEvent::Kind::Keyboard;
        input.y = finiteNumber(event, "h");
        // Zero is allowed here, unlike for the viewport: it tells that no keyboard covers the
        // screen.
        if (input.y < 0 || input.y > 10000) throw BadInput{"the keyboard's height is out of range"};
    } else if (kind == "scroll") {
        input.kind = InputEvent::Kind::Scroll;
        input.id = viewId(event);
        input.x = finiteNumber(event, "x");
        input.y = finiteNumber(event, "y");
        input.drag = dragPhase(text(event, "drag"));
    } else if (kind == "app") {
        input.kind = InputEvent::Kind::App;
        input.lifecycle = lifecycleStep(text(event, "ev"));
    } else if (kind == "open") {
        input.kind = InputEvent::Kind::Open;
        input.text = whole(event, "url");
    } else if (kind == "shortcut") {
        input.kind = InputEvent::Kind::Shortcut;
        input.text = whole(event, "type");
    } else if (kind == "remote") {
        input.kind = InputEvent::Kind::Remote;
        input.remote = remoteCommand(text(event, "cmd"));
    } else {
        throw BadInput{"unknown kind '" + kind + "'"};
    }
    return input;
}

// Searches depth first, a view before its subviews, and returns the first match or null. `root`
// must not be null.
std::shared_ptr<ui::View> findView(const std::shared_ptr<ui::View>& root, std::uint64_t id) {
    if (root->id() == id) return root;
    for (const auto& subview : root->subviews()) {
        if (auto found = findView(subview, id)) return found;
    }
    return nullptr;
}

// Only windows that are visible now are searched, so an event for a view in a hidden window finds
// nothing and is dropped by the callers.
std::shared_ptr<ui::View> visibleView(std::uint64_t id) {
    for (const auto& window : ui::Window::visibleWindows()) {
        if (auto view = findView(window, id)) return view;
    }
    return nullptr;
}

// The toolbar's events, through the entry points every other source of them uses.
void applyToApplication(const InputEvent& event) {
    auto application = ui::Application::shared();
    if (!application) return;
    switch (event.kind) {
        case InputEvent::Kind::App:
            switch (event.lifecycle) {
                case InputEvent::Lifecycle::Background:
                    application->enterBackground();
                    break;
                case InputEvent::Lifecycle::Foreground:
                    application->enterForeground();
                    break;
                case InputEvent::Lifecycle::Terminate:
                    application->terminate();
                    break;
            }
            break;
        case InputEvent::Kind::Open:
            // The scheme is checked before the application sees the link. The log names only the
            // scheme, not the link itself, which may hold private data.
            if (!platform::UrlOpener::shared()->canOpen(event.text)) {
                platform::log("web renderer: dropped a link with scheme %s",
                              platform::UrlOpener::schemeOf(event.text).value_or("(none)").c_str());
                return;
            }
            application->deliverOpenURL(event.text);
            break;
        case InputEvent::Kind::Shortcut: {
            // The page sends only a type; what is delivered is the application's own item of that
            // type, and nothing when it has none.
            if (auto item = application->shortcutItem(event.text)) application->deliverShortcut(*item);
            break;
        }
        case InputEvent::Kind::Remote:
            application->deliverRemoteControl({.type = ui::RemoteControlEvent::RemoteControl,
                                               .subtype = event.remote == InputEvent::Remote::NextTrack
                                                              ? ui::RemoteControlEvent::NextTrack
                                                              : ui::RemoteControlEvent::TogglePlayPause});
            break;
        default:
            break;
    }
}

void applyScroll(const InputEvent& event) {
    // The cast of a null pointer is null too, so a missing view and a view of another kind end at
    // the same check.
    auto scrollView = std::dynamic_pointer_cast<ui::ScrollView>(visibleView(event.id));
    if (!scrollView) return;
    // An event with drag "none" is a step between begin and end, passed on as Move.
    const auto phase = event.drag == InputEvent::Drag::Begin ? ui::ScrollPhase::Begin
                       : event.drag == InputEvent::Drag::End ? ui::ScrollPhase::End
                                                             : ui::ScrollPhase::Move;
    scrollView->scrollFromUser({event.x, event.y}, phase);
}

// A slider's drag step or a picked time.
void applyValue(const InputEvent& event, const std::shared_ptr<ui::View>& view) {
    // Both the control and the form of the value must match: a time sent to a slider, or a number
    // sent to a date picker, falls through both branches and is dropped.
    if (auto slider = std::dynamic_pointer_cast<ui::Slider>(view); slider && event.text.empty()) {
        // A control may have been disabled after the page drew it, so this is checked when the
        // event is applied.
        if (!slider->isEnabled()) return;
        slider->slideFromUser(event.step, static_cast<float>(event.x));
    } else if (auto picker = std::dynamic_pointer_cast<ui::DatePicker>(view); picker && !event.text.empty()) {
        if (!picker->isEnabled()) return;
        // The text comes from the page as it was sent, so the log gives its length in bytes and
        // not its content.
        if (!picker->setTimeFromUser(event.text))
            platform::log("web renderer: dropped a time that is not HH:MM (%zu characters)",
                          event.text.size());
    }
}

}  // namespace

std::optional<std::vector<InputEvent>> parseInput(std::string_view body, std::string* why) {
    auto document = platform::parseBoundedJson(body, why);
    if (!document) return std::nullopt;
    try {
        std::vector<InputEvent> events;
        // An empty array gives an empty list, which is a success and not the same as nullopt.
        if (document->is_array()) {
            for (const auto& event : *document) events.push_back(parseEvent(event));
        } else {
            events.push_back(parseEvent(*document));
        }
        return events;
    } catch (const BadInput& bad) {
        if (why) *why = bad.why;
        return std::nullopt;
    }
}

// Handles one event; the caller keeps a batch's order by calling it for each in turn. Touches
// return early, since they are aimed by position and need no view id.
void apply(const InputEvent& event, ui::TouchRouter& router) {
    if (event.kind == InputEvent::Kind::Touch) {
        const ui::Point point{event.x, event.y};
        switch (event.phase) {
            case InputEvent::Phase::Down:
                router.touchDown(point);
                break;
            case InputEvent::Phase::Move:
                router.touchMove(point);
                break;
            case InputEvent::Phase::Up:
                router.touchUp(point);
                break;
            case InputEvent::Phase::Cancel:
                router.touchCancel();
                break;
        }
        return;
    }
    switch (event.kind) {
        // These two return before the lookup below, as they carry no view id.
        case InputEvent::Kind::Viewport:
            return;
        case InputEvent::Kind::Keyboard:
            return;
        case InputEvent::Kind::App:
        case InputEvent::Kind::Open:
        case InputEvent::Kind::Shortcut:
        case InputEvent::Kind::Remote:
            return applyToApplication(event);
        case InputEvent::Kind::Scroll:
            return applyScroll(event);
        // Text, Key, Focus and Value go on to the lookup by id.
        default:
            break;
    }
    auto view = visibleView(event.id);
    // Values must leave before the cast below, which would drop them: their views are sliders and
    // date pickers, not text fields.
    if (event.kind == InputEvent::Kind::Value) return applyValue(event, view);
    auto field = std::dynamic_pointer_cast<ui::TextField>(view);
    if (!field) return;
    switch (event.kind) {
        case InputEvent::Kind::Text:
            field->replaceTextFromUser(event.text);
            break;
        case InputEvent::Kind::Key:
            field->pressReturn();
            break;
        case InputEvent::Kind::Focus:
            if (event.on) {
                field->becomeFirstResponder();
            } else {
                field->resignFirstResponder();
            }
            break;
        default:
            break;
    }
}

}  // namespace web
