#include "platform/ui/app/Version.h"

#include <cmath>

#include "platform/ui/app/Device.h"

namespace {

double roundedFoundationVersion() {
    return std::floor(ui::Device::current().foundationVersion);
}

bool isPhoneWithScreenHeight(bool (*compare)(double height)) {
    return ui::Device::current().idiom == ui::Idiom::Phone && compare(ui::Screen::main().size.height);
}

// The screen height of the first phones with a taller screen.
constexpr double kTallPhoneHeight = 568;

}  // namespace

bool Version::isIOSVersionGreaterThaniOS6_1() {
    return roundedFoundationVersion() > 993;
}

bool Version::isIOSVersionGreaterThaniOS7_1() {
    return roundedFoundationVersion() > 1047.25;
}

bool Version::isIOSVersionGreaterThanOrEqualiOS9() {
    return roundedFoundationVersion() > 1199;
}

bool Version::isIOSVersionGreaterThanOrEqualiOS10() {
    return isIOSVersionGreaterThanOrEqualiOS10(ui::Device::current().foundationVersion);
}

bool Version::isIOSVersionGreaterThanOrEqualiOS10(double foundationVersionNumber) {
    return std::floor(foundationVersionNumber) > 1299;
}

bool Version::isIOSVersionGreaterThanOrEqualiOS10_3() {
    return ui::Device::systemVersionAtLeast(10, 3);
}

bool Version::isIpad() {
    return ui::Device::current().idiom == ui::Idiom::Pad;
}

bool Version::isRTL() {
    // Systems after Foundation 1144.17 derive the direction from the root view's semantic content
    // attribute, older ones from the application; views here carry no such attribute, so both read
    // the direction the device is laid out in.
    return ui::Device::current().layoutDirection == ui::LayoutDirection::RightToLeft;
}

bool Version::isIPhoneLessThan5() {
    return isPhoneWithScreenHeight([](double height) { return height < kTallPhoneHeight; });
}

bool Version::isIPhoneGreaterThan5() {
    return isPhoneWithScreenHeight([](double height) { return height > kTallPhoneHeight; });
}
