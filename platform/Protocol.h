#pragma once
// The base of every delegate (and data source) protocol that has optional operations.
//
// A protocol declares its operations as virtual functions, with empty (or default-answer) bodies for
// the optional ones. A receiver overrides the operations it implements and, for the optional ones,
// says so in respondsToSelector(), naming each by its selector text:
//
//     class PlayerDelegate : public platform::Protocol {
//     public:
//         virtual void playerDidStart() = 0;                       // required
//         virtual void playerDidChangeTitle(const std::string&) {}  // optional
//     };
//     class Screen : public PlayerDelegate {
//         bool respondsToSelector(std::string_view s) const override { return s == "playerDidChangeTitle:"; }
//         ...
//     };
//
// Callers reach a delegate through WeakDelegate, which asks before calling an optional operation.
// respondsToSelector() must be thread-safe and must not throw.

#include <string_view>

namespace platform {

class Protocol {
public:
    virtual ~Protocol() = default;

    // Whether the receiver implements the optional operation named `selector`. By default it
    // implements none.
    virtual bool respondsToSelector(std::string_view selector) const { return false; }
};

}  // namespace platform
