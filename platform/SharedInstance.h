#pragma once
// The slot of a process-wide instance made on first use, which a test can replace for a scope:
//
//   std::shared_ptr<Manager> Manager::sharedInstance() {
//       return platform::SharedInstance<Manager>::get([] { return std::make_shared<Manager>(); });
//   }
//   using ScopedSharedInstanceForTesting = platform::SharedInstance<Manager>::ScopedReplacement;
//
// The slot is never destroyed, so an instance still referenced by queued work at exit stays valid.
// Every slot notes itself in SharedInstanceSlots when it is filled, so that a test's guard
// (platform/testing/ScopedSharedInstances.h) empties them all, the last filled first.
// Threads: any; the slot has its own lock, held while the first instance is made. Throws what the
// factory throws and std::bad_alloc.

#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace platform {

// The slots that hold an instance, in the order they were filled. Thread-safe; a slot's lock is
// taken before this registry's, never after.
class SharedInstanceSlots {
public:
    // What the registry can do with a slot whatever its type.
    struct Slot {
        // Empties the slot and answers what it held.
        std::shared_ptr<void> (*take)();
        // Puts back what take() answered.
        void (*put)(std::shared_ptr<void>);
    };
    struct Filled {
        const Slot* slot;
        // Grows with each fill of any slot (fillCount()).
        std::uint64_t fill;
    };

    SharedInstanceSlots() = delete;

    // The filled slots, the first filled first.
    static std::vector<Filled> filled();
    // How many times a slot was filled so far: the fill number of the next one.
    static std::uint64_t fillCount();

    // For SharedInstance: `slot` now holds an instance (or none).
    static void noteFilled(const Slot& slot);
    static void noteEmptied(const Slot& slot);
};

template <class T>
class SharedInstance {
public:
    SharedInstance() = delete;

    // The instance in the slot; `make()` fills an empty slot first (an empty answer leaves it empty).
    template <class Make>
    static std::shared_ptr<T> get(Make&& make) {
        std::lock_guard lock(mutex());
        auto& shared = slot();
        if (!shared) {
            shared = make();
            if (shared) SharedInstanceSlots::noteFilled(registered());
        }
        return shared;
    }

    // Puts `replacement` in the slot (an empty one makes the next get() build a new instance) and
    // answers what was there.
    static std::shared_ptr<T> exchange(std::shared_ptr<T> replacement) {
        std::lock_guard lock(mutex());
        if (replacement) {
            SharedInstanceSlots::noteFilled(registered());
        } else if (slot()) {
            SharedInstanceSlots::noteEmptied(registered());
        }
        return std::exchange(slot(), std::move(replacement));
    }

    // Replaces the instance while alive, then puts the previous one back.
    class ScopedReplacement {
    public:
        explicit ScopedReplacement(std::shared_ptr<T> replacement = std::make_shared<T>())
            : replacement_(replacement), previous_(exchange(std::move(replacement))) {}
        ~ScopedReplacement() { exchange(std::move(previous_)); }
        ScopedReplacement(const ScopedReplacement&) = delete;
        ScopedReplacement& operator=(const ScopedReplacement&) = delete;

        // The instance installed; not for an empty replacement.
        T& instance() const { return *replacement_; }

    private:
        std::shared_ptr<T> replacement_;
        std::shared_ptr<T> previous_;
    };

private:
    static std::mutex& mutex() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static std::shared_ptr<T>& slot() {
        static auto* shared = new std::shared_ptr<T>;
        return *shared;
    }
    static const SharedInstanceSlots::Slot& registered() {
        static const SharedInstanceSlots::Slot registered{
            [] { return std::shared_ptr<void>(exchange(nullptr)); },
            [](std::shared_ptr<void> instance) {
                exchange(std::static_pointer_cast<T>(std::move(instance)));
            }};
        return registered;
    }
};

}  // namespace platform
