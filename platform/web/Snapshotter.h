#pragma once
// Turns the visible view tree into the snapshot JSON the page draws (version 1):
//
//   {"v":1,"seq":412,"screen":{"w":375,"h":667,"idiom":"phone","scale":2,"rtl":false,"statusBar":true},
//    "focus":57,"app":{"state":"active","badge":0,"shortcuts":[{"type":"..","title":".."}]},
//    "windows":[{"id":1,"level":0,"key":true,"root":{node...}}]}
//
// "app" is null while no application runs; its state is active, inactive, background or terminated.
// Named images and images the image loader keeps in its disk cache get "i", their number in the
// image table (the page loads img/<i>); paths and cache keys never leave the process. A snapshot is
// made only when something changed since the last one (a view property, the tree, the screen, the
// focus, the application) and is identical to the last one sent: then there is nothing to send.
//
// Main thread only.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/web/ImageTable.h"

namespace web {

class Snapshotter {
public:
    explicit Snapshotter(ImageTable& images) : images_(images) {}

    // The next snapshot to send, or none when the tree did not change.
    std::optional<std::string> next();
    std::uint64_t seq() const { return seq_; }

private:
    ImageTable& images_;
    std::uint64_t seq_ = 0;
    std::optional<std::uint64_t> generation_;
    std::string frameKey_;
    std::string body_;
};

}  // namespace web
