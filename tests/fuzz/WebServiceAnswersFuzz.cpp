// The web service's JSON answers as their clients read them: search results,
// podcasts and episodes, both charts, the common "error_code" and identifier
// readers, and the stored item forms. Any body either is refused or gives
// items (or none) without faults; every item given is a real object.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "platform/Log.h"
#include "platform/text/BoundedJson.h"
#include "services/ZKUPodcastsDataProvider.h"
#include "services/ZKUSearchManager.h"
#include "services/ZKUServiceAnswer.h"
#include "services/ZKXChartSongs.h"
#include "services/ZKXItunesTopsDataProvider.h"
#include "services/ZKXOBTopsDataProvider.h"

namespace {

// Every reader of one entry of an answer.
void readEntry(const nlohmann::json& entry) {
    (void)ZKUServiceAnswer::succeeded(entry);
    (void)ZKUServiceAnswer::integerValue(entry);
    (void)ZKUSearchManager::radioFromDic(entry);
    (void)ZKUSearchManager::podcastFromDic(entry);
    auto podcast = ZKUPodcastsDataProvider::podcastInfoFromJSON(entry);
    (void)ZKUPodcastsDataProvider::episodeInfoFromJSON(entry, podcast);
    (void)ZKUPodcastsDataProvider::podcastFromOrbelinAPI(entry);
    (void)ZKUPodcastsDataProvider::podcastFromOrbelinAPI(entry, std::string("gb"));
    (void)ZKXOBTopsDataProvider::contentFromCalderwood(entry, false, "us");
    (void)ZKXOBTopsDataProvider::contentFromCalderwood(entry, true, "us");
    (void)ZKXItunesTopsDataProvider::contentFromKestar(entry, std::string("us"));
    (void)ENTRadio::createFromDictionary(entry);
    (void)ENTRadio::createRadioFromDictionary(entry);
    (void)ENTPodcast::createPodcastFromDictionary(entry);
    (void)ENTMusic::createMusicFromDictionary(entry);
    (void)ENTTop::createTopFromDictionary(entry);
    if (auto item = ENTStreamableObject::createObjectFromDictionary(entry))
        (void)ENTStreamableObject::createDictionaryFromObject(*item);
}

// The answer itself, its members and the entries of its lists, three levels down:
// the clients look no deeper.
void readAll(const nlohmann::json& value, int depth) {
    readEntry(value);
    if (depth == 0 || !value.is_structured()) return;
    for (const auto& member : value) readAll(member, depth - 1);
    if (value.is_array()) {
        nlohmann::json sorted = value;
        ZKXChartSongs::sortByPosition(sorted);
        if (sorted.size() != value.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::setLogSinkForTesting([](const std::string&) {});
    // The readers look at the device's country: keep every file they touch out of the user's home.
    static char home[] = "/tmp/zkx-fuzz-XXXXXX";
    if (!mkdtemp(home)) std::abort();
    setenv("ZKX_HOME", home, 1);
    std::atexit([] { std::filesystem::remove_all(home); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto answer = platform::parseBoundedJson(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!answer) return 0;
    for (const auto& item : ZKUSearchManager::parserObjects(*answer))
        if (!item) std::abort();
    readAll(*answer, 3);
    return 0;
}
