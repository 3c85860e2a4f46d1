#include "platform/ui/test/Harness.h"

#include <stdexcept>
#include <string>

#include "platform/Log.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/SearchBar.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/ScrollView.h"

namespace ui::test {

using platform::Clock;

Harness::Harness(Device device, platform::Clock::WallTime wallStart)
    : clock_(std::make_shared<platform::VirtualClock>(wallStart)),
      device_(std::move(device)),
      window_(std::make_shared<Window>()) {
    window_->makeKeyAndVisible();
    settle();
}

Harness::~Harness() {
    router_.touchCancel();
    AlertView::dismissAllForTesting();
    FormSheet::dismissAllForTesting();
    Application::resetForTesting();
    window_->setRootViewController(nullptr);
    window_.reset();
    if (!platform::RunLoop::runUntilIdle()) platform::log("ui::test::Harness: work still running at the end");
}

std::shared_ptr<View> Harness::view(std::string_view testId) const {
    for (const auto& window : Window::visibleWindows()) {
        if (auto view = window->viewWithTestId(testId)) return view;
    }
    throw std::out_of_range("no view with test id '" + std::string(testId) + "'");
}

std::shared_ptr<Constraint> Harness::constraint(std::string_view identifier) const {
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

std::shared_ptr<ViewController> Harness::launch(const std::string& storyboard) {
    auto root = Storyboard::named(storyboard)->instantiateInitial();
    window_->setRootViewController(root);
    settle();
    return root;
}

Harness::FrontAlert Harness::alert() {
    auto front = AlertView::frontAlert();
    if (!front) throw std::out_of_range("no alert is shown");
    return {*this, std::move(front)};
}

void Harness::FrontAlert::tap(int index) const {
    if (index < 0 || index >= alert_->numberOfButtons()) {
        throw std::out_of_range("the alert has no button " + std::to_string(index));
    }
    harness_.tap(alert_->viewWithTestId("alert.button." + std::to_string(index)));
}

void Harness::tap(std::string_view testId) {
    tap(view(testId));
}

void Harness::tap(const std::shared_ptr<View>& target) {
    const Rect bounds = target->bounds();
    auto reaches = [&](Point point) {
        auto hit = TouchRouter::hitTest(target->convertToScreen(point));
        return hit && (hit == target || hit->isDescendantOf(*target));
    };
    auto spot = [&] {
        if (reaches(bounds.center())) return bounds.center();
        constexpr int kSteps = 16;
        for (int row = 0; row < kSteps; ++row) {
            for (int column = 0; column < kSteps; ++column) {
                const Point candidate{bounds.minX() + bounds.size.width * (column + 0.5) / kSteps,
                                      bounds.minY() + bounds.size.height * (row + 0.5) / kSteps};
                if (reaches(candidate)) return candidate;
            }
        }
        return bounds.center();
    };
    tapAt(target->convertToScreen(spot()));
}

void Harness::tapAt(Point screen) {
    router_.touchDown(screen);
    settle();
    router_.touchUp(screen);
    settle();
}

void Harness::pan(std::string_view testId, const std::vector<Point>& points) {
    if (points.size() < 2) throw std::invalid_argument("a pan needs at least two points");
    auto target = view(testId);
    std::vector<Point> screen;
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

void Harness::scroll(std::string_view testId, Point offset) {
    auto target = viewAs<ScrollView>(testId);
    target->scrollFromUser(target->contentOffset(), ScrollPhase::Begin);
    target->scrollFromUser(offset, ScrollPhase::Move);
    target->scrollFromUser(offset, ScrollPhase::End);
    settle();
}

namespace {

std::shared_ptr<TextField> textFieldOf(const std::shared_ptr<View>& view) {
    if (auto bar = std::dynamic_pointer_cast<SearchBar>(view))
        return std::static_pointer_cast<TextField>(bar->searchField().shared_from_this());
    if (auto field = std::dynamic_pointer_cast<TextField>(view)) return field;
    throw std::out_of_range("the view '" + view->testId() + "' takes no typed text");
}

}  // namespace

void Harness::type(std::string_view testId, const std::string& text) {
    auto field = textFieldOf(view(testId));
    field->becomeFirstResponder();
    settle();
    field->replaceTextFromUser(text);
    settle();
}

void Harness::pressReturn(std::string_view testId) {
    textFieldOf(view(testId))->pressReturn();
    settle();
}

void Harness::waitFor(std::string_view testId, double seconds) {
    auto shown = [&] {
        for (const auto& window : Window::visibleWindows())
            if (window->viewWithTestId(testId)) return true;
        return false;
    };
    const auto end = clock_->now() + Clock::fromSeconds(seconds);
    settle();
    while (!shown()) {
        const auto next = clock_->nextDeadline();
        if (!next || *next > end) {
            if (end > clock_->now()) clock_->advance(end - clock_->now());
            settle();
            if (shown()) return;
            throw std::out_of_range("no view with test id '" + std::string(testId) + "' showed within " +
                                    std::to_string(seconds) + " s");
        }
        if (*next > clock_->now()) clock_->advance(*next - clock_->now());
        settle();
    }
}

void Harness::resize(std::string_view testId, Size size) {
    auto target = view(testId);
    target->setFrame({target->frame().origin, size});
    settle();
}

void Harness::advance(double seconds) {
    const auto end = clock_->now() + Clock::fromSeconds(seconds);
    settle();
    for (int steps = 0;; ++steps) {
        auto next = clock_->nextDeadline();
        if (!next || *next > end) break;
        if (steps > 1'000'000) throw std::runtime_error("advance: work keeps scheduling itself without end");
        if (*next > clock_->now()) clock_->advance(*next - clock_->now());
        settle();
    }
    if (end > clock_->now()) clock_->advance(end - clock_->now());
    settle();
}

void Harness::settle() {
    if (!platform::RunLoop::runUntilIdle()) throw std::runtime_error("the queues did not become idle");
}

}  // namespace ui::test
