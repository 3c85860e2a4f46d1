#pragma once
// A run of the view model: the device, a key window of its screen's size, the run's clock and the
// input of a person. A headless run steps it from a script (Script.h); a served run (the web
// renderer) takes its input from the page and runs on the real clock; unit tests drive it through
// ui::test::Harness.
//
//     ui::Runtime run{ui::Device::phone(375, 667)};   // a VirtualClock, installed for the run
//     run.launch("Main");                             // the initial scene as the window's root
//     run.tap("demo.button");                         // touch down and up on the view
//     run.advance(0.3);                               // timers, delayed calls, animation completions
//
// Time::Virtual: every step runs the main queue until the application's own work is done
// (RunLoop::runUntilSettled): a network transfer is waited for (it ends on its own deadline), a
// stream that plays and a pause on the clock are not (platform/runloop/OutsideWork.h). A step fails
// only when nothing has moved for the stall limit, naming the work that still runs. Waits for a
// condition (waitFor, waitUntil) move the clock from deadline to deadline; while a stream or a
// transfer is in progress the clock follows real time instead, as the outside world does. A wait
// that ends unmet says what was in progress.
//
// Time::Real (a served run): the process clock stays the real one, and a step runs only the main
// queue's ready work; nothing waits for other queues but the run's end, as the other time does.
//
// Views are found by test id in the visible windows, front first; lookups of a missing view throw
// std::out_of_range, steps that cannot run std::runtime_error. The run ends what it leaves behind:
// alerts, form sheets and the shared application.
//
// Main thread only; one run at a time (it installs the process clock and the device).

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/runloop/ScopedClock.h"
#include "platform/runloop/VirtualClock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/input/TouchRouter.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace ui {

class Runtime {
public:
    enum class Time { Virtual, Real };
    // How long a step may see nothing move before it fails.
    static constexpr std::chrono::seconds kStallLimit{120};

    // A screen wider than tall starts in landscape. A virtual clock's wall time starts at `wallStart`.
    explicit Runtime(Device device = Device::phone(), Time time = Time::Virtual,
                     std::chrono::milliseconds stallLimit = kStallLimit,
                     platform::Clock::WallTime wallStart = platform::VirtualClock::kDefaultWallStart);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    const std::shared_ptr<Window>& window() const { return window_; }
    // The run's clock; throws std::logic_error on the real clock.
    platform::VirtualClock& clock();
    TouchRouter& touches() { return router_; }

    std::shared_ptr<View> view(std::string_view testId) const;
    // The view as its class; throws std::out_of_range when it is of another class.
    template <class T>
    std::shared_ptr<T> viewAs(std::string_view testId) const {
        auto view = std::dynamic_pointer_cast<T>(this->view(testId));
        if (!view) throw std::out_of_range("the view '" + std::string(testId) + "' is of another kind");
        return view;
    }
    // The pin with that identifier in any visible window.
    std::shared_ptr<Constraint> constraint(std::string_view identifier) const;
    nlohmann::json json(std::string_view testId) const { return nodeJson(*view(testId)); }

    // Makes the storyboard's initial scene the window's root and lets it appear.
    std::shared_ptr<ViewController> launch(const std::string& storyboard);

    // The alert in front; throws std::out_of_range when none is shown.
    class FrontAlert {
    public:
        AlertView& view() const { return *alert_; }
        // A tap on button `index`; throws std::out_of_range when there is no such button.
        void tap(int index) const;

    private:
        friend class Runtime;
        FrontAlert(Runtime& runtime, std::shared_ptr<AlertView> alert)
            : runtime_(runtime), alert_(std::move(alert)) {}
        Runtime& runtime_;
        std::shared_ptr<AlertView> alert_;
    };
    FrontAlert alert();

    // A touch down and up on the part of the view that shows (within the bounds of its window and
    // of every superview that clips, scroll views included): at that part's centre, or, when
    // another view covers the centre, at the first point of it (scanning across, then down) that a
    // touch reaches; at the centre when none does because the view takes no touches (the touch goes to
    // a superview or to what lies under it). Throws std::out_of_range naming the view when no part of it
    // shows (a row scrolled out of its table, a view off screen), and naming the cover when another view
    // covers it whole (a screen presented over it).
    void tap(std::string_view testId);
    void tap(const std::shared_ptr<View>& target);
    void tapAt(Point screen);
    // Down at the first point, moves through the others, up at the last; points in the view's
    // coordinates. Throws std::invalid_argument for fewer than two points.
    void pan(std::string_view testId, const std::vector<Point>& points);
    // A person's scroll of the scroll view to `offset` (content points): a drag begins, moves there
    // and settles (a paging view on the nearest page); throws std::out_of_range for another kind of view.
    void scroll(std::string_view testId, Point offset);
    // What a person types into the text field (or search bar) with that test id: it becomes the
    // first responder and takes `text` as its whole new text (empty: the field is cleared). Throws
    // std::out_of_range for another kind of view.
    void type(std::string_view testId, const std::string& text);
    // The return key of that text field (or search bar's field).
    void pressReturn(std::string_view testId);
    // What a person sets on an input control: a date picker's time ("HH:MM"), a slider's value (a
    // drag to it). Throws std::out_of_range for another kind of view, std::invalid_argument for a
    // value the control does not take.
    void set(std::string_view testId, const std::string& value);
    // Turns the screen: its longer side across in landscape, the shorter one otherwise; the windows
    // take the screen's new size and the device's interface orientation changes (with its
    // notifications).
    void rotate(InterfaceOrientation orientation);
    // Moves the run's clock until a view with that test id is visible, at most `seconds`; throws
    // std::out_of_range when none shows by then.
    void waitFor(std::string_view testId, double seconds);
    // Moves the run's clock until `done` answers true, at most `seconds`; answers whether it did.
    bool waitUntil(const std::function<bool()>& done, double seconds);
    // Gives the view a new size, keeping its origin, and lets layout run.
    void resize(std::string_view testId, Size size);
    // Moves the virtual clock forward, stopping at every deadline on the way so that work scheduled
    // by work that ran fires on time.
    void advance(double seconds);
    // Runs what is ready: posted work, layout passes, due completions (see above). Throws
    // std::runtime_error when the application's work stalls.
    void settle();
    // What is in progress outside the application and the next deadline on the run's clock, for a
    // wait that ended unmet: "in progress: the stream http://host/mount on com.x for 3 s; next
    // timer in 2.5 s", or "nothing in progress".
    std::string inProgress();

private:
    Time time_;
    std::chrono::milliseconds stallLimit_;
    std::shared_ptr<platform::VirtualClock> clock_;
    std::optional<platform::ScopedClock> useClock_;
    Device::Scoped device_;
    std::shared_ptr<Window> window_;
    TouchRouter router_;
};

}  // namespace ui
