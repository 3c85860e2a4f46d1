#pragma once
// What the desktop hands the application from outside (`orbelin --open URL`, `orbelin --shortcut
// TYPE`, the desktop entry's links and actions), checked before the application sees any of it:
//
// - a link of one of the application's schemes (schemes(): the recents widget's, the only one whose
//   links it takes on the system it answers as) goes to the application as a link;
// - an http or https link whose host is one of the configuration's "universal_links"."hosts" goes as
//   a web page the user was reading (a universal link);
// - a shortcut type must be one of the application's four home-screen shortcuts;
//
// anything else is refused with the reason: other schemes, other hosts, texts longer than 4,096
// bytes or holding blanks, controls or non-ASCII characters.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/app/AppDelegate.h"

namespace app {

class DesktopLinks {
public:
    struct Delivery {
        enum class Kind { Link, WebPage, Shortcut };
        Kind kind = Kind::Link;
        std::string value;
    };

    // Lower case.
    static std::vector<std::string> schemes();
    static std::vector<std::string> universalLinkHosts();

    // How the application takes `url`; none, with the reason in `why`, when it refuses it.
    static std::optional<Delivery> link(const std::string& url, std::string* why = nullptr);
    static std::optional<Delivery> shortcut(const std::string& type, std::string* why = nullptr);

    // The delivery as what starts the application.
    static ui::LaunchOptions launchOptions(const Delivery& delivery);
    // Hands the delivery to the running application; what it answered (false without one).
    static bool deliver(const Delivery& delivery);
};

}  // namespace app
