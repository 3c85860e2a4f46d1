#pragma once
// The source of one home tab: the tab's key and its title, made from one entry of the home tab list
// ({"key", "name", "list"}). The built-in keys, compared exactly (case matters), give their own kind
// of model: "RECENTS" ZKIRecentsTabModel, "FAVORITES" ZKIFavoritesTabModel, "COUNTRY_TOP"
// ZKICountryTopTabModel, "NEAR_ME" ZKINearMeTabModel; any other key, or none, a ZKICustomTabModel
// that keeps the entry's "list". The home screen reloads a tab by the kind of its model.
//
// A "key" or "name" that is not a text counts as absent (no key, the empty title); an entry that is
// not a dictionary makes no model, since it names no tab.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

class ZKIGridTabModel {
public:
    static constexpr const char* kRecentsKey = "RECENTS";
    static constexpr const char* kFavoritesKey = "FAVORITES";
    static constexpr const char* kCountryTopKey = "COUNTRY_TOP";
    static constexpr const char* kNearMeKey = "NEAR_ME";

    ZKIGridTabModel() = default;
    // "initWithTitle:andKey:"
    ZKIGridTabModel(std::string title, std::optional<std::string> key)
        : title_(std::move(title)), key_(std::move(key)) {}
    virtual ~ZKIGridTabModel() = default;

    const std::string& title() const { return title_; }
    const std::optional<std::string>& key() const { return key_; }
    // The title the tab bar shows, as the list gave it (not localised).
    virtual std::string tabTitle() const { return title_; }

    // The model of one entry; none for an entry that is not a dictionary.
    static std::shared_ptr<ZKIGridTabModel> modelFromInfo(const nlohmann::json& info);
    // The models of the list's entries, in order; none for a value that is not a list.
    static std::vector<std::shared_ptr<ZKIGridTabModel>> modelsFromTabsInfo(const nlohmann::json& tabsInfo);

private:
    std::string title_;
    std::optional<std::string> key_;
};

class ZKIRecentsTabModel : public ZKIGridTabModel {
public:
    using ZKIGridTabModel::ZKIGridTabModel;
};

class ZKIFavoritesTabModel : public ZKIGridTabModel {
public:
    using ZKIGridTabModel::ZKIGridTabModel;
};

class ZKICountryTopTabModel : public ZKIGridTabModel {
public:
    using ZKIGridTabModel::ZKIGridTabModel;
};

class ZKINearMeTabModel : public ZKIGridTabModel {
public:
    using ZKIGridTabModel::ZKIGridTabModel;
};

// A list the service defines.
class ZKICustomTabModel : public ZKIGridTabModel {
public:
    // "initWithTitle:withKey:andObjects:"; `objects` is the entry's "list".
    ZKICustomTabModel(std::string title, std::optional<std::string> key, nlohmann::json objects)
        : ZKIGridTabModel(std::move(title), std::move(key)), objects_(std::move(objects)) {}

    const nlohmann::json& objects() const { return objects_; }

private:
    nlohmann::json objects_;
};
