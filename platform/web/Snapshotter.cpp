#include "platform/web/Snapshotter.h"

#include <nlohmann/json.hpp>

#include "platform/services/ImageLoader.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Pasteboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/views/NodeJson.h"
#include "platform/ui/views/View.h"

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

// Moves the nodes of the tree under `node` into `nodes` by id, each with its children as ids, and
// those that differ from `before` into `changed`.
void flatten(json& node, const std::unordered_map<std::uint64_t, std::string>& before,
             std::unordered_map<std::uint64_t, std::string>& nodes, json& changed) {
    const auto id = node["id"].get<std::uint64_t>();
    if (auto children = node.find("c"); children != node.end()) {
        json ids = json::array();
        for (auto& child : *children) {
            ids.push_back(child["id"]);
            flatten(child, before, nodes, changed);
        }
        *children = std::move(ids);
    }
    std::string text = node.dump(-1, ' ', false, json::error_handler_t::replace);
    const auto old = before.find(id);
    if (old == before.end() || old->second != text) changed.push_back(std::move(node));
    nodes.emplace(id, std::move(text));
}

}  // namespace

std::optional<Snapshotter::Snapshot> Snapshotter::next() {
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
    std::string frameKey = frame.dump();
    const std::uint64_t generation = ui::View::changeGeneration();
    if (generation_ == generation && frameKey == frameKey_) return std::nullopt;
    generation_ = generation;
    frameKey_ = std::move(frameKey);

    json body = ui::windowsJson();
    numberImages(body, images_);
    body.update(frame);
    std::string text = body.dump(-1, ' ', false, json::error_handler_t::replace);
    if (text == body_) return std::nullopt;
    body_ = std::move(text);
    ++seq_;
    // The version and sequence number lead, then the body's members.
    Snapshot snapshot{.full = R"({"v":1,"seq":)" + std::to_string(seq_) + "," + body_.substr(1),
                      .changes = {}};

    // The body is written: its nodes now move into the changes.
    std::unordered_map<std::uint64_t, std::string> nodes;
    json changed = json::array();
    json windows = json::array();
    for (auto& window : body["windows"]) {
        auto& root = window["root"];
        const auto rootId = root["id"];
        flatten(root, nodes_, nodes, changed);
        window["root"] = rootId;
        windows.push_back(std::move(window));
    }
    json gone = json::array();
    for (const auto& [id, unused] : nodes_) {
        if (!nodes.contains(id)) gone.push_back(id);
    }
    const bool first = seq_ == 1;
    nodes_ = std::move(nodes);
    if (first) return snapshot;
    frame["v"] = 1;
    frame["seq"] = seq_;
    frame["base"] = seq_ - 1;
    frame["windows"] = std::move(windows);
    frame["nodes"] = std::move(changed);
    frame["gone"] = std::move(gone);
    snapshot.changes = frame.dump(-1, ' ', false, json::error_handler_t::replace);
    return snapshot;
}

}  // namespace web
