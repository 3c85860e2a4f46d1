#pragma once
// The slot of a process-wide instance made on first use, which a test can replace for a scope:
//
//   std::shared_ptr<Manager> Manager::sharedInstance() {
//       return platform::SharedInstance<Manager>::get([] { return std::make_shared<Manager>(); });
//   }
//   using ScopedSharedInstanceForTesting = platform::SharedInstance<Manager>::ScopedReplacement;
//
// The slot is never destroyed, so an instance still referenced by queued work at exit stays valid.
// Threads: any; the slot has its own lock, held while the first instance is made. Throws what the
// factory throws and std::bad_alloc.

#include <memory>
#include <mutex>
#include <utility>

namespace platform {

template <class T>
class SharedInstance {
public:
    SharedInstance() = delete;

    // The instance in the slot; `make()` fills an empty slot first.
    template <class Make>
    static std::shared_ptr<T> get(Make&& make) {
        std::lock_guard lock(mutex());
        auto& shared = slot();
        if (!shared) shared = make();
        return shared;
    }

    // Puts `replacement` in the slot (an empty one makes the next get() build a new instance) and
    // answers what was there.
    static std::shared_ptr<T> exchange(std::shared_ptr<T> replacement) {
        std::lock_guard lock(mutex());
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
};

}  // namespace platform
