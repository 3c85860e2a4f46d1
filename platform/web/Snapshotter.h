#pragma once
// Turns the visible view tree into the snapshot JSON the page draws (version 1):
//
//   {"v":1,"seq":412,"screen":{"w":375,"h":667,"idiom":"phone","scale":2,"rtl":false,"statusBar":true,
//    "statusBarStyle":"default"},"focus":57,
//    "app":{"state":"active","badge":0,"shortcuts":[{"type":"..","title":".."}]},
//    "log":["select 3","select 5"],"clip":{"n":2,"s":"I'm listening to Jazz FM with Orbelin!"},
//    "toolbar":true,"windows":[{"id":1,"level":0,"key":true,"root":{node...}}]}
//
// "app" is null while no application runs; its state is active, inactive, background or terminated.
// The status bar shows unless the application hides it, in its style ("default": dark text on a
// light bar, "light": light text on a dark one). "log" holds the last entries of the tool's log
// (kLogEntries), when the tool has one. "clip" is the pasteboard's last copy and its number, once
// anything was copied: the page puts a copy made after it loaded on the browser's clipboard.
// "toolbar" is there, true, when the page is to show its developer toolbar.
// Named images and images the image loader keeps in its disk cache get "i", their number in the
// image table (the page loads img/<i>); paths and cache keys never leave the process. A snapshot is
// made only when something changed since the last one (a view property, the tree, the screen, the
// focus, the application) and is identical to the last one sent: then there is nothing to send.
//
// Beside each snapshot but the first, its changes since the one before, which a page that drew that
// one draws instead of the whole tree:
//
//   {"v":1,"seq":413,"base":412,"screen":{...},"focus":57,"app":{...},"log":[...],
//    "windows":[{"id":1,"level":0,"key":true,"root":17}],
//    "nodes":[{node...,"c":[18,19]}],"gone":[20,21]}
//
// "windows" name their root nodes by id; "nodes" holds every node that is new or differs from the
// last snapshot's, each with its own values and its children as ids in order (a view moved to
// another parent shows in both parents' lists); "gone" the ids of the nodes no longer in the tree.
//
// The cost of a snapshot follows what changed, not the size of the tree: only the views marked as
// changed (View::needsRedraw) and the paths down to them are looked at, and a view new to the tree
// with all of its own. The nodes are kept written, as an immutable tree shared from one snapshot to
// the next, from which the whole snapshot is written only when a reader needs it, on its own thread.
//
// Looking clears the views' marks, so one snapshotter at a time follows a tree. Main thread only,
// but for the writing of a whole snapshot.
//
// A view that changes what it draws without marking itself leaves the page a stale picture of it.
// Tests look for that: with the check on, every look ends with a comparison of the tree kept with
// the tree written afresh (staleView()), and a difference goes to the reporter, once for as long as
// it stays the same. The environment's ZKX_CHECK_SNAPSHOTS=1 turns it on, the log being the reporter
// ("stale snapshot: " and the difference), as the browser tests run their programs; a test fixture
// installs a reporter of its own (ScopedCheckForTesting).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/web/ImageTable.h"

namespace ui {
class View;
}

namespace web {

class Snapshotter {
public:
    // The entries of a tool's log, oldest first.
    using Log = std::function<std::vector<std::string>()>;
    static constexpr std::size_t kLogEntries = 50;

    explicit Snapshotter(ImageTable& images, Log log = nullptr, bool toolbar = false);
    ~Snapshotter();
    Snapshotter(const Snapshotter&) = delete;
    Snapshotter& operator=(const Snapshotter&) = delete;

    struct Snapshot {
        // Writes the whole tree; it holds what it writes, immutable, and may run on any thread.
        std::function<std::string()> whole;
        // What changed since the snapshot before; empty for the first.
        std::string changes;
    };

    // The next snapshot to send, or none when the tree did not change.
    std::optional<Snapshot> next();
    std::uint64_t seq() const { return seq_; }

    // Where the tree as the last look kept it differs from the tree as it is now, written afresh:
    // the first view that differs, by its path from its window (a view's test id, or its kind and
    // its place among its superview's subviews), and the field, with what was sent and what it is
    // now; none when they agree. Leaves the views' marks as they are.
    std::optional<std::string> staleView();

    // Whether the check is on.
    static bool checksStaleViews();
    // The reporter of differences while the check is on.
    using StaleReporter = std::function<void(const std::string& difference)>;
    // Turns the check on for every snapshotter, with `reporter`, while it lives.
    class ScopedCheckForTesting {
    public:
        explicit ScopedCheckForTesting(StaleReporter reporter);
        ~ScopedCheckForTesting();
        ScopedCheckForTesting(const ScopedCheckForTesting&) = delete;
        ScopedCheckForTesting& operator=(const ScopedCheckForTesting&) = delete;

    private:
        StaleReporter previous_;
    };
    // How many snapshotters there are now, for a fixture's that steps aside while a test's follows the tree.
    static std::size_t countForTesting();

private:
    struct Node;
    struct Look;
    using NodePtr = std::shared_ptr<const Node>;

    std::optional<Snapshot> lookAtTree();
    NodePtr visit(ui::View& view, Look& look);
    std::string head(const ui::View& view);
    void forget(std::uint64_t id, const Look& look, std::string& gone);
    std::optional<std::string> staleBelow(const ui::View& view, const NodePtr& kept, const std::string& at);

    ImageTable& images_;
    Log log_;
    bool toolbar_ = false;
    std::uint64_t seq_ = 0;
    std::optional<std::uint64_t> generation_;
    std::string frameKey_;
    // The last snapshot's windows, as its changes list them.
    std::string windowsKey_;
    std::vector<std::uint64_t> windowRoots_;
    // The last snapshot's nodes by id.
    std::unordered_map<std::uint64_t, NodePtr> nodes_;
    // The difference the check reported last.
    std::optional<std::string> reportedStale_;
};

}  // namespace web
