// The interface manager: the shortcuts act at once on the screen that owns the menu, or after their
// delays when it is not there yet (and are dropped when it is still missing then); a station always
// waits 0.5 s, closes a menu that closes and opens the player; the references are weak.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "app/launch/ZKIInterfaceManager.h"
#include "platform/ui/test/Harness.h"
#include "tests/app/InterfaceScreens.h"

namespace {

using apptest::Screens;

class InterfaceManager : public ::testing::Test {
protected:
    std::shared_ptr<Screens> screens(bool closesMenu = true) {
        return std::make_shared<Screens>(harness_, closesMenu);
    }
    static std::shared_ptr<ENTRadio> radio(std::int64_t id) {
        auto radio = std::make_shared<ENTRadio>();
        radio->setObjectID(id);
        return radio;
    }

    ui::test::Harness harness_;
};

using Strings = std::vector<std::string>;

TEST_F(InterfaceManager, ShortcutsWaitForTheScreenThatOwnsTheMenuOnlyWhenItIsNotThereYet) {
    struct Case {
        void (ZKIInterfaceManager::*operation)();
        const char* atOnce;
        const char* late;
    };
    const Case cases[] = {
        {&ZKIInterfaceManager::openRecentscShotcutHandler, "recents at 0", "recents at 1"},
        {&ZKIInterfaceManager::openFavoritescShotcutHandler, "favorites at 0", "favorites at 0.5"},
        {&ZKIInterfaceManager::openSearchShotcutHandler, "search at 0", "search at 0.5"},
    };
    for (const auto& c : cases) {
        ZKIInterfaceManager::ScopedSharedInstanceForTesting manager;
        auto& interface = manager.instance();
        // The screens are loaded: at once.
        auto loaded = screens();
        interface.setDelegate(loaded);
        (interface.*c.operation)();
        EXPECT_EQ(loaded->calls, Strings{c.atOnce});

        // A cold start: the screen sets itself before the delay ends.
        interface.setDelegate({});
        auto late = screens();
        (interface.*c.operation)();
        interface.setDelegate(late);
        harness_.advance(0.49);
        EXPECT_TRUE(late->calls.empty()) << c.late;
        harness_.advance(1);
        EXPECT_EQ(late->calls, Strings{c.late});

        // Still missing when the delay ends: dropped, and not retried.
        interface.setDelegate({});
        (interface.*c.operation)();
        harness_.advance(1.5);
        interface.setDelegate(late);
        harness_.advance(5);
        EXPECT_EQ(late->calls, Strings{c.late});
    }
}

TEST_F(InterfaceManager, AStationWaitsHalfASecondThenClosesTheMenuAndOpensThePlayer) {
    ZKIInterfaceManager::ScopedSharedInstanceForTesting manager;
    auto& interface = manager.instance();
    auto phone = screens(/*closesMenu=*/true);
    interface.setDelegate(phone);
    interface.setMainDelegate(phone);
    // Two links in quick succession: both run, neither cancels the other.
    interface.openPlayerHandlerWithRadio(radio(123));
    harness_.advance(0.2);
    interface.openPlayerHandlerWithRadio(radio(55));
    harness_.advance(0.29);
    EXPECT_TRUE(phone->calls.empty());
    harness_.advance(0.5);
    EXPECT_EQ(phone->calls,
              (Strings{"closeMenu at 0.5", "player 123 at 0.5", "closeMenu at 0.7", "player 55 at 0.7"}));

    // A menu that does not close (the tablet's) is not asked to; the main screen set after the call
    // still opens the player.
    ZKIInterfaceManager::ScopedSharedInstanceForTesting other;
    auto tablet = screens(/*closesMenu=*/false);
    other.instance().setDelegate(tablet);
    other.instance().openPlayerHandlerWithRadio(radio(7));
    other.instance().setMainDelegate(tablet);
    harness_.advance(0.5);
    EXPECT_EQ(tablet->calls, Strings{"player 7 at 0.5"});
}

TEST_F(InterfaceManager, HoldsItsScreensWeaklyAndMakesOneSharedInstance) {
    ZKIInterfaceManager::ScopedSharedInstanceForTesting manager;
    EXPECT_EQ(ZKIInterfaceManager::sharedInstance().get(), &manager.instance());
    auto phone = screens();
    manager.instance().setDelegate(phone);
    manager.instance().setMainDelegate(phone);
    manager.instance().openPlayerHandlerWithRadio(radio(1));
    const std::weak_ptr<Screens> gone = phone;
    phone.reset();
    EXPECT_TRUE(gone.expired());
    EXPECT_FALSE(manager.instance().delegate());
    EXPECT_FALSE(manager.instance().mainDelegate());
    // Nothing to call when the delay ends, and nothing breaks.
    harness_.advance(1);
}

}  // namespace
