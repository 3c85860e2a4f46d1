#include "platform/web/Snapshotter.h"

#include <algorithm>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "platform/Log.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/View.h"
#include "platform/ui/views/Window.h"

namespace web {

namespace {

using nlohmann::json;

// The file behind an image's node: a named image's resource, a loaded image's disk-cache file.
std::optional<std::filesystem::path> imageFile(const json& image) {
    const auto source = image.find("src");
    if (source == image.end()) return std::nullopt;
    if (*source == "named") {
        if (auto name = image.find("name"); name != image.end() && name->is_string())
            return ui::ImageCatalog::file(name->get<std::string>());
    } else if (*source == "loaded") {
        if (auto key = image.find("key"); key != image.end() && key->is_string())
            return platform::ImageLoader::shared()->fileFor(key->get<std::string>());
    }
    return std::nullopt;
}

// Numbers every image of the tree (node images, button backgrounds, frozen subtrees); the cache
// keys of loaded images stay here.
void numberImages(json& value, ImageTable& images) {
    if (value.is_array()) {
        for (auto& element : value) numberImages(element, images);
        return;
    }
    if (!value.is_object()) return;
    if (auto file = imageFile(value)) value["i"] = images.numberFor(*file);
    if (auto source = value.find("src"); source != value.end() && *source == "loaded") value.erase("key");
    for (auto& [key, member] : value.items()) {
        if (member.is_structured()) numberImages(member, images);
    }
}

json screenJson() {
    const ui::Device& device = ui::Device::current();
    auto application = ui::Application::shared();
    const bool light = application && application->statusBarStyle() == ui::StatusBarStyle::LightContent;
    return {{"w", device.screen.size.width},
            {"h", device.screen.size.height},
            {"idiom", device.idiom == ui::Idiom::Pad ? "tablet" : "phone"},
            {"scale", device.screen.scale},
            {"rtl", device.layoutDirection == ui::LayoutDirection::RightToLeft},
            {"statusBar", !(application && application->isStatusBarHidden())},
            {"statusBarStyle", light ? "light" : "default"}};
}

// What the page's toolbar shows and offers: the application's state, its badge and its shortcuts.
json applicationJson() {
    auto application = ui::Application::shared();
    if (!application) return nullptr;
    const char* state = "active";
    if (application->isTerminated()) {
        state = "terminated";
    } else if (application->state() == ui::ApplicationState::Background) {
        state = "background";
    } else if (application->state() == ui::ApplicationState::Inactive) {
        state = "inactive";
    }
    json shortcuts = json::array();
    for (const auto& item : application->shortcutItems())
        shortcuts.push_back({{"type", item.type}, {"title", item.title}});
    return {{"state", state}, {"badge", application->applicationIconBadgeNumber()}, {"shortcuts", shortcuts}};
}

// The JSON of `value` without its last character (an object's closing brace).
std::string withoutEnd(const json& value) {
    std::string text = value.dump(-1, ' ', false, json::error_handler_t::replace);
    text.pop_back();
    return text;
}

void appendId(std::string& list, std::uint64_t id) {
    if (list.back() != '[') list += ',';
    list += std::to_string(id);
}

// The visible windows, back to front, as a snapshot lists them.
std::vector<std::shared_ptr<ui::Window>> windowsBackToFront() {
    auto visible = ui::Window::visibleWindows();
    std::reverse(visible.begin(), visible.end());
    return visible;
}

// The windows as the changes list them, their roots by id.
std::string windowsKeyOf(const std::vector<std::shared_ptr<ui::Window>>& windows) {
    std::string key = "[";
    for (const auto& window : windows) {
        if (key.size() > 1) key += ',';
        key += withoutEnd(ui::windowFields(*window)) + R"(,"root":)" + std::to_string(window->id()) + "}";
    }
    return key + "]";
}

std::size_t snapshotters = 0;

// The check's reporter; none while it is off.
Snapshotter::StaleReporter& staleReporter() {
    static Snapshotter::StaleReporter reporter = []() -> Snapshotter::StaleReporter {
        const char* asked = std::getenv("ZKX_CHECK_SNAPSHOTS");
        if (!asked || std::string_view(asked) != "1") return nullptr;
        return [](const std::string& difference) { platform::log("stale snapshot: %s", difference.c_str()); };
    }();
    return reporter;
}

// A value as a report shows it: its JSON, cut short.
std::string brief(const json* value) {
    if (!value) return "nothing";
    constexpr std::size_t kLongest = 160;
    std::string text = value->dump(-1, ' ', false, json::error_handler_t::replace);
    if (text.size() > kLongest) text = text.substr(0, kLongest) + "...";
    return text;
}

// The first field in which a node as sent and as it is now differ, named by its path in the node
// ("l.la"), with both values.
std::string fieldDifference(const json& sent, const json& now, const std::string& path = {}) {
    auto differenceAt = [&](const std::string& key, const json* was, const json* is) {
        const std::string at = path.empty() ? key : path + "." + key;
        if (was && is && was->is_object() && is->is_object()) return fieldDifference(*was, *is, at);
        return "\"" + at + "\" sent " + brief(was) + ", now " + brief(is);
    };
    for (const auto& [key, was] : sent.items()) {
        const auto is = now.find(key);
        if (is == now.end()) return differenceAt(key, &was, nullptr);
        if (*is != was) return differenceAt(key, &was, &*is);
    }
    for (const auto& [key, is] : now.items()) {
        if (!sent.contains(key)) return differenceAt(key, nullptr, &is);
    }
    return "the same fields, written otherwise";
}

std::string idList(const std::vector<std::uint64_t>& ids) {
    std::string list = "[";
    for (const auto id : ids) appendId(list, id);
    return list + "]";
}

}  // namespace

Snapshotter::Snapshotter(ImageTable& images, Log log, bool toolbar)
    : images_(images), log_(std::move(log)), toolbar_(toolbar) {
    ++snapshotters;
}

Snapshotter::~Snapshotter() {
    --snapshotters;
}

bool Snapshotter::checksStaleViews() {
    return staleReporter() != nullptr;
}

std::size_t Snapshotter::countForTesting() {
    return snapshotters;
}

Snapshotter::ScopedCheckForTesting::ScopedCheckForTesting(StaleReporter reporter)
    : previous_(std::exchange(staleReporter(), std::move(reporter))) {}

Snapshotter::ScopedCheckForTesting::~ScopedCheckForTesting() {
    staleReporter() = std::move(previous_);
}

// A node as sent: its JSON but for its children and its closing brace, and its children.
struct Snapshotter::Node {
    std::uint64_t id = 0;
    std::string head;
    std::vector<NodePtr> children;

    // The node with its children as ids, as the changes list it, or with their subtrees, as the whole
    // snapshot holds it.
    void append(std::string& text, bool subtrees) const {
        text += head;
        text += R"(,"c":[)";
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (i > 0) text += ',';
            if (subtrees) {
                children[i]->append(text, true);
            } else {
                text += std::to_string(children[i]->id);
            }
        }
        text += "]}";
    }

    bool sameChildIds(const Node& other) const {
        return std::equal(children.begin(), children.end(), other.children.begin(), other.children.end(),
                          [](const NodePtr& a, const NodePtr& b) { return a->id == b->id; });
    }
};

// One look at the tree.
struct Snapshotter::Look {
    // The nodes that are new or differ, as the changes list them.
    std::string changed = "[";
    // The ids a node drawn anew lists as its children (or that are window roots), and those that a
    // looked-at node no longer lists.
    std::unordered_set<std::uint64_t> listed;
    std::vector<std::uint64_t> dropped;
};

namespace {

// Clears the marks below a view whose subviews are not drawn (hidden).
void clearMarksBelow(ui::View& view) {
    for (const auto& subview : view.subviews()) {
        if (!subview->needsRedraw() && !subview->hasRedrawBelow()) continue;
        subview->clearRedrawMarks();
        clearMarksBelow(*subview);
    }
}

}  // namespace

std::string Snapshotter::head(const ui::View& view) {
    json fields = ui::nodeFields(view);
    numberImages(fields, images_);
    return withoutEnd(fields);
}

// The node of `view` as it is now; the last snapshot's where neither it nor anything below it changed.
Snapshotter::NodePtr Snapshotter::visit(ui::View& view, Look& look) {
    const auto found = nodes_.find(view.id());
    const NodePtr old = found == nodes_.end() ? nullptr : found->second;
    if (old && !view.needsRedraw() && !view.hasRedrawBelow()) return old;
    const bool redraw = !old || view.needsRedraw();
    view.clearRedrawMarks();
    auto node = std::make_shared<Node>();
    node->id = view.id();
    node->head = redraw ? head(view) : old->head;
    if (view.isHidden()) {
        clearMarksBelow(view);
    } else {
        node->children.reserve(view.subviews().size());
        for (const auto& subview : view.subviews()) {
            // A view moved here marked this one: only the lists of marked views can hold one.
            if (redraw) look.listed.insert(subview->id());
            node->children.push_back(visit(*subview, look));
        }
    }
    if (old && node->head == old->head && node->children == old->children) return old;
    const bool sameChildIds = old && node->sameChildIds(*old);
    if (old && !sameChildIds) {
        for (const auto& child : old->children) look.dropped.push_back(child->id);
    }
    if (!old || node->head != old->head || !sameChildIds) {
        if (look.changed.size() > 1) look.changed += ',';
        node->append(look.changed, false);
    }
    NodePtr kept = std::move(node);
    nodes_[view.id()] = kept;
    return kept;
}

// Drops a node no longer in the tree with the nodes below it, but for those now elsewhere in it.
void Snapshotter::forget(std::uint64_t id, const Look& look, std::string& gone) {
    const auto found = nodes_.find(id);
    if (found == nodes_.end()) return;
    const NodePtr node = found->second;
    nodes_.erase(found);
    appendId(gone, id);
    for (const auto& child : node->children) {
        if (!look.listed.contains(child->id)) forget(child->id, look, gone);
    }
}

std::optional<Snapshotter::Snapshot> Snapshotter::next() {
    auto snapshot = lookAtTree();
    if (const auto& report = staleReporter()) {
        auto stale = staleView();
        if (stale && stale != reportedStale_) report(*stale);
        reportedStale_ = std::move(stale);
    }
    return snapshot;
}

std::optional<std::string> Snapshotter::staleView() {
    const auto windows = windowsBackToFront();
    if (const std::string key = windowsKeyOf(windows); key != windowsKey_)
        return "the windows: sent " + windowsKey_ + ", now " + key;
    for (const auto& window : windows) {
        const auto kept = nodes_.find(window->id());
        if (auto stale = staleBelow(*window, kept == nodes_.end() ? nullptr : kept->second, window->kind()))
            return stale;
    }
    return std::nullopt;
}

// The first view of the subtree whose node differs from `kept`, the node sent for it; `at` names the view.
std::optional<std::string> Snapshotter::staleBelow(const ui::View& view, const NodePtr& kept,
                                                   const std::string& at) {
    if (!kept) return at + ": never sent";
    if (const std::string now = head(view); now != kept->head)
        return at + ": " + fieldDifference(json::parse(kept->head + "}"), json::parse(now + "}"));
    std::vector<std::uint64_t> shown;
    if (!view.isHidden()) {
        for (const auto& subview : view.subviews()) shown.push_back(subview->id());
    }
    std::vector<std::uint64_t> sent;
    for (const auto& child : kept->children) sent.push_back(child->id);
    if (shown != sent) return at + ": its subviews: sent " + idList(sent) + ", now " + idList(shown);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const ui::View& subview = *view.subviews()[i];
        const std::string name = subview.testId().empty()
                                     ? std::string(subview.kind()) + "[" + std::to_string(i) + "]"
                                     : subview.testId();
        if (auto stale = staleBelow(subview, kept->children[i], at + " > " + name)) return stale;
    }
    return std::nullopt;
}

std::optional<Snapshotter::Snapshot> Snapshotter::lookAtTree() {
    // What a snapshot shows besides the views' own properties.
    auto* focused = dynamic_cast<ui::View*>(ui::Responder::firstResponder());
    json frame = {{"screen", screenJson()},
                  {"focus", focused ? json(focused->id()) : json()},
                  {"app", applicationJson()}};
    if (const auto pasteboard = ui::Pasteboard::general(); pasteboard->changeCount() > 0)
        frame["clip"] = {{"n", pasteboard->changeCount()}, {"s", pasteboard->string()}};
    if (log_) {
        auto entries = log_();
        if (entries.size() > kLogEntries) entries.erase(entries.begin(), entries.end() - kLogEntries);
        frame["log"] = std::move(entries);
    }
    if (toolbar_) frame["toolbar"] = true;
    std::string frameKey = frame.dump(-1, ' ', false, json::error_handler_t::replace);
    const std::uint64_t generation = ui::View::changeGeneration();
    if (generation_ == generation && frameKey == frameKey_) return std::nullopt;
    generation_ = generation;

    Look look;
    struct Shown {
        std::string head;
        NodePtr root;
    };
    std::vector<Shown> windows;
    std::vector<std::uint64_t> roots;
    const auto visible = windowsBackToFront();
    std::string windowsKey = windowsKeyOf(visible);
    for (const auto& window : visible) {
        look.listed.insert(window->id());
        roots.push_back(window->id());
        windows.push_back({withoutEnd(ui::windowFields(*window)), visit(*window, look)});
    }
    look.changed += "]";
    std::string gone = "[";
    for (const auto id : windowRoots_) look.dropped.push_back(id);
    for (const auto id : look.dropped) {
        if (!look.listed.contains(id)) forget(id, look, gone);
    }
    gone += "]";
    windowRoots_ = std::move(roots);
    if (look.changed == "[]" && gone == "[]" && windowsKey == windowsKey_ && frameKey == frameKey_)
        return std::nullopt;
    frameKey_ = std::move(frameKey);
    windowsKey_ = std::move(windowsKey);
    ++seq_;

    // The frame's members, then the windows (the version and sequence number lead).
    std::string members = frameKey_.substr(1, frameKey_.size() - 2);
    const std::string lead = R"({"v":1,"seq":)" + std::to_string(seq_) + ",";
    Snapshot snapshot{.whole =
                          [lead, members, windows = std::move(windows)] {
                              std::string text = lead + members + R"(,"windows":[)";
                              for (std::size_t i = 0; i < windows.size(); ++i) {
                                  if (i > 0) text += ',';
                                  text += windows[i].head + R"(,"root":)";
                                  windows[i].root->append(text, true);
                                  text += '}';
                              }
                              return text + "]}";
                          },
                      .changes = {}};
    if (seq_ == 1) return snapshot;
    snapshot.changes = R"({"v":1,"seq":)" + std::to_string(seq_) + R"(,"base":)" + std::to_string(seq_ - 1) +
                       "," + members + R"(,"windows":)" + windowsKey_ + R"(,"nodes":)" + look.changed +
                       R"(,"gone":)" + gone + "}";
    return snapshot;
}

}  // namespace web
