/*
 * Runs a script of commands separated by semicolons against a Runtime: run cuts out each command,
 * splits it into words and hands both to runCommand, which checks the arguments, drives the
 * runtime and writes answers to the stream. The values that print, await and watch name are read
 * through property. Watched values are sampled after each command and whenever the run loop
 * observer calls, and collect in watches_ until changes prints them. A failing command ends the
 * run with a ScriptError that quotes it, while exit ends it without an error.
 */
#include "platform/ui/runtime/Script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/network/ChosenNetworkState.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/PageControl.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"

namespace ui {

namespace {

// Coordinates and sizes beyond this are refused: no screen is that large.
constexpr double kLargest = 100000;
// In seconds; the upper bound for advance, await and wait alike.
constexpr double kLongestAdvance = 86400;

// Runs of blanks give no empty words, so an all-blank command yields an empty list. The casts to
// unsigned char are needed because std::isspace is undefined for negative values, which the bytes
// of non-ASCII text may be.
std::vector<std::string> splitWords(std::string_view command) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
        const std::size_t start = i;
        while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i]))) ++i;
        if (i > start) words.emplace_back(command.substr(start, i - start));
    }
    return words;
}

// Both bounds are allowed values. The number must fill the whole text, so "12px" is refused, and
// so is a leading blank or plus sign, which from_chars does not take. NaN would pass both range
// comparisons, hence the isfinite test.
double parseNumber(std::string_view text, double low, double high) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high) {
        throw ScriptError("'" + std::string(text) + "' is not a number between " + Script::formatNumber(low) +
                          " and " + Script::formatNumber(high));
    }
    return value;
}

// "X,Y" or "WxH".
std::pair<double, double> parsePair(std::string_view text, char separator, double low) {
    // Splits at the first separator only; in "1,2,3" the second part is "2,3", which parseNumber
    // then refuses.
    const auto at = text.find(separator);
    if (at == std::string_view::npos) {
        throw ScriptError("'" + std::string(text) + "' is not two numbers joined by '" + separator + "'");
    }
    return {parseNumber(text.substr(0, at), low, kLargest), parseNumber(text.substr(at + 1), low, kLargest)};
}

Point parsePoint(std::string_view text) {
    // Negative coordinates are accepted, since a point may lie left of or above the view it is
    // relative to.
    auto [x, y] = parsePair(text, ',', -kLargest);
    return {x, y};
}

// The words come in a fixed order, so a disabled and selected control reads "disabled,selected"
// however it got there, and scripts can compare the text.
std::string stateName(const Control& control) {
    std::string name;
    auto add = [&](bool on, const char* word) {
        if (!on) return;
        if (!name.empty()) name += ',';
        name += word;
    };
    add(control.isHighlighted(), "highlighted");
    add(!control.isEnabled(), "disabled");
    add(control.isSelected(), "selected");
    return name.empty() ? "normal" : name;
}

std::string imageName(const Image& image) {
    switch (image.source()) {
        case Image::Source::None:
            return "none";
        case Image::Source::Snapshot:
            return "snapshot";
        default:
            return image.name();
    }
}

void expectWords(const std::vector<std::string>& words, std::size_t low, std::size_t high) {
    if (words.size() < low || words.size() > high) throw ScriptError("wrong number of arguments");
}

}  // namespace

// The lower bound of 0 refuses negative sizes but admits an empty one: "0x0" is valid.
Size Script::parseSize(std::string_view text) {
    auto [width, height] = parsePair(text, 'x', 0);
    return {width, height};
}

// Gives at most six decimals and no trailing zeros, so that scripts can compare numbers as text:
// 0.5 prints as "0.500000" and ends as "0.5".
std::string Script::formatNumber(double number) {
    if (!std::isfinite(number)) return std::isnan(number) ? "nan" : (number > 0 ? "inf" : "-inf");
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", number);
    std::string result = text;
    while (result.back() == '0') result.pop_back();
    // The point stops the stripping of zeros, so 100 goes from "100.000000" to "100." and then to
    // "100", keeping its own zeros.
    if (result.back() == '.') result.pop_back();
    // A tiny negative number such as -0.0000001 rounds to "-0.000000" and would otherwise differ
    // from "0".
    if (result == "-0") result = "0";
    return result;
}

Script::Script(Runtime& runtime) : runtime_(runtime) {}

Script::~Script() = default;

// Watching a name again discards what it had collected. The present value is sampled at once, so
// the list starts with the value before any change. One observer serves all the watches and is
// installed with the first name.
void Script::watch(const std::string& name) {
    watches_[name].clear();
    sampleWatches();
    if (watches_.size() == 1) watchObservation_ = platform::RunLoop::observeWork([this] { sampleWatches(); });
}

// Records a value only when it differs from the last one recorded: a, a, b, a becomes three
// entries. A value that cannot be read leaves no mark, so a view that goes and returns unchanged
// adds nothing.
void Script::sampleWatches() {
    for (auto& [name, values] : watches_) {
        std::string value;
        try {
            value = property(name);
        } catch (const std::exception&) {
            // Not there now (a view not shown): nothing to record.
            continue;
        }
        if (values.empty() || values.back() != value) values.push_back(std::move(value));
    }
}

// Empty commands, such as those between two semicolons or after the last one, are skipped. Once
// exit has run, the rest of the script is ignored.
void Script::run(std::string_view script, std::ostream& out) {
    std::size_t start = 0;
    while (start <= script.size() && !exited_) {
        // The cut comes before any command is looked at, so a typed text or an awaited value
        // cannot contain a semicolon.
        std::size_t end = script.find(';', start);
        if (end == std::string_view::npos) end = script.size();
        const auto command = script.substr(start, end - start);
        const auto words = splitWords(command);
        if (!words.empty()) {
            try {
                runCommand(command, words, out);
                // Catches changes made directly by the command, even if no run loop work was
                // observed.
                sampleWatches();
            } catch (const std::exception& error) {
                std::string text(command);
                text.erase(0, text.find_first_not_of(" \t\n"));
                // Errors of every kind leave as ScriptError, led by the command as it was written
                // without its leading blanks.
                throw ScriptError(text + ": " + error.what());
            }
        }
        start = end + 1;
    }
}

namespace {

// The command's text after its first `count` words, blanks between the later words kept.
std::string restAfterWords(std::string_view command, std::size_t count) {
    // For "type name  a  b " and a count of 2 this skips "type" and "name" and returns "a  b": the
    // inner blanks stay, the outer ones go. With no further words the result is empty.
    std::size_t i = 0;
    for (std::size_t word = 0; word < count; ++word) {
        while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
        while (i < command.size() && !std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    }
    while (i < command.size() && std::isspace(static_cast<unsigned char>(command[i]))) ++i;
    auto rest = command.substr(i);
    while (!rest.empty() && std::isspace(static_cast<unsigned char>(rest.back()))) rest.remove_suffix(1);
    return std::string(rest);
}

// A terminated application may still be the shared one, so its state is tested as well as its
// presence.
std::shared_ptr<Application> runningApplication() {
    auto application = Application::shared();
    if (!application || application->isTerminated()) throw ScriptError("no application is running");
    return application;
}

// The longest wait a script may ask for, and the wait without a number.
constexpr double kDefaultWait = 10;

}  // namespace

// Expects at least one word, which run ensures. Each branch checks its argument count before it
// acts. Branches that go through an input or time step of Runtime leave the settling to it; those
// that act on the application, the network or an action settle here, so the next command sees the
// result.
void Script::runCommand(std::string_view command, const std::vector<std::string>& words, std::ostream& out) {
    const std::string& verb = words[0];
    if (verb == "tap") {
        expectWords(words, 2, 2);
        runtime_.tap(words[1]);
    } else if (verb == "tapAt") {
        expectWords(words, 2, 2);
        runtime_.tapAt(parsePoint(words[1]));
    } else if (verb == "pan") {
        // The verb, the view and two points make four words.
        if (words.size() < 4) throw ScriptError("a pan needs a view and at least two points");
        std::vector<Point> points;
        for (std::size_t i = 2; i < words.size(); ++i) points.push_back(parsePoint(words[i]));
        runtime_.pan(words[1], points);
    } else if (verb == "scroll") {
        expectWords(words, 3, 3);
        runtime_.scroll(words[1], parsePoint(words[2]));
    } else if (verb == "advance") {
        expectWords(words, 2, 2);
        runtime_.advance(parseNumber(words[1], 0, kLongestAdvance));
    } else if (verb == "resize") {
        expectWords(words, 3, 3);
        runtime_.resize(words[1], parseSize(words[2]));
    } else if (verb == "type") {
        if (words.size() < 3) throw ScriptError("type needs a view and a text");
        // Taken from the raw command rather than from the words, so that blanks inside the text
        // survive. An empty text cannot be written this way, which is what clear is for.
        runtime_.type(words[1], restAfterWords(command, 2));
    } else if (verb == "clear") {
        expectWords(words, 2, 2);
        runtime_.type(words[1], "");
    } else if (verb == "set") {
        if (words.size() < 3) throw ScriptError("set needs a view and a value");
        runtime_.set(words[1], restAfterWords(command, 2));
    } else if (verb == "rotate") {
        expectWords(words, 2, 2);
        if (words[1] != "landscape" && words[1] != "portrait")
            throw ScriptError("'" + words[1] + "' is not landscape or portrait");
        runtime_.rotate(words[1] == "landscape" ? InterfaceOrientation::LandscapeRight
                                                : InterfaceOrientation::Portrait);
    } else if (verb == "network") {
        expectWords(words, 2, 2);
        const auto status = platform::ChosenNetworkState::statusNamed(words[1]);
        if (!status) throw ScriptError("'" + words[1] + "' is not none, wifi or cellular");
        const auto state =
            std::dynamic_pointer_cast<platform::ChosenNetworkState>(platform::NetworkState::current());
        if (!state) throw ScriptError("this run sees the machine's network, which a script cannot change");
        state->choose(*status);
        runtime_.settle();
    } else if (verb == "await") {
        if (words.size() < 3) throw ScriptError("await needs seconds and a value's name");
        const double seconds = parseNumber(words[1], 0, kLongestAdvance);
        // Skips the verb, the seconds and the name. What is left may be empty, and then a value
        // that is not empty meets the wait.
        const std::string wanted = restAfterWords(command, 3);
        std::string seen;
        // A value that cannot be read counts as not there yet, so a script may await a property of
        // a view still to appear. The reason is kept in seen, and the timeout message shows it in
        // place of a value.
        auto met = [&] {
            try {
                seen = property(words[2]);
            } catch (const std::exception& error) {
                seen = std::string("(") + error.what() + ")";
                return false;
            }
            return wanted.empty() ? !seen.empty() : seen == wanted;
        };
        if (!runtime_.waitUntil(met, seconds)) {
            throw ScriptError(words[2] + " was '" + seen + "', not " +
                              (wanted.empty() ? std::string("anything") : "'" + wanted + "'") + ", after " +
                              formatNumber(seconds) + " s (" + runtime_.inProgress() + ")");
        }
    } else if (verb == "watch") {
        expectWords(words, 2, 2);
        watch(words[1]);
    } else if (verb == "changes") {
        expectWords(words, 2, 2);
        const auto watched = watches_.find(words[1]);
        if (watched == watches_.end()) throw ScriptError("'" + words[1] + "' is not watched");
        std::string line;
        // Prints the history oldest first, for example "0 > 0.5 > 1". The list is not cleared, so
        // a later changes shows these values again.
        for (const auto& value : watched->second) line += (line.empty() ? "" : " > ") + value;
        out << line << '\n' << std::flush;
    } else if (verb == "key") {
        expectWords(words, 3, 3);
        if (words[2] != "return")
            throw ScriptError("'" + words[2] + "' is not a key a script presses (return)");
        runtime_.pressReturn(words[1]);
    } else if (verb == "wait") {
        expectWords(words, 2, 3);
        // Without a number the default wait applies.
        runtime_.waitFor(words[1],
                         words.size() == 3 ? parseNumber(words[2], 0, kLongestAdvance) : kDefaultWait);
    } else if (verb == "open") {
        expectWords(words, 2, 2);
        runningApplication()->deliverOpenURL(words[1]);
        runtime_.settle();
    } else if (verb == "shortcut") {
        expectWords(words, 2, 2);
        auto application = runningApplication();
        auto item = application->shortcutItem(words[1]);
        // The identifier must be one the application offers; the item found, not the typed word,
        // is what gets delivered.
        if (!item) throw ScriptError("the application has no shortcut '" + words[1] + "'");
        application->deliverShortcut(*item);
        runtime_.settle();
    } else if (verb == "call") {
        if (words.size() < 2) throw ScriptError("call needs the name of an action");
        const auto action = actions_.find(words[1]);
        if (action == actions_.end()) throw ScriptError("no action named '" + words[1] + "'");
        // The words after the name are passed on as the action's arguments, an empty list when
        // there are none.
        const auto answer = action->second(std::vector<std::string>(words.begin() + 2, words.end()));
        // Settles before the answer is printed, so a reader who sees the answer can rely on the
        // action's work having run.
        runtime_.settle();
        if (!answer.empty()) out << answer << '\n' << std::flush;
    } else if (verb == "exit") {
        expectWords(words, 1, 1);
        // Having no application is no error here: a script that runs without one can still exit.
        if (auto application = Application::shared()) application->terminate();
        runtime_.settle();
        exited_ = true;
    } else if (verb == "alert") {
        expectWords(words, 2, 2);
        const double index = parseNumber(words[1], 0, 1000);
        // Tested before the cast, which would turn 1.5 into button 1. The limit of 1000 only keeps
        // the number small; whether the alert has that button is checked by its tap.
        if (index != std::floor(index)) throw ScriptError("'" + words[1] + "' is not a button number");
        runtime_.alert().tap(static_cast<int>(index));
    } else if (verb == "app") {
        expectWords(words, 2, 2);
        // Unlike open and shortcut, this accepts an application that has already been terminated.
        auto application = Application::shared();
        if (!application) throw ScriptError("no application is running");
        if (words[1] == "background") {
            application->enterBackground();
        } else if (words[1] == "foreground") {
            application->enterForeground();
        } else if (words[1] == "terminate") {
            application->terminate();
        } else {
            throw ScriptError("'" + words[1] + "' is not background, foreground or terminate");
        }
        runtime_.settle();
    } else if (verb == "print") {
        expectWords(words, 2, 2);
        // Flushed at once so that a program reading the output through a pipe gets each answer
        // before the next command runs.
        out << property(words[1]) << '\n' << std::flush;
    } else if (verb == "dump") {
        expectWords(words, 1, 2);
        // With a test id only that view's tree is written, otherwise that of the windows.
        out << (words.size() == 2 ? runtime_.json(words[1]) : windowsJson()).dump() << '\n' << std::flush;
    } else {
        throw ScriptError("unknown command");
    }
}

namespace {

// What an input control holds, as `print ID.value` shows it.
std::string controlValue(View& view) {
    // The view's class decides the form of the text: numbers go through formatNumber, a switch
    // reads "on" or "off", and segments and pages give their index. A view of another class is an
    // error, not an empty value.
    if (auto slider = dynamic_cast<Slider*>(&view)) return Script::formatNumber(slider->value());
    if (auto toggle = dynamic_cast<Switch*>(&view)) return toggle->isOn() ? "on" : "off";
    if (auto segments = dynamic_cast<SegmentedControl*>(&view))
        return std::to_string(segments->selectedSegmentIndex());
    if (auto picker = dynamic_cast<DatePicker*>(&view)) return picker->timeText();
    if (auto pages = dynamic_cast<PageControl*>(&view)) return std::to_string(pages->currentPage());
    if (auto bar = dynamic_cast<SearchBar*>(&view)) return bar->text();
    throw ScriptError("the view has no property 'value'");
}

}  // namespace

// Resolves a name in three steps: a registered value, then a pin's constant, then "ID.property" of
// a view. The first match wins, so a registered value hides a pin or a view property of the same
// name.
std::string Script::property(std::string_view name) const {
    if (auto value = values_.find(name); value != values_.end()) return value->second();
    try {
        // Only the lookup's std::out_of_range means that the name is no pin; other exceptions pass
        // through.
        return formatNumber(runtime_.constraint(name)->constant());
    } catch (const std::out_of_range&) {
        // Not a pin's name: a view's property.
    }
    // Split at the last dot because test ids may contain dots themselves: "demo.button.text" is
    // the property "text" of the view "demo.button".
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) throw ScriptError("no value named '" + std::string(name) + "'");
    const auto view = runtime_.view(name.substr(0, dot));
    const auto prop = name.substr(dot + 1);
    if (prop == "frame") {
        const Rect& f = view->frame();
        // The origin is in the superview's coordinates, so the result reads "x,y,width,height"
        // relative to the view's parent.
        return formatNumber(f.minX()) + ',' + formatNumber(f.minY()) + ',' + formatNumber(f.size.width) +
               ',' + formatNumber(f.size.height);
    }
    if (prop == "center") return formatNumber(view->center().x) + ',' + formatNumber(view->center().y);
    if (prop == "alpha") return formatNumber(view->alpha());
    if (prop == "hidden") return view->isHidden() ? "true" : "false";
    if (prop == "text") {
        // When no cast in a branch fits, control falls through to the error at the end.
        if (auto label = std::dynamic_pointer_cast<Label>(view)) return label->text();
        if (auto button = std::dynamic_pointer_cast<Button>(view)) return button->currentTitle();
    } else if (prop == "image") {
        if (auto imageView = std::dynamic_pointer_cast<ImageView>(view)) return imageName(imageView->image());
        if (auto button = std::dynamic_pointer_cast<Button>(view)) return imageName(button->currentImage());
    } else if (prop == "state") {
        if (auto control = std::dynamic_pointer_cast<Control>(view)) return stateName(*control);
    } else if (prop == "enabled") {
        if (auto control = std::dynamic_pointer_cast<Control>(view))
            return control->isEnabled() ? "true" : "false";
    } else if (prop == "value") {
        return controlValue(*view);
    } else if (prop == "title") {
        if (auto alert = std::dynamic_pointer_cast<AlertView>(view)) return alert->title();
    }
    // Reached both for an unknown property and for a known one that this kind of view lacks, such
    // as the text of a slider.
    throw ScriptError("the view has no property '" + std::string(prop) + "'");
}

}  // namespace ui
