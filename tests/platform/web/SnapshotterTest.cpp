/*
 * Drives a snapshotter over a live view tree and checks the JSON it makes for the page: the whole
 * snapshot, and the changes that lead to it from the one before. Helpers stand in for the page:
 * they flatten a whole snapshot into nodes by id and apply changes to such a picture, and both
 * ways must end in the same picture. Since changes build on the previous snapshot, a test has to
 * take the snapshots in order and carry its picture along. Other tests cover views that change
 * without marking themselves, the channel that serves readers who are behind, and the text, paths
 * and keys that must stay out of the JSON.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "platform/runloop/Queue.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/lists/TableView.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/test/Harness.h"
#include "platform/ui/views/Animation.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/web/SnapshotChannel.h"
#include "platform/web/Snapshotter.h"
#include "tests/support/TempDir.h"

namespace {

using nlohmann::json;

// The search goes depth first and returns a pointer into the JSON passed in, so that document must
// outlive the result. Null means that no node has the id.
const json* findNode(const json& node, const std::string& testId) {
    if (node.value("n", "") == testId) return &node;
    for (const auto& child : node["c"]) {
        if (const json* found = findNode(child, testId)) return found;
    }
    return nullptr;
}

// Each call of next() compares the present state with what was last sent, so a result means there
// is something new and an empty one means there is not.
TEST(WebSnapshotter, SendsAChangedTreeOnceAndNothingWhenNothingChanged) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setTestId("demo.label");
    label->setText("one");
    h.window()->addSubview(label);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto first = snapshotter.next();
    ASSERT_TRUE(first);
    const json snapshot = json::parse(first->whole());
    EXPECT_EQ(snapshot["v"], 1);
    EXPECT_EQ(snapshot["seq"], 1);
    // JSON objects compare by content, so the order of the keys does not matter here, but an extra
    // or missing field fails the test.
    EXPECT_EQ(snapshot["screen"], json::parse(R"({"w":375.0,"h":667.0,"idiom":"phone","scale":2.0,"rtl":false,
                                                  "statusBar":true,"statusBarStyle":"default"})"));
    EXPECT_FALSE(snapshot.contains("log"));
    EXPECT_EQ((*findNode(snapshot["windows"][0]["root"], "demo.label"))["tx"]["s"], "one");
    EXPECT_FALSE(snapshotter.next());

    // A change and its undoing before the next turn: the same JSON, nothing to send.
    label->setText("two");
    label->setText("one");
    EXPECT_FALSE(snapshotter.next());

    label->setText("two");
    auto second = snapshotter.next();
    ASSERT_TRUE(second);
    // Only snapshots that are really sent take a number: next() has run four times by now, yet
    // this is number 2.
    EXPECT_EQ(json::parse(second->whole())["seq"], 2);

    // The focus is part of what the page sees.
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 40, 100, 30});
    h.window()->addSubview(field);
    // Adding the field is itself a change. It is taken here so that the next snapshot can only
    // come from the focus.
    ASSERT_TRUE(snapshotter.next());
    field->becomeFirstResponder();
    auto focused = snapshotter.next();
    ASSERT_TRUE(focused);
    EXPECT_EQ(json::parse(focused->whole())["focus"], field->id());

    // So is each copy to the pasteboard, the same text again included, numbered.
    ui::Pasteboard::ScopedGeneralForTesting pasteboard;
    EXPECT_FALSE(json::parse(focused->whole()).contains("clip"));
    // The second round copies the same text, so only the number n differs. Without it the JSON
    // would be equal to the last one and the page would not hear of the second copy.
    for (const auto n : {1, 2}) {
        pasteboard.instance().setString("Listen with me");
        auto copied = snapshotter.next();
        ASSERT_TRUE(copied);
        EXPECT_EQ(json::parse(copied->whole())["clip"], (json{{"n", n}, {"s", "Listen with me"}}));
    }
}

// A page's picture of a snapshot: its nodes by id, each with its children as ids, and its windows.
struct Drawn {
    // Children are held as ids and not as nested nodes, so a change inside a child leaves its
    // parent's entry as it was.
    std::map<std::uint64_t, json> nodes;
    // As in the snapshot, but with each window's root given by its id.
    json windows;
    bool operator==(const Drawn&) const = default;
};

// Takes the node by value because its child list is rewritten. A box 5 with labels 6 and 7 nested
// in it becomes three entries: 5 with the list [6, 7], then 6 and 7 on their own.
void addNodes(json node, std::map<std::uint64_t, json>& into) {
    json ids = json::array();
    for (auto& child : node.value("c", json::array())) {
        ids.push_back(child["id"]);
        addNodes(child, into);
    }
    // A node that came without a child list stays without one; adding an empty list would make it
    // differ from the same node in a set of changes.
    if (node.contains("c")) node["c"] = ids;
    into[node["id"].get<std::uint64_t>()] = node;
}

Drawn drawnWhole(const json& snapshot) {
    Drawn drawn;
    drawn.windows = snapshot["windows"];
    for (auto& window : drawn.windows) {
        addNodes(window["root"], drawn.nodes);
        // The root's nodes are already stored, so its id is enough, which is also how a set of
        // changes names the root.
        window["root"] = window["root"]["id"];
    }
    return drawn;
}

// What a page that drew `before` draws from `changes`.
Drawn drawnChanges(Drawn before, const json& changes) {
    // A node in the changes replaces the old entry as a whole and is not merged with it, so it has
    // to carry all of its fields, not just those that differ.
    for (const auto& node : changes["nodes"]) before.nodes[node["id"].get<std::uint64_t>()] = node;
    for (const auto& id : changes["gone"]) before.nodes.erase(id.get<std::uint64_t>());
    // The list of windows comes complete with each set of changes, so it is taken over as it is.
    before.windows = changes["windows"];
    return before;
}

// Each step checks two things: that exactly the expected nodes are sent, and that a page which
// only ever applied changes holds the same picture as one that loads the whole snapshot.
TEST(WebSnapshotter, ChangesHoldTheNodesThatChangedAndDrawWhatTheWholeSnapshotDraws) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto box = std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200});
    auto first = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    auto second = std::make_shared<ui::Label>(ui::Rect{0, 20, 100, 20});
    auto third = std::make_shared<ui::Label>(ui::Rect{0, 40, 100, 20});
    first->setText("one");
    second->setText("two");
    third->setText("three");
    box->addSubview(first);
    box->addSubview(second);
    h.window()->addSubview(box);
    const auto root = h.window()->id();
    web::ImageTable images;
    web::Snapshotter snapshotter(images);
    auto whole = snapshotter.next();
    ASSERT_TRUE(whole);
    // An empty string stands for no changes, so it must not be parsed as JSON. Later snapshots in
    // this test do carry changes.
    EXPECT_TRUE(whole->changes.empty()) << "the first snapshot has nothing to change";
    Drawn drawn = drawnWhole(json::parse(whole->whole()));

    using Ids = std::set<std::uint64_t>;
    // The sets hold the ids a step should send and the ids that should leave the page. A view that
    // moves belongs in neither unless its own node differs.
    struct Step {
        const char* name;
        std::function<void()> change;
        Ids changed;
        Ids gone;
    };
    // The steps run in order on one tree, and each expects the state its predecessors left. When
    // the third label moves from the box to the window, the two parents are sent because their
    // child lists differ, while the label's own node is unchanged. By the time the box is hidden
    // only the first label is left in it, so only that one goes.
    const Step steps[] = {
        {"a label's text", [&] { first->setText("uno"); }, {first->id()}, {}},
        {"a view added", [&] { box->addSubview(third); }, {box->id(), third->id()}, {}},
        {"a view moved to another parent", [&] { h.window()->addSubview(third); }, {box->id(), root}, {}},
        {"views in another order", [&] { box->insertSubview(second, 0); }, {box->id()}, {}},
        {"a view removed", [&] { second->removeFromSuperview(); }, {box->id()}, {second->id()}},
        {"a view hidden, its subviews left out", [&] { box->setHidden(true); }, {box->id()}, {first->id()}},
        {"shown again", [&] { box->setHidden(false); }, {box->id(), first->id()}, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        auto snapshot = snapshotter.next();
        ASSERT_TRUE(snapshot);
        const json changes = json::parse(snapshot->changes);
        const json full = json::parse(snapshot->whole());
        EXPECT_EQ(changes["seq"], full["seq"]);
        // The base names the snapshot these changes apply to. The first step makes number 2 with
        // base 1, and a page that holds any other number could not use it.
        EXPECT_EQ(changes["base"], full["seq"].get<int>() - 1);
        EXPECT_EQ(changes["screen"], full["screen"]);
        Ids changed;
        for (const auto& node : changes["nodes"]) changed.insert(node["id"].get<std::uint64_t>());
        EXPECT_EQ(changed, step.changed);
        EXPECT_EQ(changes["gone"].get<Ids>(), step.gone);
        // The picture is carried from step to step and never rebuilt from a whole snapshot, so a
        // change missed in one step would still show in the later ones.
        drawn = drawnChanges(drawn, changes);
        EXPECT_EQ(drawn, drawnWhole(full));
    }
}

// The page's picture of the tree as it is now, written afresh (image numbers, which only the
// renderer gives, left out).
void dropImageNumbers(json& value) {
    // Only an object with a "src" is an image, so an "i" elsewhere is kept and still compared.
    if (value.is_object() && value.contains("src")) value.erase("i");
    if (value.is_structured()) {
        for (auto& member : value) dropImageNumbers(member);
    }
}

// Writes the tree directly, without the snapshotter, so it serves as the independent answer that
// both the changes and the whole snapshot are measured against.
Drawn drawnNow() {
    json tree = ui::windowsJson();
    dropImageNumbers(tree);
    return drawnWhole(tree);
}

// Works on its own copy, so the caller's snapshot keeps its image numbers.
Drawn drawnWithoutImageNumbers(json snapshot) {
    dropImageNumbers(snapshot);
    return drawnWhole(snapshot);
}

// Rows with a checkmark, which takes the table's tint.
class CheckedRows : public ui::TableViewDataSource {
public:
    // The row count and the cell identifier are all the table needs here; "row" must be registered
    // with the table before its data is loaded.
    int numberOfRows(ui::TableView&, int) override { return 2; }
    std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& table, ui::IndexPath indexPath) override {
        auto cell = table.dequeue("row", indexPath);
        cell->setAccessory(ui::CellAccessory::Checkmark);
        return cell;
    }
};

// Goes through the setters and animations of many kinds of view. A setter that fails to mark its
// view shows up as a missing snapshot, a missing node or a picture that differs from the tree.
TEST(WebSnapshotter, EveryChangeOfWhatAViewDrawsReachesThePageInItsChanges) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto box = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 300});
    auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
    label->setText("one");
    auto other = std::make_shared<ui::Label>(ui::Rect{0, 20, 100, 20});
    auto button = std::make_shared<ui::Button>(ui::Rect{0, 40, 100, 30});
    button->setTitle("Play", ui::Normal);
    auto icon = std::make_shared<ui::ImageView>(ui::ImageCatalog::named("favorite"));
    auto field = std::make_shared<ui::TextField>(ui::Rect{0, 80, 100, 30});
    auto segments =
        std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"A", "B"}, ui::Rect{0, 120, 200, 30});
    auto toggle = std::make_shared<ui::Switch>(ui::Point{0, 160});
    auto rows = std::make_shared<CheckedRows>();
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 200, 300, 100});
    table->registerCell("row", [] { return std::make_shared<ui::TableViewCell>(); });
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(rows));
    for (const auto& view : std::initializer_list<std::shared_ptr<ui::View>>{label, other, button, icon,
                                                                             field, segments, toggle, table})
        box->addSubview(view);
    h.window()->addSubview(box);
    table->reloadData();
    // Cells exist only once the table has been laid out, so this has to come before the first
    // visible cell is taken below.
    h.settle();
    ASSERT_FALSE(table->visibleCells().empty());
    // Kept because the tint step changes the table but must show on a cell, which nobody touches
    // directly.
    const auto cell = table->visibleCells().front();
    web::ImageTable images;
    web::Snapshotter snapshotter(images);
    // The first snapshot is the starting picture. Everything set up above is in it, so each step
    // below sends only its own change.
    Drawn drawn = drawnWithoutImageNumbers(json::parse(snapshotter.next()->whole()));

    // The id is the node that must be among those sent; others may come along. For the title font
    // it is the button's, although the font is set on its title label. The end of an animation
    // counts as a change too: 0.3 seconds are begun, then the clock moves on by 0.4 and nothing
    // else is touched.
    const struct {
        const char* name;
        std::function<void()> change;
        std::uint64_t shows;  // the node the changes must hold
    } steps[] = {
        {"a label's text", [&] { label->setText("two"); }, label->id()},
        {"a label's font",
         [&] {
             label->setFont({"Quicksand-Bold", 20});
         },
         label->id()},
        {"a label's colour", [&] { label->setTextColor(ui::Color::rgb255(255, 0, 0)); }, label->id()},
        {"a frame",
         [&] {
             label->setFrame({5, 5, 120, 20});
         },
         label->id()},
        {"alpha", [&] { box->setAlpha(0.5); }, box->id()},
        {"a background colour", [&] { other->setBackgroundColor(ui::Color::black()); }, other->id()},
        {"touches off", [&] { box->setUserInteractionEnabled(false); }, box->id()},
        {"a test id", [&] { other->setTestId("demo.other"); }, other->id()},
        {"a corner radius", [&] { other->layer().setCornerRadius(4); }, other->id()},
        {"a layer transform", [&] { other->layer().setTransform({.scale = 2}); }, other->id()},
        {"a button's title", [&] { button->setTitle("Pause", ui::Normal); }, button->id()},
        {"a button's title font",
         [&] {
             button->titleLabel().setFont({"Quicksand-Light", 11});
         },
         button->id()},
        {"a button disabled", [&] { button->setEnabled(false); }, button->id()},
        {"an image", [&] { icon->setImage(ui::ImageCatalog::named("global_player_pause")); }, icon->id()},
        {"a field's text", [&] { field->setText("jazz"); }, field->id()},
        {"a segment's title", [&] { segments->setTitle("Z", 1); }, segments->id()},
        {"a segment chosen", [&] { segments->setSelectedSegmentIndex(1); }, segments->id()},
        {"a switch on", [&] { toggle->setOn(true); }, toggle->id()},
        {"a table's tint on its checkmarks", [&] { table->setTintColor(ui::Color::rgb255(0, 128, 0)); },
         cell->id()},
        {"an animation begun", [&] { ui::animate(0.3, [&] { other->setAlpha(0.2); }); }, other->id()},
        {"its end, with nothing else changed", [&] { h.advance(0.4); }, other->id()},
        {"a layer animation begun",
         [&] { other->layer().addAnimation("pulse", {.keyPath = "opacity", .by = 0.5, .duration = 0.2}); },
         other->id()},
        {"the layer animation's end", [&] { h.advance(0.3); }, other->id()},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        auto snapshot = snapshotter.next();
        // A missing snapshot is reported and the loop goes on, so one run names each setter that
        // failed.
        if (!snapshot) {
            ADD_FAILURE() << "no snapshot";
            continue;
        }
        const json changes = json::parse(snapshot->changes);
        bool shown = false;
        for (const auto& node : changes["nodes"]) shown = shown || node["id"] == step.shows;
        EXPECT_TRUE(shown) << changes["nodes"].dump();
        drawn = drawnChanges(drawn, changes);
        dropImageNumbers(drawn.windows);
        // Nodes taken from the changes bring image numbers with them, which a freshly written tree
        // does not have.
        for (auto& [id, node] : drawn.nodes) dropImageNumbers(node);
        // First the picture built up from changes, then the one from the whole snapshot: either
        // could be wrong while the other is right.
        EXPECT_EQ(drawn, drawnNow());
        EXPECT_EQ(drawnWithoutImageNumbers(json::parse(snapshot->whole())), drawnNow());
    }
    // The last step has consumed the end of the animation, so a further snapshot would mean that
    // something keeps marking views.
    EXPECT_FALSE(snapshotter.next()) << "nothing left to send";
}

// A view that changes the text it draws without marking itself.
class UnmarkedText : public ui::View {
public:
    // A plain field: assigning to it calls no setter, so nothing tells the snapshotter that
    // describe() would now write something else.
    std::string text = "one";
    void describe(json& node) const override { node["tx"] = {{"s", text}}; }
};

TEST(WebSnapshotter, TheCheckNamesAViewThatChangedWhatItDrawsWithoutMarkingItself) {
    ui::test::Harness h;
    std::vector<std::string> reports;
    // The check is on while this object lives, and what it finds goes to the list instead of
    // failing the test.
    web::Snapshotter::ScopedCheckForTesting check(
        [&](const std::string& stale) { reports.push_back(stale); });
    auto box = std::make_shared<ui::View>(ui::Rect{0, 0, 200, 200});
    box->setTestId("demo.box");
    auto unmarked = std::make_shared<UnmarkedText>();
    // A plain sibling comes first so that the unmarked view has index 1, which the expected path
    // below shows.
    box->addSubview(std::make_shared<ui::View>());
    box->addSubview(unmarked);
    h.window()->addSubview(box);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);
    ASSERT_TRUE(snapshotter.next());
    EXPECT_EQ(snapshotter.staleView(), std::nullopt);

    unmarked->text = "two";
    // The snapshotter goes by marks, so the new text is missed. That is the situation the check
    // exists to find.
    EXPECT_FALSE(snapshotter.next()) << "nothing marked, nothing sent";
    // The path runs from the window down: the box goes by its test id, and the view without one by
    // its kind and its place among its siblings. After it come the field that differs, the value
    // last sent and the value now.
    const std::string stale = R"(Window > demo.box > View[1]: "tx.s" sent "one", now "two")";
    EXPECT_EQ(snapshotter.staleView(), stale);
    EXPECT_FALSE(snapshotter.next());
    EXPECT_EQ(reports, std::vector{stale}) << "reported once while it stays";

    // Marking the view sends the text at last, which ends the stale state without a second report.
    unmarked->setNeedsRedraw();
    ASSERT_TRUE(snapshotter.next());
    EXPECT_EQ(snapshotter.staleView(), std::nullopt);
    EXPECT_EQ(reports.size(), 1u);
}

TEST(WebSnapshotter, AHarnessWithTheCheckOnFailsTheTestThatLeavesAStalePicture) {
    // The macro demands exactly one non-fatal failure from the block, with this text in it, and
    // keeps it from failing the outer test. The check is declared before the harness, so it
    // outlives it and is on until the harness has gone. Assigning the text schedules nothing,
    // hence the empty piece of work that gives the second settle something to run.
    EXPECT_NONFATAL_FAILURE(
        {
            const web::Snapshotter::ScopedCheckForTesting on([](const std::string&) {});
            ui::test::Harness h;
            auto unmarked = std::make_shared<UnmarkedText>();
            unmarked->setTestId("demo.unmarked");
            h.window()->addSubview(unmarked);
            h.settle();
            unmarked->text = "two";
            platform::Queue::main().async([] {});
            h.settle();
        },
        R"(stale snapshot: Window > demo.unmarked: "tx.s" sent "one", now "two")");
}

// Several edits fall between two snapshots here, so only the net result may be sent, whatever the
// order in which the views were touched.
TEST(WebSnapshotter, SubtreesAddedRemovedAndMovedInOneTurnReachThePage) {
    ui::test::Harness h{ui::Device::phone(375, 667)};
    auto make = [](const char* text) {
        auto label = std::make_shared<ui::Label>(ui::Rect{0, 0, 100, 20});
        label->setText(text);
        return label;
    };
    auto kept = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 100});
    h.window()->addSubview(kept);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);
    Drawn drawn = drawnWhole(json::parse(snapshotter.next()->whole()));

    // A new container whose views were never drawn: every node of it goes.
    auto panel = std::make_shared<ui::View>(ui::Rect{0, 100, 300, 100});
    // The panel holds a row, and the row holds both labels, so adding the panel brings in four
    // nodes at once.
    auto row = std::make_shared<ui::View>(ui::Rect{0, 0, 300, 50});
    auto title = make("title");
    auto subtitle = make("subtitle");
    row->addSubview(title);
    row->addSubview(subtitle);
    panel->addSubview(row);
    // Changed before it is added, and again after.
    title->setText("new title");
    h.window()->addSubview(panel);
    subtitle->setText("new subtitle");
    using Ids = std::set<std::uint64_t>;
    // Takes the next snapshot, compares the sent and removed ids exactly, and applies the changes
    // to the picture carried along from earlier steps. The ASSERT in it leaves only this lambda,
    // not the test.
    auto step = [&](const Ids& changed, const Ids& gone) {
        auto snapshot = snapshotter.next();
        ASSERT_TRUE(snapshot);
        const json changes = json::parse(snapshot->changes);
        Ids ids;
        for (const auto& node : changes["nodes"]) ids.insert(node["id"].get<std::uint64_t>());
        EXPECT_EQ(ids, changed);
        EXPECT_EQ(changes["gone"].get<Ids>(), gone);
        drawn = drawnChanges(drawn, changes);
        EXPECT_EQ(drawn, drawnNow());
        EXPECT_EQ(drawnWhole(json::parse(snapshot->whole())), drawnNow());
    };
    // The window is sent as well, since its child list now has the panel in it.
    step({h.window()->id(), panel->id(), row->id(), title->id(), subtitle->id()}, {});

    // The container goes, but one of its views moves into the kept one first, with a change of its
    // own, and a view removed from the tree changes while out of it and comes back.
    kept->addSubview(subtitle);
    // The label is drawn under its new parent, so it must not be listed as gone although the panel
    // that held it is.
    subtitle->setText("moved");
    panel->removeFromSuperview();
    step({h.window()->id(), kept->id(), subtitle->id()}, {panel->id(), row->id(), title->id()});

    subtitle->removeFromSuperview();
    subtitle->setText("out of the tree");
    kept->addSubview(subtitle);
    // Taking the label out and putting it back leaves the kept view's child list as it was last
    // sent, so only the label itself goes out.
    step({subtitle->id()}, {});

    // A change below a hidden view is not drawn; it is when the view shows again.
    kept->setHidden(true);
    subtitle->setText("while hidden");
    // To the page a hidden view has no subviews, so the label counts as gone and its new text is
    // not sent.
    step({kept->id()}, {subtitle->id()});
    subtitle->setText("shown");
    kept->setHidden(false);
    // The label left the page's picture when its parent was hidden, so it has to come back as a
    // complete node.
    step({kept->id(), subtitle->id()}, {});
    subtitle->setText("after");
    // Showing the view again must also restore ordinary tracking below it: one more text change
    // sends one node.
    step({subtitle->id()}, {});
}

TEST(WebSnapshotChannel, AReaderCatchesUpWithTheChangesSinceItsSnapshotOrGetsTheWhole) {
    web::SnapshotChannel channel;
    auto text = [](const std::string& s) { return std::make_shared<const std::string>(s); };
    // Each whole snapshot says when it is written.
    std::vector<std::string> written;
    // The channel is given a function and not the text. Calling it adds to the list, which shows
    // whether and how often the whole snapshot was really written.
    auto whole = [&](const std::string& s) {
        return [s, &written] {
            written.push_back(s);
            return s;
        };
    };
    channel.publish(1, whole("whole 1"));
    // Five more than the channel keeps, so the oldest changes have been dropped by the time the
    // readers ask.
    std::uint64_t newest = web::SnapshotChannel::kKeptChanges + 5;
    for (std::uint64_t seq = 2; seq <= newest; ++seq)
        channel.publish(seq, whole("whole " + std::to_string(seq)), text("changes " + std::to_string(seq)));
    // Asks as a reader whose last snapshot was number `after`. The wait of zero makes the call
    // return at once even when there is nothing new.
    auto messages = [&](std::uint64_t after) {
        std::vector<std::string> texts;
        const auto update = channel.updateAfter(after, std::chrono::milliseconds(0));
        for (const auto& message : update.messages) texts.push_back(*message);
        if (!texts.empty()) {
            EXPECT_EQ(update.seq, newest);
        }
        return texts;
    };
    using Texts = std::vector<std::string>;
    // A copy, because `newest` is raised further down while the readers there still hold this
    // number.
    const std::uint64_t last = newest;
    const auto latest = "whole " + std::to_string(last);
    EXPECT_EQ(messages(last - 2),
              (Texts{"changes " + std::to_string(last - 1), "changes " + std::to_string(last)}));
    // The furthest a reader may be behind: with N changes kept, the newest is N + 5, so a reader
    // at 5 needs numbers 6 to N + 5, which are exactly N.
    EXPECT_EQ(messages(last - web::SnapshotChannel::kKeptChanges).size(), web::SnapshotChannel::kKeptChanges);
    EXPECT_EQ(written, Texts{}) << "readers that keep up need no whole snapshot";
    EXPECT_EQ(messages(0), Texts{latest});
    // One step further back, at 4, the reader would need number 5 too. A gap cannot be bridged, so
    // it gets the whole snapshot instead.
    EXPECT_EQ(messages(last - web::SnapshotChannel::kKeptChanges - 1), Texts{latest})
        << "older than the kept ones";
    EXPECT_EQ(*channel.latest().json, latest);
    // This reader is only one behind, but this call hands out whole snapshots, not changes.
    EXPECT_EQ(*channel.waitAfter(last - 1, std::chrono::milliseconds(0)).json, latest);
    EXPECT_EQ(written, Texts{latest}) << "written once for every reader that needs it";
    EXPECT_EQ(messages(last), Texts{});
    // A whole snapshot without changes starts them afresh.
    channel.publish(++newest, whole("whole again"));
    // The reader is just one number behind, yet no changes lead to the new snapshot, so it needs
    // the whole.
    EXPECT_EQ(messages(last), Texts{"whole again"});
    channel.close();
    // Once closed, the channel gives nothing even to a reader that is far behind.
    EXPECT_EQ(messages(1), Texts{});
}

TEST(WebSnapshotter, CarriesTheApplicationsStateAndStatusBarAndTheToolsLogForTheToolbar) {
    ui::test::Harness h;
    web::ImageTable images;
    std::vector<std::string> log;
    // The log is fetched through this function, so entries added later are seen without telling
    // the snapshotter.
    web::Snapshotter snapshotter(images, [&] { return log; });
    const json first = json::parse(snapshotter.next()->whole());
    // Null until an application has been started.
    EXPECT_EQ(first["app"], nullptr);
    EXPECT_EQ(first["log"], json::array());
    // The toolbar shows only when the tool asks for it.
    EXPECT_FALSE(first.contains("toolbar"));
    EXPECT_EQ(json::parse(web::Snapshotter(images, nullptr, true).next()->whole())["toolbar"], true);

    auto application = std::make_shared<ui::Application>();
    ui::Application::start(application, std::make_shared<ui::AppDelegate>());
    // The markup stays as it is in the JSON; nothing on this side escapes it.
    application->setShortcutItems({{.type = "com.example.search", .title = "<b>Search</b>"}});
    EXPECT_EQ(json::parse(snapshotter.next()->whole())["app"], json::parse(R"({"state":"active","badge":0,
        "shortcuts":[{"type":"com.example.search","title":"<b>Search</b>"}]})"));

    // Each change of the application alone is a snapshot of its own.
    const std::pair<std::function<void()>, const char*> steps[] = {
        {[&] { application->enterBackground(); }, R"({"app":{"state":"background"}})"},
        {[&] { application->enterForeground(); }, R"({"app":{"state":"active"}})"},
        {[&] { application->setStatusBarStyle(ui::StatusBarStyle::LightContent); },
         R"({"screen":{"statusBarStyle":"light"}})"},
        {[&] { application->setStatusBarHidden(true); }, R"({"screen":{"statusBar":false}})"},
        {[&] { log.push_back("select <b>3</b>"); }, R"({"log":["select <b>3</b>"]})"},
        {[&] { application->terminate(); }, R"({"app":{"state":"terminated"}})"},
    };
    // The expected JSON names only the fields a step should alter. Objects are compared field by
    // field and the rest of them is ignored, while anything else, such as the log, must match as a
    // whole.
    for (const auto& [step, expected] : steps) {
        step();
        auto snapshot = snapshotter.next();
        ASSERT_TRUE(snapshot) << expected;
        const json parsed = json::parse(snapshot->whole());
        const json wanted = json::parse(expected);
        for (const auto& [part, fields] : wanted.items()) {
            if (!fields.is_object()) {
                EXPECT_EQ(parsed[part], fields);
                continue;
            }
            for (const auto& [field, value] : fields.items()) EXPECT_EQ(parsed[part][field], value) << field;
        }
    }
    // Only the last entries of a long log.
    log.assign(300, "tap");
    // The limit applies to what is sent; the tool's own list keeps its 300 entries.
    EXPECT_EQ(json::parse(snapshotter.next()->whole())["log"].size(), web::Snapshotter::kLogEntries);
    application->setApplicationIconBadgeNumber(3);
    EXPECT_EQ(json::parse(snapshotter.next()->whole())["app"]["badge"], 3);
    EXPECT_FALSE(snapshotter.next());
}

TEST(WebSnapshotter, NumbersNamedImagesAndKeepsPathsAndSecureTextOut) {
    ui::test::Harness h;
    auto icon = std::make_shared<ui::ImageView>(ui::ImageCatalog::named("favorite"));
    icon->setTestId("demo.icon");
    h.window()->addSubview(icon);
    auto password = std::make_shared<ui::TextField>(ui::Rect{0, 40, 100, 30});
    password->setTestId("demo.password");
    password->setSecure(true);
    password->replaceTextFromUser("hunter22");
    h.window()->addSubview(password);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto text = snapshotter.next();
    ASSERT_TRUE(text);
    // The raw text is searched and not a single field, so the password would be found wherever it
    // had slipped in.
    EXPECT_EQ(text->whole().find("hunter22"), std::string::npos);
    EXPECT_EQ(text->whole().find("/images/"), std::string::npos);
    const json snapshot = json::parse(text->whole());
    const json& root = snapshot["windows"][0]["root"];
    const json& image = (*findNode(root, "demo.icon"))["img"];
    ASSERT_TRUE(image.contains("i"));
    // The page gets only a number, and the table turns it back into a file. One image has been
    // numbered, so the next number leads to nothing, and neither does 0.
    EXPECT_EQ(images.file(image["i"]), ui::ImageCatalog::file("favorite"));
    EXPECT_FALSE(images.file(image["i"].get<int>() + 1));
    EXPECT_FALSE(images.file(0));
    const json& input = (*findNode(root, "demo.password"))["in"];
    EXPECT_EQ(input["secure"], true);
    // "hunter22" has eight characters. The page learns the length but gets no value.
    EXPECT_EQ(input["len"], 8);
    EXPECT_FALSE(input.contains("v"));
}

TEST(WebSnapshotter, NumbersLoadedImagesByTheirDiskCacheFileAndKeepsTheirKeysOut) {
    ui::test::Harness h;
    zkxtest::TempDir cache;
    // Replaces the shared loader for this test, so that cache files are looked for in the
    // temporary folder. It is declared after the folder and therefore goes before it.
    platform::ImageLoader::ScopedSharedForTesting loader(
        std::make_shared<platform::ImageLoader>(platform::ImageLoader::Options{.cacheFolder = cache.path()}));
    const std::string key = platform::ImageDiskCache::keyFor("https://art.example/cover.png");
    auto artwork = std::make_shared<ui::ImageView>(ui::Image::loaded(key, {3, 2}));
    artwork->setTestId("demo.artwork");
    h.window()->addSubview(artwork);
    // A key that is not one of the cache's gets no number (and no path is formed from it).
    auto forged = std::make_shared<ui::ImageView>(ui::Image::loaded("../../etc/passwd", {3, 2}));
    forged->setTestId("demo.forged");
    h.window()->addSubview(forged);
    web::ImageTable images;
    web::Snapshotter snapshotter(images);

    auto text = snapshotter.next();
    ASSERT_TRUE(text);
    // The key is the name of the cache file, so it must not appear in the text sent, just like the
    // forged one.
    EXPECT_EQ(text->whole().find(key), std::string::npos);
    EXPECT_EQ(text->whole().find("passwd"), std::string::npos);
    const json snapshot = json::parse(text->whole());
    const json& root = snapshot["windows"][0]["root"];
    EXPECT_EQ(snapshot["windows"][0]["key"], true);
    const json& image = (*findNode(root, "demo.artwork"))["img"];
    EXPECT_EQ(image["src"], "loaded");
    ASSERT_TRUE(image.contains("i"));
    // The table joins the loader's cache folder and the key; the page sees just the number.
    EXPECT_EQ(images.file(image["i"]), cache.path() / key);
    // The image itself is still described, only without a number, so there is no file to ask for.
    EXPECT_FALSE((*findNode(root, "demo.forged"))["img"].contains("i"));
}

}  // namespace
