#pragma once
// Binds work to an object owned by a std::shared_ptr without keeping it alive: the returned callable
// calls fn(target, args...) while the object exists and does nothing once it is gone. Use it for
// work posted to another queue instead of capturing a raw `this`:
//
//     queue.async(platform::bindWeak(weak_from_this(), [](Station& self) { self.refresh(); }));
//     timer = Timer(queue, 1s, Timer::Repeat::Once, platform::bindWeak(weak_from_this(), &Station::tick));
//
// The object is kept alive for the duration of each call. `fn` may be a member function pointer.
// Results are discarded. The callable may be called from any thread; what `fn` throws propagates.

#include <functional>
#include <memory>
#include <utility>

namespace platform {

template <class T, class F>
auto bindWeak(std::weak_ptr<T> target, F fn) {
    return [target = std::move(target), fn = std::move(fn)](auto&&... args) mutable {
        if (auto object = target.lock()) std::invoke(fn, *object, std::forward<decltype(args)>(args)...);
    };
}

}  // namespace platform
