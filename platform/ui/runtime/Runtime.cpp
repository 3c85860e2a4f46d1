/*
 * Plays the person and the clock for one run of the view layer: an input step finds its target,
 * turns it into touches or control input, and settles so that the work it caused runs before the
 * next step. Aimed taps go from the view's visible part to a screen point and on to the touch
 * router; time steps move the virtual clock between deadlines and settle at each. The constructor
 * installs device and clock before it makes the window, and the destructor takes the interface
 * down before it drains the run loop.
 */
#include "platform/ui/runtime/Runtime.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/runloop/OutsideWork.h"
#include "platform/runloop/RunLoop.h"
#include "platform/runloop/TaskQueue.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui {

using platform::Clock;

namespace {

// A served run's steps run the ready main-queue work for at most this long; the run loop does the
// rest.
constexpr auto kReadyLimit = std::chrono::seconds(1);
// While outside work is in progress, a wait follows real time in slices this long.
constexpr auto kRealTimeSlice = std::chrono::milliseconds(20);
// Bounds the loops of waitUntil and advance: a timer that rearms itself with no delay would
// otherwise keep them at the same instant for good.
constexpr int kMostSteps = 1'000'000;

// An 800 x 600 screen given as portrait becomes LandscapeRight; a device already in either
// landscape, or with a square screen, keeps its orientation.
Device deviceForScreen(Device device) {
    const Size size = device.screen.size;
    if (size.width > size.height && !isLandscape(device.orientation))
        device.orientation = InterfaceOrientation::LandscapeRight;
    return device;
}

// Whether the outside world moves on its own: a stream plays or a transfer runs.
bool outsideWorkMoves() {
    using Kind = platform::OutsideWork::Kind;
    return platform::OutsideWork::count(Kind::Stream) > 0 || platform::OutsideWork::count(Kind::Transfer) > 0;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += (text.empty() ? "" : "; ") + line;
    return text;
}

}  // namespace

Runtime::Runtime(Device device, Time time, std::chrono::milliseconds stallLimit,
                 platform::Clock::WallTime wallStart)
    : time_(time), stallLimit_(stallLimit), device_(deviceForScreen(std::move(device))) {
    if (time_ == Time::Virtual) {
        // Installed before the window exists, so what the window and the first settle schedule is
        // timed on this clock. In real time clock_ stays null, which clock() and inProgress()
        // test.
        clock_ = std::make_shared<platform::VirtualClock>(wallStart);
        useClock_.emplace(clock_);
    }
    window_ = std::make_shared<Window>();
    window_->makeKeyAndVisible();
    settle();
}

// The order matters: input and presented screens go first, then the application and the view tree,
// and only then is the run loop drained. The clock and the device are members, so they stay
// installed until this body is done.
Runtime::~Runtime() {
    router_.touchCancel();
    AlertView::dismissAll();
    FormSheet::dismissAll();
    Application::release();
    window_->setRootViewController(nullptr);
    window_.reset();
    // The application's own work ends before the shared instances it uses do, served run or not.
    if (!platform::RunLoop::runUntilSettled(stallLimit_)) {
        // A destructor must not throw, so a stall that settle would report as an exception is only
        // logged here.
        platform::log("ui::Runtime: work still running at the end: %s",
                      joined(platform::TaskQueue::runningWork()).c_str());
    }
}

platform::VirtualClock& Runtime::clock() {
    if (!clock_) throw std::logic_error("this run is on the real clock");
    return *clock_;
}

std::shared_ptr<View> Runtime::view(std::string_view testId) const {
    for (const auto& window : Window::visibleWindows()) {
        if (auto view = window->viewWithTestId(testId)) return view;
    }
    throw std::out_of_range("no view with test id '" + std::string(testId) + "'");
}

// Walks the view trees with an explicit stack. The last entry pushed is visited first, so later
// windows and later subviews come before earlier ones; that order decides which pin is returned
// when two share an identifier.
std::shared_ptr<Constraint> Runtime::constraint(std::string_view identifier) const {
    std::vector<std::shared_ptr<View>> pending;
    for (const auto& window : Window::visibleWindows()) pending.push_back(window);
    while (!pending.empty()) {
        auto view = std::move(pending.back());
        pending.pop_back();
        for (const auto& pin : view->pins()) {
            if (pin->identifier() == identifier) return pin;
        }
        pending.insert(pending.end(), view->subviews().begin(), view->subviews().end());
    }
    throw std::out_of_range("no pin named '" + std::string(identifier) + "'");
}

// The root is set before settling, so the appearance and layout work it causes has run by the time
// the caller gets the controller.
std::shared_ptr<ViewController> Runtime::launch(const std::string& storyboard) {
    auto root = Storyboard::named(storyboard)->instantiateInitial();
    window_->setRootViewController(root);
    settle();
    return root;
}

// The result keeps the alert alive but refers to this Runtime, so it must not outlive the run.
Runtime::FrontAlert Runtime::alert() {
    auto front = AlertView::frontAlert();
    if (!front) throw std::out_of_range("no alert is shown");
    return {*this, std::move(front)};
}

void Runtime::FrontAlert::tap(int index) const {
    if (index < 0 || index >= alert_->numberOfButtons()) {
        throw std::out_of_range("the alert has no button " + std::to_string(index));
    }
    // The button is looked up inside this alert and not through view(), so another alert with the
    // same button ids cannot be hit. The tap itself follows the usual rules on visibility and
    // cover.
    runtime_.tap(alert_->viewWithTestId("alert.button." + std::to_string(index)));
}

void Runtime::tap(std::string_view testId) {
    tap(view(testId));
}

namespace {

// The part of `a` inside `b`; none when they do not meet, or when `a` had an area and the part has
// none (a view of no width or height is a line or a point, which may lie inside).
std::optional<Rect> intersection(const Rect& a, const Rect& b) {
    const double minX = std::max(a.minX(), b.minX());
    const double minY = std::max(a.minY(), b.minY());
    const double width = std::min(a.maxX(), b.maxX()) - minX;
    const double height = std::min(a.maxY(), b.maxY()) - minY;
    // Rectangles that only share an edge do not meet: an a from 0 to 100 and a b from 100 to 200
    // leave a width of 0 although a had 100. An a that is itself 0 wide and lies within b is kept.
    if (width < 0 || height < 0 || (width == 0 && a.size.width > 0) || (height == 0 && a.size.height > 0))
        return std::nullopt;
    return Rect{minX, minY, width, height};
}

// The part of the view's bounds that shows: inside the bounds of every superview that clips what it
// holds (a scroll view shows its content only there) and of its window. Throws std::out_of_range
// naming the view when that part is empty.
Rect visiblePart(const View& target) {
    // The part stays in the target's own coordinates throughout, each clipping ancestor's bounds
    // being converted to them. A row of 100 x 44 whose upper 20 points show in a scroll view ends
    // as 100 x 20, with its centre at y = 10. A target without a superview keeps its full bounds.
    Rect part = target.bounds();
    for (auto ancestor = target.superview(); ancestor; ancestor = ancestor->superview()) {
        // The topmost ancestor, which has no superview, clips whatever its own setting says.
        const bool clips = ancestor->clipsToBounds() || dynamic_cast<const ScrollView*>(ancestor.get()) ||
                           !ancestor->superview();
        if (!clips) continue;
        const auto inside = intersection(part, ancestor->convert(ancestor->bounds(), &target));
        if (inside) {
            part = *inside;
            continue;
        }
        std::string text = "the view '" + target.testId() + "' lies outside the visible area";
        if (!ancestor->testId().empty()) text += " of '" + ancestor->testId() + "'";
        throw std::out_of_range(text);
    }
    return part;
}

// Whether a touch at `point` (in the view's coordinates) would land on the view with nothing over
// it: the view takes it, and its superviews show and take touches.
bool takesTouchAt(const std::shared_ptr<View>& view, Point point) {
    // The view's own hitTest starts at the view and is not asked about what holds it, hence the
    // walk up through the superviews.
    if (!view->hitTest(point)) return false;
    for (auto ancestor = view->superview(); ancestor; ancestor = ancestor->superview()) {
        if (ancestor->isHidden() || ancestor->alpha() < 0.01 || !ancestor->isUserInteractionEnabled())
            return false;
    }
    return true;
}

// Throws std::out_of_range when the target would take a touch at `point` (in its coordinates) but
// another view takes it: a screen presented in front, another window. A target that takes no touches
// (disabled, transparent) has no cover: the touch passes on, to a superview or what lies under it.
// The cover is named by the outermost test id on its side.
void throwWhenCovered(const std::shared_ptr<View>& target, Point point) {
    if (!takesTouchAt(target, point)) return;
    const auto hit = TouchRouter::hitTest(target->convertToScreen(point));
    // A hit on a subview or on a superview is no cover: the first belongs to the target, the
    // second is where a touch the target lets pass would go.
    if (!hit || hit == target || hit->isDescendantOf(*target) || target->isDescendantOf(*hit)) return;
    std::string cover;
    // Climbs from the hit view until it reaches a view that also holds the target. Each id found
    // replaces the one before, so a label inside "sheet" is reported as 'sheet'.
    for (auto view = hit; view && !target->isDescendantOf(*view); view = view->superview()) {
        if (!view->testId().empty()) cover = view->testId();
    }
    throw std::out_of_range("the view '" + target->testId() + "' is covered by " +
                            (cover.empty() ? std::string("another view") : "'" + cover + "'"));
}

}  // namespace

void Runtime::tap(const std::shared_ptr<View>& target) {
    const Rect part = visiblePart(*target);
    // A hit on a descendant counts, since a label or image inside the target may be what the
    // router finds.
    auto reaches = [&](Point point) {
        auto hit = TouchRouter::hitTest(target->convertToScreen(point));
        return hit && (hit == target || hit->isDescendantOf(*target));
    };
    auto spot = [&] {
        if (reaches(part.center())) return part.center();
        constexpr int kSteps = 16;
        for (int row = 0; row < kSteps; ++row) {
            for (int column = 0; column < kSteps; ++column) {
                // Candidates are the centres of a 16 x 16 grid, so they keep off the part's edges.
                // For a part of 160 x 32 at the origin the first is (5, 1) and the next (15, 1).
                const Point candidate{part.minX() + part.size.width * (column + 0.5) / kSteps,
                                      part.minY() + part.size.height * (row + 0.5) / kSteps};
                if (reaches(candidate)) return candidate;
            }
        }
        // Reached only when neither the centre nor a grid point lands on the target. If this does
        // not throw, the centre is touched anyway and goes to whatever lies there.
        throwWhenCovered(target, part.center());
        return part.center();
    };
    tapAt(target->convertToScreen(spot()));
}

// Settling between down and up lets the effects of the press, such as a highlight, run before the
// release. The release uses the same screen point even if layout has moved the view meanwhile.
void Runtime::tapAt(Point screen) {
    router_.touchDown(screen);
    settle();
    router_.touchUp(screen);
    settle();
}

void Runtime::pan(std::string_view testId, const std::vector<Point>& points) {
    if (points.size() < 2) throw std::invalid_argument("a pan needs at least two points");
    auto target = view(testId);
    std::vector<Point> screen;
    // All points are converted before the first touch: the drag may move the view, and converting
    // later would bend the path by that movement.
    for (const auto& point : points) screen.push_back(target->convertToScreen(point));
    router_.touchDown(screen.front());
    settle();
    for (std::size_t i = 1; i < screen.size(); ++i) {
        router_.touchMove(screen[i]);
        settle();
    }
    router_.touchUp(screen.back());
    settle();
}

void Runtime::scroll(std::string_view testId, Point offset) {
    auto target = viewAs<ScrollView>(testId);
    // The drag begins at the present offset, so the start alone asks for no movement. The three
    // phases follow one another without settling between them.
    target->scrollFromUser(target->contentOffset(), ScrollPhase::Begin);
    target->scrollFromUser(offset, ScrollPhase::Move);
    target->scrollFromUser(offset, ScrollPhase::End);
    settle();
}

namespace {

// A search bar is tried first and answers with its inner field, so callers treat both kinds alike.
// The field is reached by reference, and shared_from_this turns that into an owning pointer.
std::shared_ptr<TextField> textFieldOf(const std::shared_ptr<View>& view) {
    if (auto bar = std::dynamic_pointer_cast<SearchBar>(view))
        return std::static_pointer_cast<TextField>(bar->searchField().shared_from_this());
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) return field;
    throw std::out_of_range("the view '" + view->testId() + "' takes no typed text");
}

}  // namespace

void Runtime::type(std::string_view testId, const std::string& text) {
    auto field = textFieldOf(view(testId));
    field->becomeFirstResponder();
    // Work caused by gaining focus runs before the text arrives, as it would for a person who taps
    // and then types.
    settle();
    field->replaceTextFromUser(text);
    settle();
}

void Runtime::pressReturn(std::string_view testId) {
    textFieldOf(view(testId))->pressReturn();
    settle();
}

void Runtime::set(std::string_view testId, const std::string& value) {
    const auto target = view(testId);
    if (auto picker = std::dynamic_pointer_cast<DatePicker>(target)) {
        if (!picker->setTimeFromUser(value))
            throw std::invalid_argument("'" + value + "' is not a time of day (HH:MM)");
    } else if (auto slider = std::dynamic_pointer_cast<Slider>(target)) {
        float number = 0;
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole text must be a finite number: "0.5x" leaves characters over, and from_chars
        // accepts "inf" and "nan", which only the last test refuses.
        if (error != std::errc() || end != value.data() + value.size() || !std::isfinite(number))
            throw std::invalid_argument("'" + value + "' is not a number");
        // Begins at the present value and then jumps, so the slider goes through the same three
        // phases as a real drag.
        slider->slideFromUser(Slider::Slide::Begin, slider->value());
        slider->slideFromUser(Slider::Slide::Change, number);
        slider->slideFromUser(Slider::Slide::End, number);
    } else {
        throw std::out_of_range("the view '" + std::string(testId) +
                                "' is no date picker or slider: nothing to set");
    }
    settle();
}

// The screen and window sizes change before the orientation, so code notified of the new
// orientation already finds the new sizes. Windows that are not visible are resized too and fit
// when shown later.
void Runtime::rotate(InterfaceOrientation orientation) {
    const Size size = Screen::main().sizeFor(orientation);
    Device::setScreenSize(size);
    for (const auto& window : Window::allWindows()) window->setFrame({{0, 0}, size});
    Device::setInterfaceOrientation(orientation);
    settle();
}

void Runtime::waitFor(std::string_view testId, double seconds) {
    const bool shown = waitUntil(
        [&] {
            // Searches as view() does but answers false instead of throwing, because a missing
            // view is the normal case while waiting.
            for (const auto& window : Window::visibleWindows())
                if (window->viewWithTestId(testId)) return true;
            return false;
        },
        seconds);
    if (!shown) {
        throw std::out_of_range("no view with test id '" + std::string(testId) + "' showed within " +
                                std::to_string(seconds) + " s (" + inProgress() + ")");
    }
}

// Needs the virtual clock and throws std::logic_error without it. The condition is tested after
// the first settle and before each check of the time, so a wait of 0 seconds still tests it once,
// and one met exactly at the end succeeds.
bool Runtime::waitUntil(const std::function<bool()>& done, double seconds) {
    auto& clock = this->clock();
    const auto end = clock.now() + Clock::fromSeconds(seconds);
    settle();
    for (int steps = 0; !done(); ++steps) {
        const auto now = clock.now();
        if (now >= end) return false;
        if (steps > kMostSteps)
            throw std::runtime_error("the wait: work keeps scheduling itself without end");
        if (outsideWorkMoves()) {
            // The outside world moves in real time; the run's clock follows it meanwhile.
            const auto started = std::chrono::steady_clock::now();
            platform::RunLoop::runUntil(done, kRealTimeSlice);
            const Clock::Duration elapsed = std::chrono::steady_clock::now() - started;
            // The slice may overrun, so the advance is capped and the virtual clock does not pass
            // the end of the wait.
            clock.advance(std::min(elapsed, end - now));
        } else {
            const auto next = clock.nextDeadline();
            // With 10 s to wait and timers due at 3 and 12, the clock goes to 3 and then to 10. An
            // overdue deadline gives now as the target: the clock stays and settle runs the due
            // work.
            const auto target = next && *next < end ? std::max(*next, now) : end;
            if (target > now) clock.advance(target - now);
        }
        settle();
    }
    return true;
}

void Runtime::resize(std::string_view testId, Size size) {
    auto target = view(testId);
    target->setFrame({target->frame().origin, size});
    settle();
}

// With a timer repeating every 0.4 s, advance(1) stops at 0.4 and 0.8 and then moves the rest to
// 1.0. A deadline exactly at the end is still run.
void Runtime::advance(double seconds) {
    auto& clock = this->clock();
    const auto end = clock.now() + Clock::fromSeconds(seconds);
    settle();
    for (int steps = 0;; ++steps) {
        // Asked again on each round, since the work just settled may have added an earlier
        // deadline.
        auto next = clock.nextDeadline();
        if (!next || *next > end) break;
        if (steps > kMostSteps) throw std::runtime_error("advance: work keeps scheduling itself without end");
        if (*next > clock.now()) clock.advance(*next - clock.now());
        settle();
    }
    if (end > clock.now()) clock.advance(end - clock.now());
    settle();
}

// In real time the call returns after the ready work, whether or not other work still runs. In
// virtual time it returns only once the work has settled, and throws when nothing moves for the
// stall limit.
void Runtime::settle() {
    if (time_ == Time::Real) {
        platform::RunLoop::runReady(kReadyLimit);
        return;
    }
    if (platform::RunLoop::runUntilSettled(stallLimit_)) return;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(stallLimit_).count();
    throw std::runtime_error("the application's work did not finish: nothing moved for " +
                             std::to_string(seconds) + " s while " +
                             joined(platform::TaskQueue::runningWork()) + " ran (" + inProgress() + ")");
}

std::string Runtime::inProgress() {
    std::string text = joined(platform::OutsideWork::inProgress());
    text = text.empty() ? "nothing in progress" : "in progress: " + text;
    if (clock_) {
        if (const auto next = clock_->nextDeadline()) {
            const double seconds = std::chrono::duration<double>(*next - clock_->now()).count();
            char number[32];
            // An overdue deadline is shown as 0 rather than as a negative time.
            std::snprintf(number, sizeof number, "%g", std::max(0.0, seconds));
            text += std::string("; next timer in ") + number + " s";
        }
    }
    return text;
}

}  // namespace ui
