/*
 * Keeps the current device behind one pointer that readers follow on each call, so changing the
 * device or swapping the pointer shows at once. The first use builds a device from the machine's
 * facts; Scoped puts another in its place for a while. Screen geometry and version tests are
 * worked out from whatever device is current, and an orientation change is announced before and
 * after it is stored.
 */
#include "platform/ui/app/Device.h"

#include <algorithm>
#include <charconv>

#include "platform/device/DeviceFacts.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/MainThread.h"

namespace ui {

namespace {

// Returns the pointer itself by reference, so that Scoped can redirect it. The device made here is
// not deleted when a Scoped takes over, because the pointer comes back to it.
Device*& currentDevice() {
    static Device* device = new Device(Device::fromSystem());
    return device;
}

// The leading number of `text` from `at` on, moving `at` past it and one following '.'.
int nextComponent(const std::string& text, std::size_t& at) {
    int value = 0;
    // Clamping `at` makes a missing component an empty range, which parses as 0: "10" reads as 10,
    // then 0.
    const char* begin = text.data() + std::min(at, text.size());
    auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc()) value = 0;
    at = static_cast<std::size_t>(end - text.data());
    if (at < text.size() && text[at] == '.') ++at;
    return value;
}

}  // namespace

const Screen& Screen::main() {
    return Device::current().screen;
}

Size Screen::sizeFor(InterfaceOrientation orientation) const {
    // The sides are sorted first, so the stored size may lie either way: 1024 by 768 gives 768 by
    // 1024 in portrait. Unknown counts as portrait.
    const double shorter = std::min(size.width, size.height);
    const double longer = std::max(size.width, size.height);
    return isLandscape(orientation) ? Size{longer, shorter} : Size{shorter, longer};
}

Rect Screen::applicationFrame() const {
    auto application = Application::shared();
    // Without an application the bar counts as shown: a 375 by 667 screen gives a frame at y 20,
    // 647 high. A screen lower than the bar gets height 0, not a negative one.
    const double top = application && application->isStatusBarHidden() ? 0 : Device::kStatusBarHeight;
    return {0, top, size.width, std::max(0.0, size.height - top)};
}

Device Device::phone(double width, double height) {
    Device device;
    device.screen.size = {width, height};
    return device;
}

Device Device::tablet(double width, double height) {
    Device device;
    device.idiom = Idiom::Pad;
    device.screen.size = {width, height};
    return device;
}

Device Device::fromSystem() {
    const auto screen = platform::DeviceFacts::screen();
    Device device = phone(screen.width, screen.height);
    device.screen.scale = screen.scale;
    device.model = platform::DeviceFacts::model();
    // A locale without a region leaves the default region code in place.
    if (auto region = platform::DeviceFacts::currentLocale().region) device.regionCode = *region;
    return device;
}

const Device& Device::current() {
    return *currentDevice();
}

bool Device::systemVersionAtLeast(int major, int minor) {
    const std::string& version = current().systemVersion;
    std::size_t at = 0;
    const int ownMajor = nextComponent(version, at);
    // Different major numbers decide alone: "11.0" passes a test for 10.3 without its minor number
    // being read.
    if (ownMajor != major) return ownMajor > major;
    return nextComponent(version, at) >= minor;
}

void Device::setInterfaceOrientation(InterfaceOrientation orientation) {
    assertMainThread();
    Device& device = *currentDevice();
    const auto old = device.orientation;
    if (old == orientation) return;
    auto& centre = platform::NotificationCenter::defaultCenter();
    // Observers of the first notification get the new orientation while current() still has the
    // old one; for the second it is the other way round. From Portrait to LandscapeRight they
    // carry 3, then 1.
    centre.post(platform::kApplicationWillChangeStatusBarOrientationNotification,
                {{platform::kApplicationOrientationUserInfoKey, static_cast<int>(orientation)}});
    device.orientation = orientation;
    centre.post(platform::kApplicationDidChangeStatusBarOrientationNotification,
                {{platform::kApplicationOrientationUserInfoKey, static_cast<int>(old)}});
}

void Device::setScreenSize(Size size) {
    assertMainThread();
    currentDevice()->screen.size = size;
}

void Device::setIdiom(Idiom idiom) {
    assertMainThread();
    currentDevice()->idiom = idiom;
}

// Scopes must end in reverse order of their making, since each restores the pointer it found. The
// destructor does so before device_ is freed.
Device::Scoped::Scoped(Device device)
    : device_(std::make_unique<Device>(std::move(device))), previous_(currentDevice()) {
    currentDevice() = device_.get();
}

Device::Scoped::~Scoped() {
    currentDevice() = previous_;
}

}  // namespace ui
