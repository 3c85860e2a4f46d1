/*
 * Turns the entries of the home tab list into tab models and fetches the stations and podcasts of
 * each. modelFromInfo() picks the kind of model by key; from then on contentWithCompletionBlock()
 * is the way to the data. Recents and favourites answer at once from the favourites manager, the
 * others from a callback or a queued task. The country top and near-me models keep state for the
 * current request (a counter, or a flag with its callbacks), which the next request replaces.
 * Their pending work refers to the model weakly, so waiting for an answer does not keep it alive.
 */
#include "screens/home/ZKIGridTabModel.h"

#include <charconv>
#include <chrono>
#include <limits>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/ZKXLocationManager.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTState.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/resources/Localization.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUFavoritesManager.h"
#include "services/ZKUPodcastsDataProvider.h"

namespace {

// The type is checked before get(), which would throw on a number or a null.
std::optional<std::string> textOf(const nlohmann::json& info, const char* name) {
    const auto found = info.find(name);
    if (found == info.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

ZKIGridTabModel::Content contentOf(const ENTList<ENTRadio>& radios) {
    return {radios.begin(), radios.end()};
}

// The list's name is translated by itself and then put into the second %@, so `list` is a
// localisation key and not finished text.
std::string nothingAddedMessage(const char* list) {
    return ui::L("There are no %@ added to your %@", {ui::L("Radios or Podcasts"), ui::L(list)});
}

// A whole number that fits a station id; anything else names no station.
std::optional<std::int64_t> stationId(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    // get<std::int64_t>() converts without a range check, so 9223372036854775808 would come out
    // negative if this test did not stop it first.
    if (value.is_number_unsigned() &&
        value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return std::nullopt;
    return value.get<std::int64_t>();
}

// A coordinate the service stored: a number, or a text that is one.
std::optional<double> coordinateOf(const std::optional<nlohmann::json>& value) {
    if (!value) return std::nullopt;
    if (value->is_number()) return value->get<double>();
    if (!value->is_string()) return std::nullopt;
    const auto& text = value->get_ref<const std::string&>();
    double number = 0;
    // std::from_chars() stops at the first character it cannot use, hence the test of `end`:
    // "52.5" gives 52.5, while "52.5N" and " 52.5" give none. It ignores the locale, so the
    // decimal sign is always a point.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

// ---- Base -----------------------------------------------------------------------------------------

std::string ZKIGridTabModel::errorMessage() const {
    return ui::L("Error");
}

std::shared_ptr<ZKIGridTabModel> ZKIGridTabModel::modelFromInfo(const nlohmann::json& info) {
    if (!info.is_object()) return nullptr;
    auto key = textOf(info, "key");
    auto title = textOf(info, "name").value_or("");
    // Comparing an empty optional with a text is false, so an entry without a key passes all four
    // tests and becomes a custom tab. `key` is moved only in the branch that returns.
    if (key == kRecentsKey) return std::make_shared<ZKIRecentsTabModel>(std::move(title), std::move(key));
    if (key == kFavoritesKey) return std::make_shared<ZKIFavoritesTabModel>(std::move(title), std::move(key));
    if (key == kNearMeKey) return std::make_shared<ZKINearMeTabModel>(std::move(title), std::move(key));
    if (key == kCountryTopKey)
        return std::make_shared<ZKICountryTopTabModel>(std::move(title), std::move(key));
    return std::make_shared<ZKICustomTabModel>(std::move(title), std::move(key),
                                               info.value("list", nlohmann::json()));
}

std::vector<std::shared_ptr<ZKIGridTabModel>> ZKIGridTabModel::modelsFromTabsInfo(
    const nlohmann::json& tabsInfo) {
    // Entries that make no model leave no gap, so a model's index can be lower than its entry's:
    // [5, {"key": "RECENTS"}] gives one model, at index 0.
    std::vector<std::shared_ptr<ZKIGridTabModel>> models;
    if (!tabsInfo.is_array()) return models;
    for (const auto& info : tabsInfo)
        if (auto model = modelFromInfo(info)) models.push_back(std::move(model));
    return models;
}

// ---- Recents and favourites -----------------------------------------------------------------------

void ZKIDeletingTabModel::deleteObject(const Object& object) {
    objToDelete_ = object;
    // Only a weak pointer goes to the alert, so the model has to be owned by a std::shared_ptr
    // when this is called.
    const auto self = platform::weakFrom(this);
    std::make_shared<ui::AlertView>("", ui::L("Delete?"), self, ui::L("No"),
                                    std::vector<std::string>{ui::L("Yes")})
        ->show();
}

void ZKIDeletingTabModel::alertViewDidDismissWithButtonIndex(ui::AlertView&, int index) {
    // The waiting object is cleared before remove() runs, so code reached from the removal sees
    // none waiting. Any other answer clears it too. "No" is the cancel button with index 0, which
    // makes "Yes" index 1.
    const auto object = std::move(objToDelete_);
    objToDelete_ = nullptr;
    if (index == 1 && object) remove(object);
}

bool ZKIDeletingTabModel::respondsToSelector(std::string_view selector) const {
    // Has to name the optional delegate method this class implements, for callers that ask before
    // they send it.
    return selector == "alertView:didDismissWithButtonIndex:";
}

void ZKIRecentsTabModel::contentWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // An empty list also goes to the completion; the error callback is not used.
    if (completion) completion(ZKUFavoritesManager::sharedManager()->recentPodcastsAndRadios());
}

std::string ZKIRecentsTabModel::errorMessage() const {
    return nothingAddedMessage("Recents");
}

void ZKIRecentsTabModel::remove(const Object& object) {
    ZKUFavoritesManager::sharedManager()->removeFromRecents(object);
}

void ZKIFavoritesTabModel::contentWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    if (completion) completion(ZKUFavoritesManager::sharedManager()->getFavoritesPodcastsAndRadios());
}

std::string ZKIFavoritesTabModel::errorMessage() const {
    return nothingAddedMessage("Favorites");
}

void ZKIFavoritesTabModel::remove(const Object& object) {
    ZKUFavoritesManager::sharedManager()->removeFromFavorites(object, ZKUFavoritesManager::Synchronise::Yes);
}

// ---- Country top ----------------------------------------------------------------------------------

template <class Work>
auto ZKICountryTopTabModel::ifCurrent(std::int64_t request, Work work) {
    // Example: request 1 is waiting when a reload raises requests_ to 2. The answer to 1 then
    // fails the comparison, and neither of its callbacks runs. The locked pointer holds the model
    // for the whole call, so `work` can take it by reference.
    const auto self = platform::weakFrom(this);
    return [self, request, work = std::move(work)](auto answer) mutable {
        const auto model = self.lock();
        if (model && model->requests_ == request) work(*model, std::move(answer));
    };
}

void ZKICountryTopTabModel::contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    const auto request = ++requests_;
    const auto country = ZKUDefaults::currentCountry();
    const auto stateId = ZKUDefaults::currentStateId();
    // Without states, or with none stored, there is nothing to look up first, and the country's
    // list is asked for directly.
    if (!country->use_states || !stateId) return countryTop(request, country->countryID, completion, onError);
    ZKXDataProvider::stateById(
        stateId,
        ifCurrent(request, [request, countryId = country->countryID, completion, onError](
                               ZKICountryTopTabModel& model, const std::shared_ptr<ENTState>& state) {
            // The stored state counts only if it belongs to the country read when the request
            // began; otherwise the country's list replaces it.
            if (!state || !state->objectID || state->countryID != countryId)
                return model.countryTop(request, countryId, completion, onError);
            // The second query carries the same request number, so a request started between the
            // two answers ends this chain as well.
            ZKXDataProvider::radiosFromState(
                *state->objectID, kStationLimit,
                model.ifCurrent(request, [request, countryId, completion, onError](
                                             ZKICountryTopTabModel& model, const ENTList<ENTRadio>& radios) {
                    // A state without stations is not an error yet: the country's list is tried,
                    // and only when that is empty too does `onError` run.
                    if (radios.empty()) return model.countryTop(request, countryId, completion, onError);
                    if (completion) completion(contentOf(radios));
                }));
        }));
}

void ZKICountryTopTabModel::countryTop(std::int64_t request, std::optional<std::int64_t> countryId,
                                       CompletionBlock completion, ErrorBlock onError) {
    ZKXDataProvider::topRadiosByCountryId(
        countryId, kStationLimit,
        ifCurrent(request, [completion = std::move(completion), onError = std::move(onError)](
                               ZKICountryTopTabModel&, const ENTList<ENTRadio>& radios) {
            if (radios.empty()) {
                if (onError) onError();
            } else if (completion) {
                completion(contentOf(radios));
            }
        }));
}

// ---- Near me --------------------------------------------------------------------------------------

ZKINearMeTabModel::~ZKINearMeTabModel() {
    pendingFallback_.cancel();
}

void ZKINearMeTabModel::contentWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    // fallback() reads the members of the current request, so an earlier timer left running would
    // end the new request's wait before its own 15 seconds are over.
    pendingFallback_.cancel();
    const auto self = platform::weakFrom(this);
    pendingFallback_ = platform::Queue::main().after(
        std::chrono::duration_cast<platform::Clock::Duration>(std::chrono::duration<double>(kFallbackDelay)),
        [self] {
            if (auto model = self.lock()) model->fallback();
        });

    errorBlock_ = std::move(onError);
    // A new flag for each request instead of a reset one: a query of the previous request still
    // holds the old flag and can set it without silencing this request's fallback.
    success_ = std::make_shared<std::atomic<bool>>(false);
    // Holds the flag and the completion but not the model, so a query already started can finish
    // without it. Longitude comes first here, while allNearRadios() takes latitude first.
    successBlock_ = [success = success_, completion = std::move(completion)](double longitude,
                                                                             double latitude) {
        // allNearRadios() returns its result directly, so it runs on a global queue to keep the
        // main one free; only the completion goes back there.
        platform::Queue::global().async([success, completion, longitude, latitude] {
            // Set before the query, because it records that a position came and not that stations
            // were found. An empty result therefore goes to the completion, and the fallback stays
            // quiet.
            success->store(true);
            auto radios = ZKXDataProvider::allNearRadios(latitude, longitude);
            if (radios.size() > static_cast<std::size_t>(kStationLimit))
                radios.resize(static_cast<std::size_t>(kStationLimit));
            platform::Queue::main().async([completion, content = contentOf(radios)] {
                if (completion) completion(content);
            });
        });
    };
    // Set after successBlock_, so that a position delivered from here on finds the block of this
    // request and not the previous one.
    ZKXLocationManager::sharedManager().setHomeBlock([self](double longitude, double latitude) {
        const auto model = self.lock();
        if (model && model->successBlock_) model->successBlock_(longitude, latitude);
    });
}

void ZKINearMeTabModel::fallback() {
    if (success_->load()) return;
    const auto longitude = coordinateOf(ZKXDataProvider::getLongitudeFromGeolocationService());
    const auto latitude = coordinateOf(ZKXDataProvider::getLatitudeFromGeolocationService());
    // Both coordinates are needed; one alone leads to the error callback. The service's position
    // takes the same path as the device's, so it sets the flag too.
    if (longitude && latitude && successBlock_) {
        successBlock_(*longitude, *latitude);
    } else if (errorBlock_) {
        errorBlock_();
    }
}

std::string ZKINearMeTabModel::errorMessage() const {
    return ZKXLocationManager::sharedManager().hasLocationPermition() ? ui::L("Error")
                                                                      : ui::L("warning_location");
}

// ---- Service-defined lists ------------------------------------------------------------------------

void ZKICustomTabModel::contentWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // A "list" that is not an array counts as empty. The copy goes into the callback below, which
    // then does not depend on the model being alive.
    const auto elements = objects_.is_array() ? objects_ : nlohmann::json::array();
    // Only whole numbers reach the catalogue's query.
    std::string idSet;
    for (const auto& element : elements) {
        if (!element.is_object() || !element.contains("radio")) continue;
        // The ids 12, "x" and 7 give "12,7": the comma is written only once an id is there, so a
        // skipped element leaves no empty place.
        if (const auto id = stationId(element["radio"]))
            idSet += (idSet.empty() ? "" : ",") + std::to_string(*id);
    }
    // Asked even when there are no ids, since the podcasts are added in this callback and a list
    // of podcasts alone needs it too.
    ZKXDataProvider::radiosFromIdSet(
        idSet, [elements, completion = std::move(completion)](const ENTList<ENTRadio>& radios) {
            Content content;
            // Goes through the list and not the answer, which keeps the list's order and its
            // duplicates: for the ids 7, 12, 7 and an answer of 12 and 7, the content is 7, 12, 7.
            for (const auto& element : elements) {
                if (!element.is_object()) continue;
                // An element with a "radio" key is never read as a podcast, even when its id is
                // unusable.
                if (element.contains("radio")) {
                    const auto id = stationId(element["radio"]);
                    for (const auto& radio : radios) {
                        if (id && radio->objectID() == id) {
                            content.push_back(radio);
                            break;
                        }
                    }
                } else if (const auto podcast = element.find("podcast");
                           podcast != element.end() && podcast->is_object()) {
                    if (auto object = ZKUPodcastsDataProvider::podcastFromOrbelinAPI(*podcast))
                        content.push_back(std::move(object));
                }
            }
            if (completion) completion(content);
        });
}
