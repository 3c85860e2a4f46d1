#pragma once
// Holds a delegate weakly and calls it only while it exists; optional operations are called only
// when the receiver says it implements them (see Protocol.h).
//
//     platform::WeakDelegate<PlayerDelegate> delegate_;
//     delegate_ = screen;                                      // a shared_ptr or weak_ptr
//     delegate_.call(&PlayerDelegate::playerDidStart);         // required: called when alive
//     delegate_.callOptional("playerDidChangeTitle:", &PlayerDelegate::playerDidChangeTitle, title);
//
// The delegate is kept alive for the duration of each call. A WeakDelegate is used from one thread
// at a time (its holder's queue); the calls run on the calling thread. Calls propagate what the
// delegate's operation throws; nothing else here throws.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/Protocol.h"

namespace platform {

template <class T>
class WeakDelegate {
    static_assert(std::is_base_of_v<Protocol, T>, "delegates derive from platform::Protocol");

public:
    WeakDelegate() = default;
    // From a std::shared_ptr or std::weak_ptr to T or a class derived from it.
    template <class Pointer>
    requires std::is_convertible_v<Pointer, std::weak_ptr<T>> WeakDelegate(Pointer&& delegate)
        : delegate_(std::forward<Pointer>(delegate)) {}

    void reset() { delegate_.reset(); }
    std::shared_ptr<T> lock() const { return delegate_.lock(); }
    explicit operator bool() const { return !delegate_.expired(); }

    // Whether a delegate is set, still exists and implements the optional operation `selector`.
    bool respondsTo(std::string_view selector) const {
        auto delegate = delegate_.lock();
        return delegate && delegate->respondsToSelector(selector);
    }

    // Calls a required operation when the delegate exists. Answers whether it was called (void
    // operations) or the operation's answer, if it was called.
    template <class Operation, class... Args>
    auto call(Operation operation, Args&&... args) const {
        return invokeIf(delegate_.lock(), operation, std::forward<Args>(args)...);
    }

    // Calls an optional operation when the delegate exists and responds to `selector`; answers as
    // call() does.
    template <class Operation, class... Args>
    auto callOptional(std::string_view selector, Operation operation, Args&&... args) const {
        auto delegate = delegate_.lock();
        if (delegate && !delegate->respondsToSelector(selector)) delegate.reset();
        return invokeIf(std::move(delegate), operation, std::forward<Args>(args)...);
    }

private:
    template <class Operation, class... Args>
    static auto invokeIf(std::shared_ptr<T> delegate, Operation operation, Args&&... args) {
        using Result = std::invoke_result_t<Operation, T&, Args...>;
        if constexpr (std::is_void_v<Result>) {
            if (!delegate) return false;
            std::invoke(operation, *delegate, std::forward<Args>(args)...);
            return true;
        } else {
            if (!delegate) return std::optional<Result>();
            return std::optional<Result>(std::invoke(operation, *delegate, std::forward<Args>(args)...));
        }
    }

    std::weak_ptr<T> delegate_;
};

}  // namespace platform
