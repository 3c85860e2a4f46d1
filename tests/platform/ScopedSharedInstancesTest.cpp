// The guard over every shared-instance slot: empty slots while it lives, the instances made in its
// life dropped the last made first, and the earlier instances back at its end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/SharedInstance.h"
#include "platform/runloop/Queue.h"
#include "platform/testing/ScopedSharedInstances.h"

namespace {

// The log of ended instances, shared by the tests and made at the first call.
std::vector<std::string>& destroyed() {
    static std::vector<std::string> names;
    return names;
}

// A shared instance that notes its end under its name.
template <char Name>
struct Noted {
    ~Noted() { destroyed().push_back(std::string(1, Name)); }
    static std::shared_ptr<Noted> shared() {
        // Each Name is a type of its own and so has its own slot; the maker runs only when that
        // slot is empty.
        return platform::SharedInstance<Noted>::get([] { return std::make_shared<Noted>(); });
    }
    // What the slot holds, without filling it.
    static std::shared_ptr<Noted> held() {
        // A full slot answers with its instance; an empty one calls the maker, which gives null.
        return platform::SharedInstance<Noted>::get([] { return std::shared_ptr<Noted>(); });
    }
};
using A = Noted<'A'>;
using B = Noted<'B'>;
using C = Noted<'C'>;

// Uses A on its way out.
struct UsesAAtItsEnd {
    // Fills A's slot while the guard is already emptying slots.
    ~UsesAAtItsEnd() { A::shared(); }
};

// Leaves work on the main queue that holds it and uses A.
struct LeavesWork {
    static std::shared_ptr<LeavesWork> shared() {
        return platform::SharedInstance<LeavesWork>::get([] {
            auto made = std::make_shared<LeavesWork>();
            // The closure owns the instance, which therefore outlives its slot until the work has
            // run.
            platform::Queue::main().async([made] { made->sawA = A::held(); });
            return made;
        });
    }
    // The body runs before sawA is released, so this entry comes ahead of A's own.
    ~LeavesWork() { destroyed().push_back(sawA ? "work saw A" : "work saw no A"); }
    std::shared_ptr<A> sawA;
};

class ScopedSharedInstancesTest : public ::testing::Test {
protected:
    ScopedSharedInstancesTest() { destroyed().clear(); }
};

TEST_F(ScopedSharedInstancesTest, EverySlotIsEmptyInsideAndHoldsItsEarlierInstanceAgainAfter) {
    // These copies keep the earlier instances alive, so the inequality below cannot fail through a
    // reused address.
    const auto earlierA = A::shared();
    const auto earlierB = B::shared();
    {
        platform::ScopedSharedInstances guard;
        EXPECT_FALSE(A::held());
        EXPECT_FALSE(B::held());
        EXPECT_NE(A::shared(), earlierA);
    }
    EXPECT_EQ(A::held(), earlierA);
    EXPECT_EQ(B::held(), earlierB);
    EXPECT_EQ(destroyed(), std::vector<std::string>{"A"}) << "the one made inside";
    // No guard surrounds this test, so the slots are emptied by hand lest the next tests find them
    // full.
    platform::SharedInstance<A>::exchange(nullptr);
    platform::SharedInstance<B>::exchange(nullptr);
}

TEST_F(ScopedSharedInstancesTest, TheInstancesOfItsLifeGoTheLastFilledFirstFakesAmongThem) {
    {
        platform::ScopedSharedInstances guard;
        A::shared();
        platform::SharedInstance<C>::exchange(std::make_shared<C>());  // a fake
        B::shared();
        A::shared();  // a use fills nothing
    }
    // Filled in the order A, C, B and dropped in reverse.
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"B", "C", "A"}));
    EXPECT_FALSE(A::held());
    EXPECT_FALSE(B::held());
    EXPECT_FALSE(C::held());
}

TEST_F(ScopedSharedInstancesTest, ASlotThatADestructorFillsIsEmptiedToo) {
    {
        platform::ScopedSharedInstances guard;
        platform::SharedInstance<UsesAAtItsEnd>::get([] { return std::make_shared<UsesAAtItsEnd>(); });
    }
    // The A made by the destructor was itself dropped before the guard ended.
    EXPECT_EQ(destroyed(), std::vector<std::string>{"A"});
    EXPECT_FALSE(A::held());
}

TEST_F(ScopedSharedInstancesTest, WorkAnInstanceLeftBehindEndsBeforeTheInstancesItUsesGo) {
    {
        platform::ScopedSharedInstances guard;
        A::shared();
        LeavesWork::shared();
    }
    // The work was still queued when the guard began to end, yet it found A in its slot: queued
    // work runs before the slots are emptied.
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"work saw A", "A"}));
    EXPECT_FALSE(A::held());
}

TEST_F(ScopedSharedInstancesTest, EmptyingFromAMarkKeepsWhatWasFilledBefore) {
    platform::ScopedSharedInstances guard;
    const auto a = A::shared();
    // The mark stands between A and B in the order of filling, so only B and C go, C first.
    const auto mark = platform::ScopedSharedInstances::mark();
    B::shared();
    C::shared();
    platform::ScopedSharedInstances::emptyFilledSince(mark);
    EXPECT_EQ(destroyed(), (std::vector<std::string>{"C", "B"}));
    EXPECT_EQ(A::held(), a);
    EXPECT_FALSE(B::held());
}

TEST_F(ScopedSharedInstancesTest, GuardsNest) {
    platform::ScopedSharedInstances outer;
    const auto a = A::shared();
    {
        platform::ScopedSharedInstances inner;
        EXPECT_FALSE(A::held());
        B::shared();
    }
    EXPECT_EQ(destroyed(), std::vector<std::string>{"B"});
    // The inner guard hid the outer guard's A and put the same instance back.
    EXPECT_EQ(A::held(), a);
    EXPECT_FALSE(B::held());
}

}  // namespace
