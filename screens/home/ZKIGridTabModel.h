#pragma once
// The source of one home tab: the tab's key and its title, made from one entry of the home tab list
// ({"key", "name", "list"}), the tab's content (stations and podcasts), whether the user may delete
// from it, and the text shown when it has nothing to show. The built-in keys, compared exactly (case
// matters), give their own kind of model; any other key, or none, a ZKICustomTabModel that keeps the
// entry's "list". The home screen reloads a tab by the kind of its model.
//
//   model                    content                                  deletes   error text
//   ZKIRecentsTabModel       the recents, newest first, at once       yes       "There are no ... Recents"
//   ZKIFavoritesTabModel     the favourites, newest first, at once    yes       "There are no ... Favorites"
//   ZKICountryTopTabModel    the stored state's first 61 stations,    no        "Error"
//                            else the country's top 61
//   ZKINearMeTabModel        the 61 stations nearest the device, or   no        "Error" with a position,
//                            the service's position after 15 s                  else "warning_location"
//   ZKICustomTabModel        the list's stations and podcasts, in     no        "Error"
//                            order (duplicates kept, unknown dropped)
//
// A content request ends in one call of its completion or of its error callback, on the main queue
// (the near-me model may deliver a second list when the device's position comes after the
// service's). A top request answered after a newer one started is dropped, since the stored state it
// read may have changed since.
//
// A "key" or "name" that is not a text counts as absent (no key, the empty title); an entry that is
// not a dictionary makes no model, since it names no tab. Made with std::make_shared (the deleting
// models are their alert's delegate). Main thread only. Nothing here throws but std::bad_alloc.

#include <atomic>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "platform/runloop/Cancelable.h"
#include "platform/ui/controllers/AlertView.h"

class ZKIGridTabModel : public std::enable_shared_from_this<ZKIGridTabModel> {
public:
    static constexpr const char* kRecentsKey = "RECENTS";
    static constexpr const char* kFavoritesKey = "FAVORITES";
    static constexpr const char* kCountryTopKey = "COUNTRY_TOP";
    static constexpr const char* kNearMeKey = "NEAR_ME";
    // Stations a top or near-me tab shows at most.
    static constexpr std::int64_t kStationLimit = 61;

    using Object = std::shared_ptr<ENTStreamableObject>;
    using Content = std::vector<Object>;
    using CompletionBlock = std::function<void(const Content& content)>;
    using ErrorBlock = std::function<void()>;

    ZKIGridTabModel() = default;
    // "initWithTitle:andKey:"
    ZKIGridTabModel(std::string title, std::optional<std::string> key)
        : title_(std::move(title)), key_(std::move(key)) {}
    virtual ~ZKIGridTabModel() = default;

    const std::string& title() const { return title_; }
    const std::optional<std::string>& key() const { return key_; }
    // The title the tab bar shows, as the list gave it (not localised).
    virtual std::string tabTitle() const { return title_; }

    // "contentWithCompletionBlock:onError:"; the base does nothing.
    virtual void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {}
    virtual bool canDelete() const { return false; }
    // "deleteObject:"; the base does nothing.
    virtual void deleteObject(const Object& object) {}
    virtual std::string errorMessage() const;

    // The model of one entry; none for an entry that is not a dictionary.
    static std::shared_ptr<ZKIGridTabModel> modelFromInfo(const nlohmann::json& info);
    // The models of the list's entries, in order; none for a value that is not a list.
    static std::vector<std::shared_ptr<ZKIGridTabModel>> modelsFromTabsInfo(const nlohmann::json& tabsInfo);

private:
    std::string title_;
    std::optional<std::string> key_;
};

// The recents and favourites: "Delete?" asked in an alert ("No", "Yes"); "Yes" removes the object,
// and the tab reloads through the list's change notification.
class ZKIDeletingTabModel : public ZKIGridTabModel, public ui::AlertViewDelegate {
public:
    using ZKIGridTabModel::ZKIGridTabModel;

    bool canDelete() const override { return true; }
    void deleteObject(const Object& object) override;
    // The object waiting for the user's answer; none when none is.
    const Object& objToDelete() const { return objToDelete_; }

    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int index) override;
    bool respondsToSelector(std::string_view selector) const override;

protected:
    virtual void remove(const Object& object) = 0;

private:
    Object objToDelete_;
};

class ZKIRecentsTabModel final : public ZKIDeletingTabModel {
public:
    using ZKIDeletingTabModel::ZKIDeletingTabModel;
    void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::string errorMessage() const override;

protected:
    void remove(const Object& object) override;
};

class ZKIFavoritesTabModel final : public ZKIDeletingTabModel {
public:
    using ZKIDeletingTabModel::ZKIDeletingTabModel;
    void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::string errorMessage() const override;

protected:
    void remove(const Object& object) override;
};

class ZKICountryTopTabModel final : public ZKIGridTabModel {
public:
    using ZKIGridTabModel::ZKIGridTabModel;
    void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;

private:
    // The country's top stations.
    void countryTop(std::int64_t request, std::optional<std::int64_t> countryId, CompletionBlock completion,
                    ErrorBlock onError);
    // Calls `work` on the main queue with the model, unless the model is gone or a newer request
    // started.
    template <class Work>
    auto ifCurrent(std::int64_t request, Work work);

    std::int64_t requests_ = 0;
};

class ZKINearMeTabModel final : public ZKIGridTabModel {
public:
    // Seconds before the service's position, or the error, stands in for the device's.
    static constexpr double kFallbackDelay = 15.0;
    // Called with longitude first, then latitude.
    using PositionBlock = std::function<void(double longitude, double latitude)>;

    using ZKIGridTabModel::ZKIGridTabModel;
    ~ZKINearMeTabModel() override;

    void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::string errorMessage() const override;
    // Whether a position started the query of the last request.
    bool success() const { return success_->load(); }

private:
    void fallback();

    PositionBlock successBlock_;
    ErrorBlock errorBlock_;
    // Shared with the query, which sets it on a global queue.
    std::shared_ptr<std::atomic<bool>> success_ = std::make_shared<std::atomic<bool>>(false);
    platform::Cancelable pendingFallback_;
};

// A list the service defines.
class ZKICustomTabModel final : public ZKIGridTabModel {
public:
    // "initWithTitle:withKey:andObjects:"; `objects` is the entry's "list".
    ZKICustomTabModel(std::string title, std::optional<std::string> key, nlohmann::json objects)
        : ZKIGridTabModel(std::move(title), std::move(key)), objects_(std::move(objects)) {}

    const nlohmann::json& objects() const { return objects_; }
    // Its stations ({"radio": id}) and podcasts ({"podcast": {...}}) in list order; a "radio" that is
    // not a whole number, an id the catalogue does not hold and an element with neither key add
    // nothing. The error callback is never called.
    void contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;

private:
    nlohmann::json objects_;
};
