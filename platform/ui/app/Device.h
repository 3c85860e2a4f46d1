#pragma once
// The device the interface runs on: its idiom (phone or tablet), its main screen, the system version
// it answers, its region, layout direction and interface orientation. The idiom is fixed for a run;
// the screen size follows the window the interface is drawn in.
//
// This build answers as a device of the OS 10.3 class ("10.3", Foundation version 1349); tests set
// other versions for the older branches of the screens. The status bar is 20 points high at the top
// of the screen; the windows' root screens start below it unless the application hides it.
//
//     ui::Device::Scoped device{ui::Device::tablet()};
//     if (ui::Device::current().idiom == ui::Idiom::Pad) ...
//
// Main thread only. Nothing here throws except std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/app/Version.h"
#include "platform/ui/views/Geometry.h"

namespace ui {

enum class Idiom { Phone = 0, Pad = 1 };

enum class InterfaceOrientation {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeRight = 3,
    LandscapeLeft = 4
};

// Whether the interface in `orientation` is wider than tall (left or right).
constexpr bool isLandscape(InterfaceOrientation orientation) {
    return orientation == InterfaceOrientation::LandscapeLeft ||
           orientation == InterfaceOrientation::LandscapeRight;
}

enum class LayoutDirection { LeftToRight = 0, RightToLeft = 1 };

struct Screen {
    Size size{375, 667};
    // Pixels per point.
    double scale = 2;

    Rect bounds() const { return {{0, 0}, size}; }
    // The screen less the status bar (while the running application shows it): where windows put
    // their root screens and full-screen presentations.
    Rect applicationFrame() const;
    // The screen's size as the interface in `orientation` has it: the longer side across in
    // landscape, the shorter one otherwise.
    Size sizeFor(InterfaceOrientation orientation) const;
    // The current device's screen.
    static const Screen& main();
};

struct Device {
    static constexpr double kStatusBarHeight = 20;

    Idiom idiom = Idiom::Phone;
    Screen screen;
    std::string model = "Linux";
    std::string systemName = "Linux";
    // Compared component by component: "10.3" is below "10.10".
    std::string systemVersion = "10.3";
    double foundationVersion = Version::kFoundationVersionNumber;
    LayoutDirection layoutDirection = LayoutDirection::LeftToRight;
    // Upper case ("US"), from the user's locale.
    std::string regionCode = "US";
    InterfaceOrientation orientation = InterfaceOrientation::Portrait;

    static Device phone(double width = 375, double height = 667);
    static Device tablet(double width = 768, double height = 1024);
    // A phone with the screen size, model and region of this machine (platform::DeviceFacts).
    static Device fromSystem();

    static const Device& current();
    // Whether the system version is `major`.`minor` or later.
    static bool systemVersionAtLeast(int major, int minor = 0);
    // Changes the current interface orientation, posting the will-change and did-change
    // notifications around it (nothing when it does not change).
    static void setInterfaceOrientation(InterfaceOrientation orientation);
    // The screen follows the window it is drawn in (a browser viewport); the idiom stays.
    static void setScreenSize(Size size);
    // Fixes the idiom for the run: the renderer's auto profile does it once, from the first viewport.
    static void setIdiom(Idiom idiom);

    // Installs `device` as current() for its life and restores the previous one.
    class Scoped {
    public:
        explicit Scoped(Device device);
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;

    private:
        std::unique_ptr<Device> device_;
        Device* previous_;
    };
};

}  // namespace ui
