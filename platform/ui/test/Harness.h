#pragma once
// Drives the view model the way a person would, on a virtual clock: for unit tests and for the script
// driver (Script.h), so that acceptance scripts and tests use the same code.
//
//     ui::test::Harness h{ui::Device::phone(375, 667)};   // the device, a key window of its screen's
//                                                         // size, a VirtualClock
//     h.window()->addSubview(button);                     // or h.launch("Main"): the initial scene
//                                                         // as the window's root, on screen
//     h.tap("demo.button");                      // touch down and up at the view's centre
//     h.alert().tap(1);                          // the front alert's button 1
//     h.advance(0.3);                            // timers, delayed calls, animation completions
//     EXPECT_EQ(h.view("demo.box")->alpha(), 0);
//
// Every action runs the main queue (and waits for the other queues) until nothing is left to do, so
// posted work, layout passes and due completions have run when it returns. Views are found by test
// id in the visible windows, front first. Lookups of a missing view throw std::out_of_range.
//
// The harness ends what a test leaves behind: alerts, form sheets and the shared application.
//
// Main thread only; one harness at a time (it installs the process clock and the device).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/testing/ScopedClock.h"
#include "platform/testing/VirtualClock.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/input/TouchRouter.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/Window.h"

namespace ui::test {

class Harness {
public:
    // The virtual clock's wall time starts at `wallStart`.
    explicit Harness(Device device = Device::phone(),
                     platform::Clock::WallTime wallStart = platform::VirtualClock::kDefaultWallStart);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    const std::shared_ptr<Window>& window() const { return window_; }
    platform::VirtualClock& clock() { return *clock_; }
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
        friend class Harness;
        FrontAlert(Harness& harness, std::shared_ptr<AlertView> alert)
            : harness_(harness), alert_(std::move(alert)) {}
        Harness& harness_;
        std::shared_ptr<AlertView> alert_;
    };
    FrontAlert alert();

    // A touch down and up on the view: at its centre, or, when another view covers the centre, at
    // the first point of the view (scanning across, then down) that a touch reaches; at the centre
    // when none does.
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
    // first responder and takes `text` as its whole new text. Throws std::out_of_range for another
    // kind of view.
    void type(std::string_view testId, const std::string& text);
    // The return key of that text field (or search bar's field).
    void pressReturn(std::string_view testId);
    // Moves the virtual clock until a view with that test id is visible, at most `seconds`; throws
    // std::out_of_range when none shows by then.
    void waitFor(std::string_view testId, double seconds);
    // Gives the view a new size, keeping its origin, and lets layout run.
    void resize(std::string_view testId, Size size);
    // Moves the virtual clock forward, stopping at every deadline on the way so that work scheduled
    // by work that ran fires on time.
    void advance(double seconds);
    // Runs what is ready: posted work, layout passes, due completions.
    void settle();

private:
    std::shared_ptr<platform::VirtualClock> clock_;
    platform::ScopedClock useClock_{clock_};
    Device::ScopedForTesting device_;
    std::shared_ptr<Window> window_;
    TouchRouter router_;
};

}  // namespace ui::test
