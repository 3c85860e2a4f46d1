#pragma once
// Records of a native catalogue layer and of a separate statistics model: fixed-width integers and
// UTF-8 texts (a null pointer for none; the texts must stay valid during the conversion), dates as
// seconds since 1970 (0 for none). The entity types convert them with their createFrom... class
// operations (ENTRadio::createFromRadio, ENTAppUsageEvent::createFromAppUsageEvent, ...). Plain
// values: any thread.

#include <cstdint>

namespace ENTNative {

struct Radio {
    std::int64_t identifier = 0;
    const char* name = nullptr;
    const char* imageUrl = nullptr;
    std::int64_t countryId = 0;
    const char* geolocationCodes = nullptr;
    bool hidden = false;
    bool hasMetadata = false;
    bool ignoreMetadata = false;
    std::int64_t ord = 0;
};

struct PodcastEpisode {
    std::int64_t identifier = 0;
    const char* title = nullptr;
    const char* streamUrl = nullptr;
    double releaseDate = 0;
    std::int64_t ranking = 0;
};

struct Top {
    std::int64_t identifier = 0;
    const char* title = nullptr;
    const char* artist = nullptr;
    const char* imageUrl = nullptr;
    const char* imageLargeUrl = nullptr;
    const char* previewUrl = nullptr;
    const char* storeUrl = nullptr;
};

struct Music {
    Top song;
    const char* countryCode = nullptr;
};

struct City {
    std::int64_t identifier = 0;
    const char* name = nullptr;
};

struct Genre {
    std::int64_t identifier = 0;
    const char* name = nullptr;
};

struct Country {
    std::int64_t identifier = 0;
    const char* code = nullptr;
    const char* name = nullptr;
    bool useStates = false;
    std::int64_t enabled = 0;
};

struct State {
    std::int64_t identifier = 0;
    const char* name = nullptr;
    std::int64_t countryId = 0;
};

struct Stream {
    std::int64_t identifier = 0;
    std::int64_t quality = 0;
    std::int64_t rank = 0;
    const char* url = nullptr;  // taken unchanged
};

struct Frequency {
    const char* frequency = nullptr;
    std::int64_t cityId = 0;
};

struct RadioList {
    std::int64_t identifier = 0;
    const char* name = nullptr;
};

struct Entity {
    std::int64_t objectId = 0;
    std::int64_t type = 0;
    std::int64_t subtype = 0;
    std::int64_t timestamp = 0;
};

struct Record {
    const char* fileName = nullptr;
    const char* recordDate = nullptr;
    std::int64_t musicId = 0;
};

struct LastOpenURL {
    std::int64_t identifier = 0;
    std::int64_t radioId = 0;
    std::int64_t streamId = 0;
    const char* streamUrl = nullptr;
};

struct Banner {
    std::int64_t identifier = 0;
    const char* imageUrl = nullptr;
    const char* link = nullptr;
};

struct Operation {
    std::int64_t objectId = 0;
    std::int64_t operationType = 0;
    std::int64_t objectType = 0;
    const char* element = nullptr;  // JSON text; none when it is not JSON
    std::int64_t timestamp = 0;
};

struct AppUsageEvent {
    const char* sessionId = nullptr;
    const char* date = nullptr;  // a date text
    bool startUp = false;
};

struct AppPlaybackEvent {
    std::int64_t radio = 0;
    std::int64_t stream = 0;
    const char* streamUrl = nullptr;
    const char* startDate = nullptr;  // date texts
    const char* playDate = nullptr;
    const char* endDate = nullptr;
    bool success = false;
    bool hasMetadata = false;
    std::int64_t errorCode = -1;
    const char* errorDomain = nullptr;
    const char* errorDescription = nullptr;
};

struct AppSongEvent {
    std::int64_t radio = 0;
    std::int64_t song = 0;
    double startDate = 0;
    double endDate = 0;
    bool wasZapping = false;
    const char* metadata = nullptr;
};

}  // namespace ENTNative
