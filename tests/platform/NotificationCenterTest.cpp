/*
 * Posts notifications by name to a NotificationCenter and checks who is called, in which order and
 * on which thread. Registration returns a token that owns the observer: while the token lives the
 * observer is called, and dropping or resetting it ends that. The tests change registrations
 * during a delivery, from a second thread and after the centre is destroyed, and let an observer
 * throw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>

#include "platform/notifications/NotificationCenter.h"
#include "tests/support/PlatformTestSupport.h"

namespace {

using platform::Notification;
using platform::NotificationCenter;
using platformtest::Record;
using platformtest::waitFor;

constexpr const char* kLogin = "K_LOGIN_CHANGE_NOTIFICATION";
constexpr const char* kFavourites = "K_FAVOURITES_CHANGE_NOTIFICATION";

TEST(NotificationCenter, DeliversByNameInRegistrationOrderOnThePostingThread) {
    NotificationCenter center;
    Record record;
    std::thread::id deliveredOn;
    auto note = [&](const char* who) {
        // The name is captured by value because the returned observer outlives this call's
        // parameter; the record and the thread id are shared by all three observers.
        return [&, who](const Notification& n) {
            record.add(std::string(who) + " " + n.name + " " + n.userInfo.dump());
            deliveredOn = std::this_thread::get_id();
        };
    };
    // The tokens are kept in variables although only some are read again, since a discarded token
    // would remove its observer at once.
    auto second = center.addObserver(kLogin, note("second"));
    auto favourites = center.addObserver(kFavourites, note("favourites"));
    auto third = center.addObserver(kLogin, note("third"));

    center.post(kLogin, {{"user", "ann"}});
    center.post("K_UNKNOWN_NOTIFICATION");
    EXPECT_EQ(record.items(), (std::vector<std::string>{
                                  "second K_LOGIN_CHANGE_NOTIFICATION {\"user\":\"ann\"}",
                                  "third K_LOGIN_CHANGE_NOTIFICATION {\"user\":\"ann\"}",
                              }));
    // The callback ran before post returned, so the plain variable can be read here without
    // waiting.
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());

    std::thread::id posterId;
    std::thread poster([&] {
        posterId = std::this_thread::get_id();
        center.post(kFavourites);
    });
    poster.join();
    // A post without user info reaches the observer as JSON null, which dumps as "null". Joining
    // the poster first makes its record and thread id readable here.
    EXPECT_EQ(record.items().back(), "favourites K_FAVOURITES_CHANGE_NOTIFICATION null");
    EXPECT_EQ(deliveredOn, posterId);
}

TEST(NotificationCenter, ObserversRemovedOrAddedDuringADeliveryAreSafe) {
    NotificationCenter center;
    Record record;
    // Declared before the observers because the callback of self captures these variables by
    // reference and changes them while it runs.
    NotificationCenter::Token self, earlier, later, added;
    earlier = center.addObserver(kLogin, [&](const Notification&) { record.add("earlier"); });
    self = center.addObserver(kLogin, [&](const Notification&) {
        record.add("self");
        center.removeObserver(self);  // itself
        earlier.reset();              // one already called
        later.reset();                // one not called yet: skipped
        added = center.addObserver(kLogin, [&](const Notification&) { record.add("added"); });
    });
    later = center.addObserver(kLogin, [&](const Notification&) { record.add("later"); });

    center.post(kLogin);
    EXPECT_EQ(record.items(), (std::vector<std::string>{"earlier", "self"}));
    // Of the first four only added is still registered. It was not called by the post that
    // registered it, but it is by this one.
    center.post(kLogin);
    EXPECT_EQ(record.items(), (std::vector<std::string>{"earlier", "self", "added"}));
    EXPECT_FALSE(self);
    EXPECT_FALSE(later);
}

TEST(NotificationCenter, DroppedTokensRemoveObserversEvenAfterTheCentreIsGone) {
    // Held in an optional so the centre can be destroyed at a chosen moment, before a token that
    // came from it.
    std::optional<NotificationCenter> center(std::in_place);
    int calls = 0;
    {
        auto token = center->addObserver(kLogin, [&](const Notification&) { ++calls; });
        center->post(kLogin);
    }
    center->post(kLogin);
    EXPECT_EQ(calls, 1);

    auto outliving = center->addObserver(kLogin, [&](const Notification&) { ++calls; });
    center.reset();
    outliving.reset();
}

// One thread is held inside the observer while another removes it. Removal must return only after
// that delivery has ended, since the caller may then destroy what the observer uses.
TEST(NotificationCenter, RemovalWaitsForADeliveryInFlightOnAnotherThread) {
    NotificationCenter center;
    std::atomic<bool> entered{false};
    std::atomic<bool> release{false};
    std::atomic<bool> deliveryEnded{false};
    std::atomic<int> mainThreadDeliveries{0};
    auto mainThread = std::this_thread::get_id();
    auto token = center.addObserver(kLogin, [&](const Notification&) {
        // Posts from the test thread are probes and must return at once; only the poster's
        // delivery waits for release.
        if (std::this_thread::get_id() == mainThread) {
            ++mainThreadDeliveries;
            return;
        }
        entered = true;
        EXPECT_TRUE(waitFor([&] { return release.load(); }));
        deliveryEnded = true;
    });
    std::thread poster([&] { center.post(kLogin); });
    ASSERT_TRUE(waitFor([&] { return entered.load(); }));

    std::atomic<bool> endedBeforeRemovalReturned{false};
    std::thread remover([&] {
        center.removeObserver(token);
        // Read directly after the removal returns: true here means the removal waited for the
        // blocked delivery.
        endedBeforeRemovalReturned = deliveryEnded.load();
    });
    // Once a post from here no longer reaches the observer, the remover is inside the removal.
    ASSERT_TRUE(waitFor([&] {
        // A count that did not move means the observer was not called.
        int before = mainThreadDeliveries.load();
        center.post(kLogin);
        return mainThreadDeliveries.load() == before;
    }));
    release = true;
    remover.join();
    poster.join();
    EXPECT_TRUE(endedBeforeRemovalReturned.load());
}

TEST(NotificationCenter, AThrowingObserverDoesNotStopTheOthers) {
    platformtest::CapturedLog log;
    NotificationCenter center;
    int reached = 0;
    // Registered first, so the exception comes before the second observer's turn.
    auto thrower =
        center.addObserver(kLogin, [](const Notification&) { throw std::runtime_error("observer"); });
    auto next = center.addObserver(kLogin, [&](const Notification&) { ++reached; });
    center.post(kLogin);
    EXPECT_EQ(reached, 1);
    EXPECT_NE(log.text().find("observer"), std::string::npos);
}

TEST(NotificationCenter, DefaultCentreDelivers) {
    int calls = 0;
    // The default centre is shared by the whole process; the token takes this observer out again
    // when the test ends.
    auto token =
        NotificationCenter::defaultCenter().addObserver(kLogin, [&](const Notification&) { ++calls; });
    NotificationCenter::defaultCenter().post(kLogin);
    EXPECT_EQ(calls, 1);
}

}  // namespace
