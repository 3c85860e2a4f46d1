#pragma once
// The script driver: runs a text of commands separated by ';' against a run of the interface
// (Runtime.h) and prints what they ask for, one line each. The same commands serve acceptance checks
// and people trying the screens without a browser. Every command waits for the application's own
// work before the next one (Runtime::settle()).
//
//   tap ID              touch down and up on the view with that test id (an error when no part of
//                       it lies where a touch reaches: a row scrolled out of its table, a view that
//                       a screen presented over it covers whole)
//   tapAt X,Y           the same at a screen point
//   pan ID X,Y X,Y ...  down at the first point, moves, up at the last (the view's coordinates)
//   scroll ID X,Y       a person's scroll of the scroll view to that content offset
//   advance S           moves the virtual clock S seconds (0 to 86400)
//   resize ID WxH       gives the view a new size and lets layout run
//   type ID TEXT        types TEXT (the rest of the command, blanks kept between words) into the
//                       text field or search bar
//   clear ID            empties the text field or search bar as a person would
//   key ID return       presses its return key
//   set ID VALUE        what a person sets on a date picker (a time, HH:MM) or a slider (a number)
//   rotate landscape|portrait
//                       turns the screen: its longer side across, or the shorter one
//   network none|wifi|cellular
//                       the network the run sees from now on (needs a run whose network state it
//                       chose: platform/network/ChosenNetworkState.h)
//   wait ID [S]         moves the run's clock until the view shows, at most S seconds (10)
//   await S NAME [TEXT] moves the run's clock until `print NAME` would print TEXT (the rest of the
//                       command, blanks kept), or anything not empty without TEXT, at most S seconds
//   watch NAME          records each new value of NAME (as `print` shows it) from now on, after
//                       every piece of the main queue's work and every command
//   changes NAME        prints the values recorded for NAME, oldest first, joined by " > "
//
// The run's clock is virtual: waits jump from deadline to deadline, but while a stream plays or a
// network transfer runs they follow real time, as the outside world does. A wait that ends unmet
// says what was in progress.
//   alert N             taps button N of the alert in front
//   app background|foreground|terminate
//                       moves the running application (Application::shared()) through its lifecycle
//   open URL            hands the running application an address to open
//   shortcut TYPE       the application's home-screen shortcut of that type
//   call NAME ARGS...   a debug action the program registered, printing what it answers (if anything)
//   exit                ends the running application (its termination path) and the script
//   print NAME          a value the scene registered ("log"), the constant of the pin of that
//                       identifier ("main.playerTopSpace"), or ID.prop: frame, center, alpha,
//                       hidden, text, image, state, enabled (a control's "true" or "false"), value (a
//                       slider's number, a switch's on/off, the selected segment, a picker's HH:MM, the
//                       current page, a search bar's text), title (an alert's: "print alert.title" for
//                       the alert in front)
//   dump [ID]           the node JSON of the view, or of every visible window
//
// Numbers print without trailing zeros ("10,5,345,647", "0.5"). A bad command throws ScriptError
// naming it; the commands before it have run and printed. Main thread only.

#include <functional>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runloop/RunLoop.h"
#include "platform/ui/runtime/Runtime.h"

namespace ui {

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Script {
public:
    using Value = std::function<std::string()>;

    explicit Script(Runtime& runtime);
    ~Script();
    Script(const Script&) = delete;
    Script& operator=(const Script&) = delete;

    // `print name` prints value(); a name such as "table.cellCount" adds a property to a view.
    void registerValue(std::string name, Value value) { values_[std::move(name)] = std::move(value); }
    // `call name ARGS` runs action(ARGS) and prints its answer when it is not empty; the action
    // throws to report a bad call.
    using Action = std::function<std::string(const std::vector<std::string>& arguments)>;
    void registerAction(std::string name, Action action) { actions_[std::move(name)] = std::move(action); }
    // The run the commands step, for actions that wait as they do.
    Runtime& runtime() const { return runtime_; }
    // Whether the script ran `exit`.
    bool exited() const { return exited_; }
    void run(std::string_view script, std::ostream& out);

    // "WxH" with sizes between 0 and 100000; throws ScriptError otherwise.
    static Size parseSize(std::string_view text);
    // "12.5" for 12.5, "0" for 0 and -0, at most six decimals.
    static std::string formatNumber(double number);

private:
    // Starts recording the changes of the value `name` (as `print` shows it) after every piece of
    // main-queue work and every command.
    void watch(const std::string& name);
    void sampleWatches();
    void runCommand(std::string_view command, const std::vector<std::string>& words, std::ostream& out);
    std::string property(std::string_view name) const;

    Runtime& runtime_;
    std::map<std::string, Value, std::less<>> values_;
    std::map<std::string, Action, std::less<>> actions_;
    bool exited_ = false;
    std::map<std::string, std::vector<std::string>, std::less<>> watches_;
    platform::RunLoop::WorkObservation watchObservation_;
};

}  // namespace ui
