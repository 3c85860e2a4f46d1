#pragma once
// The screens' side of the interface manager, for the tests of what links and shortcuts open.

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/launch/ZKIInterfaceDelegate.h"
#include "app/launch/ZKIMainInterfaceDelegate.h"
#include "platform/ui/runtime/Script.h"
#include "platform/ui/test/Harness.h"

namespace apptest {

// The screens' side: each operation noted with the time it ran at, in seconds from the screens' making.
class Screens : public ZKIInterfaceDelegate, public ZKIMainInterfaceDelegate {
public:
    Screens(ui::test::Harness& harness, bool closesMenu)
        : harness_(harness), start_(harness.clock().now()), closesMenu_(closesMenu) {}

    void openRecentsDelegateHandler() override { note("recents"); }
    void openFavoritesDelegateHandler() override { note("favorites"); }
    void openSearchDelegateHandler() override { note("search"); }
    void closeLeftMenuDelegateHandler() override { note("closeMenu"); }
    void openPlayerDelegateHandlerWithRadio(const std::shared_ptr<ENTStreamableObject>& radio) override {
        note("player " + std::to_string(radio->objectID().value_or(-1)));
    }
    bool respondsToSelector(std::string_view selector) const override {
        return closesMenu_ && selector == "closeLeftMenuDelegateHandler";
    }

    // Forgets the calls and counts time from now.
    void restart() {
        calls.clear();
        start_ = harness_.clock().now();
    }

    std::vector<std::string> calls;

private:
    void note(const std::string& call) {
        const std::chrono::duration<double> elapsed = harness_.clock().now() - start_;
        calls.push_back(call + " at " + ui::Script::formatNumber(elapsed.count()));
    }

    ui::test::Harness& harness_;
    platform::Clock::TimePoint start_;
    bool closesMenu_;
};

}  // namespace apptest
