/*
 * Turns typed text into a delayed service request and hands the delegate a mixed list of stations
 * and podcasts. Two steps guard against outdated work: starting a new text cancels the pause and
 * the request, and the callbacks also compare the generation they captured with the current one.
 * Service answers pass through parserObjects, failures through searchLocally; both paths apply the
 * same country filter before reportResults. The callbacks hold the manager weakly, so it has to be
 * owned by a shared_ptr.
 */
#include "services/ZKUSearchManager.h"

#include <exception>
#include <utility>

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXConstraintManager.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/update/ZKXUpdateFieldReader.h"
#include "platform/Utils.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "services/ZKUDefaults.h"
#include "services/ZKUDeviceInfo.h"

namespace {

using nlohmann::json;
using Results = std::vector<std::shared_ptr<ENTStreamableObject>>;

// On a device in China: the stations of the catalogue's China only, and no podcasts.
Results withChinaRule(Results results) {
    // Outside China the list passes through untouched.
    if (!ZKUDeviceInfo::currentCountryIsChina()) return results;
    auto china = ZKXDataProvider::chinaCountry();
    // A podcast fails the cast to ENTRadio and is erased with the foreign stations. If the
    // catalogue has no China entry, or that entry has no id, the whole list is emptied rather than
    // left unfiltered.
    std::erase_if(results, [&china](const std::shared_ptr<ENTStreamableObject>& item) {
        auto radio = std::dynamic_pointer_cast<ENTRadio>(item);
        return !radio || !china || !china->countryID || radio->countryID() != china->countryID;
    });
    return results;
}

}  // namespace

ZKUSearchManager::ZKUSearchManager() {
    setup();
}

ZKUSearchManager::ZKUSearchManager(std::weak_ptr<ZKXSearchDelegate> delegate)
    : delegate_(std::move(delegate)) {
    setup();
}

ZKUSearchManager::~ZKUSearchManager() {
    cancelRunningSearch();
}

void ZKUSearchManager::setup() {
    apiManager_ = std::make_shared<ZKXSearchOrbelinAPIManager>();
}

std::shared_ptr<ZKUSearchManager> ZKUSearchManager::sharedInstance() {
    return platform::SharedInstance<ZKUSearchManager>::get(
        [] { return std::make_shared<ZKUSearchManager>(); });
}

void ZKUSearchManager::requestSearchWithStr(const std::optional<std::string>& text,
                                            std::shared_ptr<ZKXSearchDelegate> delegate) {
    if (!text) return;
    // A null delegate keeps the one already set.
    if (delegate) delegate_ = delegate;
    requestSearchWithStr(text);
}

void ZKUSearchManager::requestSearchWithStr(const std::optional<std::string>& text) {
    if (!text) return;
    cancelRunningSearch();
    // The count rises before the empty-text check, so clearing the text also outdates an answer
    // still on its way.
    const std::uint64_t generation = ++generation_;
    if (text->empty()) {
        delegate_.callOptional("searchStrIsEmpty", &ZKXSearchDelegate::searchStrIsEmpty);
        return;
    }
    // The start is reported before the length check, so a text that is too short gets this call
    // and no result.
    delegate_.callOptional("requestDidStart", &ZKXSearchDelegate::requestDidStart);
    if (!isSearchable(*text)) return;
    pendingSearch_ = platform::Queue::main().after(
        kTypingPause,
        platform::bindWeak(weak_from_this(), [generation, text = *text](ZKUSearchManager& self) {
            // The pause may belong to an older text; only the latest generation goes on to send.
            if (generation == self.generation_) self.requestSearchWithStr_aux(text);
        }));
}

bool ZKUSearchManager::isSearchable(const std::string& text) {
    std::size_t characters = 0;
    // Counts UTF-8 code points by skipping continuation bytes (10xxxxxx). "é" is 0xC3 0xA9: the
    // first byte counts, the second masks to 0x80 and does not, so the text has length 1 and is
    // not sent, though it takes two bytes.
    for (unsigned char c : text) characters += (c & 0xC0) != 0x80;
    return characters >= kMinimumSearchLength;
}

void ZKUSearchManager::cancelRunningSearch() {
    pendingSearch_.cancel();
    if (dataTask_) dataTask_->cancel();
    dataTask_.reset();
}

void ZKUSearchManager::requestSearchWithStr_aux(const std::string& text) {
    if (dataTask_) dataTask_->cancel();
    // Reads the generation without raising it: the request belongs to the text that
    // requestSearchWithStr counted last.
    const std::uint64_t generation = generation_;
    json body = {
        {"app_codename", ZKXConstraintManager::sharedInstance().appCodeName()},
        {"search_terms", text},
        {"country_code", ZKUDefaults::defaultCountryCode()},
        {"locale", ZKUDeviceInfo::currentLocale()},
    };
    auto weak = weak_from_this();
    try {
        dataTask_ = apiManager_->engineWithPath(
            "search", ZKXorbelinAPIManager::PostData{std::move(body)},
            platform::bindWeak(weak,
                               [generation, text](ZKUSearchManager& self, const std::optional<json>& answer) {
                                   if (generation != self.generation_) return;
                                   // The task is released before the delegate is called, so a
                                   // search started from inside that call does not have its own
                                   // task cleared afterwards.
                                   self.dataTask_.reset();
                                   // A missing answer is read as JSON null and yields an empty
                                   // list, which is reported as a finished search; it does not
                                   // start the local one.
                                   self.reportResults(parserObjects(answer.value_or(json())), text);
                               }),
            platform::bindWeak(weak,
                               [generation, text](ZKUSearchManager& self, const platform::Error& error) {
                                   if (generation != self.generation_) return;
                                   self.dataTask_.reset();
                                   self.searchLocally(text, error);
                               }));
    } catch (const std::exception& e) {
        // A request that throws while starting takes the same path as one that fails later, with
        // the exception's text as the error message.
        dataTask_.reset();
        searchLocally(text, Utils::errorWithDomain("NSURLErrorDomain", -1, e.what()));
    }
}

void ZKUSearchManager::searchLocally(const std::string& text, const platform::Error& error) {
    auto radios = ZKXDataProvider::SQLSearchByTerms(text);
    Results results = withChinaRule(Results(radios.begin(), radios.end()));
    // The service's error reaches the delegate only when the local search, after the country
    // filter, has nothing either; otherwise the failure stays hidden behind the local results.
    if (!results.empty()) {
        reportResults(results, text);
    } else {
        delegate_.callOptional("requestDidFinishWithError:", &ZKXSearchDelegate::requestDidFinishWithError,
                               error);
    }
}

void ZKUSearchManager::reportResults(const Results& results, const std::string& text) {
    delegate_.callOptional("requestDidFinish:toSearchTerms:", &ZKXSearchDelegate::requestDidFinish, results,
                           text);
}

Results ZKUSearchManager::parserObjects(const json& answer) {
    Results results;
    auto items = ENTDictionary::array(answer, "search_results");
    if (!items) return results;
    for (const json& item : *items) {
        auto type = ENTDictionary::text(item, "type");
        if (type == "radio") {
            // An id the catalogue does not resolve gives null and is dropped, so the list can be
            // shorter than the answer.
            if (auto radio = radioFromDic(item)) results.push_back(std::move(radio));
        } else if (type == "podcast") {
            results.push_back(podcastFromDic(item));
        }
    }
    return withChinaRule(std::move(results));
}

std::shared_ptr<ENTRadio> ZKUSearchManager::radioFromDic(const json& item) {
    // The object and key checks come first because operator[] on a const json must not be used
    // with a missing key.
    auto id =
        item.is_object() && item.contains("id") ? ZKXUpdateFieldReader::identifier(item["id"]) : std::nullopt;
    return id ? ZKXDataProvider::radioWithID(*id) : nullptr;
}

std::shared_ptr<ENTPodcast> ZKUSearchManager::podcastFromDic(const json& item) {
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setTitle(ENTDictionary::text(item, "name"));
    if (auto artwork = ENTDictionary::text(item, "artwork_url")) {
        // For example, "a/100x100bb.jpg" becomes "a/600x600bb.jpg"; an address without that size
        // stays as it is.
        podcast->setImageURL(StringUtils::replacingOccurrences(*artwork, "100x100", "600x600"));
    }
    podcast->setSubTitle(ENTDictionary::text(item, "artist_name"));
    if (item.is_object() && item.contains("id"))
        podcast->setObjectID(ZKXUpdateFieldReader::identifier(item["id"]));
    return podcast;
}
