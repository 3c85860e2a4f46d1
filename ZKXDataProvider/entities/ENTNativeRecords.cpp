// The entity types' converters from the records of ENTNativeRecords.h.

#include "ZKXDataProvider/entities/ENTNativeRecords.h"

#include <chrono>
#include <cmath>

#include "ZKXDataProvider/entities/ENTAppPlaybackEvent.h"
#include "ZKXDataProvider/entities/ENTAppSongEvent.h"
#include "ZKXDataProvider/entities/ENTAppUsageEvent.h"
#include "ZKXDataProvider/entities/ENTBanner.h"
#include "ZKXDataProvider/entities/ENTCity.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "ZKXDataProvider/entities/ENTEntity.h"
#include "ZKXDataProvider/entities/ENTFrequency.h"
#include "ZKXDataProvider/entities/ENTGenre.h"
#include "ZKXDataProvider/entities/ENTLastOpenURL.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTOperation.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTRadioList.h"
#include "ZKXDataProvider/entities/ENTRecord.h"
#include "ZKXDataProvider/entities/ENTState.h"
#include "ZKXDataProvider/entities/ENTStream.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "platform/text/BoundedJson.h"

namespace {

// The converters' route from a record's C string to an entity's text. The result is a std::string
// of its own, so the entity does not point into the record once the conversion is done.
std::optional<std::string> text(const char* bytes) {
    return ENTBase::stringFromUTF8CString(bytes);
}

// Converts seconds since 1970, fraction included, to a date: 86400 gives one day after the epoch.
// Since 0 means no date, the epoch itself cannot be expressed.
std::optional<ZKXDate> date(double secondsSince1970) {
    // NaN and infinity have no meaningful conversion to a clock duration, so they are stopped
    // before the cast.
    if (secondsSince1970 == 0 || !std::isfinite(secondsSince1970)) return std::nullopt;
    // Adding double seconds gives a time point with a floating-point duration; the cast brings it
    // to ZKXDate's own.
    return std::chrono::time_point_cast<ZKXDate::duration>(std::chrono::system_clock::time_point() +
                                                           std::chrono::duration<double>(secondsSince1970));
}

// Shared by ENTTop::createFromTop and ENTMusic::createFromMusic. It takes the base type by
// reference, so a song field added here reaches both. The record's artist becomes the subtitle,
// previewUrl the stream address and storeUrl the iTunes address.
void fillTop(ENTTop& top, const ENTNative::Top& record) {
    top.setObjectID(record.identifier);
    top.setTitle(text(record.title));
    top.setSubTitle(text(record.artist));
    top.setImageURL(text(record.imageUrl));
    top.setImageLargeURL(text(record.imageLargeUrl));
    top.setStreamURL(text(record.previewUrl));
    top.setItunesUrl(text(record.storeUrl));
}

}  // namespace

// Numbers and flags go to the setters unchanged, so a default record passes 0 and false rather
// than absent values; just the three texts can be absent.
std::shared_ptr<ENTRadio> ENTRadio::createFromRadio(const ENTNative::Radio& record) {
    auto radio = std::make_shared<ENTRadio>();
    radio->setObjectID(record.identifier);
    radio->setTitle(text(record.name));
    radio->setImageURL(text(record.imageUrl));
    radio->setCountryID(record.countryId);
    radio->setGeolocationCodes(text(record.geolocationCodes));
    radio->setHidden(record.hidden);
    radio->setHas_metadata(record.hasMetadata);
    radio->setIgnoreMetadata(record.ignoreMetadata);
    radio->setOrd(record.ord);
    return radio;
}

std::shared_ptr<ENTPodcastEpisode> ENTPodcastEpisode::createFromPodcast(
    const ENTNative::PodcastEpisode& record) {
    auto episode = std::make_shared<ENTPodcastEpisode>();
    episode->setObjectID(record.identifier);
    episode->setTitle(text(record.title));
    episode->setStreamURL(text(record.streamUrl));
    // A releaseDate of 0 leaves the episode without a date, whereas a ranking of 0 is passed on as
    // a real 0.
    episode->setReleaseDate(date(record.releaseDate));
    episode->setRanking(record.ranking);
    return episode;
}

std::shared_ptr<ENTTop> ENTTop::createFromTop(const ENTNative::Top& record) {
    auto top = std::make_shared<ENTTop>();
    fillTop(*top, record);
    return top;
}

std::shared_ptr<ENTMusic> ENTMusic::createFromMusic(const ENTNative::Music& record) {
    auto music = std::make_shared<ENTMusic>();
    // The song part is a nested Top record, so its fields are filled exactly as for a plain
    // ENTTop; the country is the one field added here.
    fillTop(*music, record.song);
    music->setCountryCode(text(record.countryCode));
    return music;
}

std::shared_ptr<ENTCity> ENTCity::createFromCity(const ENTNative::City& record) {
    auto city = std::make_shared<ENTCity>();
    city->cityID = record.identifier;
    city->name = text(record.name);
    return city;
}

std::shared_ptr<ENTGenre> ENTGenre::createFromGenre(const ENTNative::Genre& record) {
    auto genre = std::make_shared<ENTGenre>();
    // The record has no way to say "no identifier", so a default record gives genreID 0, not an
    // absent one.
    genre->genreID = record.identifier;
    genre->name = text(record.name);
    return genre;
}

std::shared_ptr<ENTCountry> ENTCountry::createFromCountry(const ENTNative::Country& record) {
    auto country = std::make_shared<ENTCountry>();
    country->countryID = record.identifier;
    country->countryCode = text(record.code);
    country->name = text(record.name);
    country->use_states = record.useStates;
    country->enabled = record.enabled;
    return country;
}

std::shared_ptr<ENTState> ENTState::createFromState(const ENTNative::State& record) {
    auto state = std::make_shared<ENTState>();
    state->objectID = record.identifier;
    state->name = text(record.name);
    state->countryID = record.countryId;
    return state;
}

std::shared_ptr<ENTStream> ENTStream::createFromStream(const ENTNative::Stream& record) {
    auto stream = std::make_shared<ENTStream>();
    stream->identifier = record.identifier;
    stream->quality = record.quality;
    stream->rank = record.rank;
    stream->streamURL = text(record.url);
    return stream;
}

// The result names the city but not the station, as ENTFrequency has no field for it; the caller
// has to keep that link.
std::shared_ptr<ENTFrequency> ENTFrequency::createFromFrequency(const ENTNative::Frequency& record) {
    auto frequency = std::make_shared<ENTFrequency>();
    frequency->frequency = text(record.frequency);
    frequency->cityID = record.cityId;
    return frequency;
}

std::shared_ptr<ENTRadioList> ENTRadioList::createFromRadioList(const ENTNative::RadioList& record) {
    auto list = std::make_shared<ENTRadioList>();
    list->objectID = record.identifier;
    list->name = text(record.name);
    return list;
}

// All four optional fields get a value, so a default record yields type 0 and subtype 0, which
// read as a favourite station. createEntityFromDB can leave them absent instead.
std::shared_ptr<ENTEntity> ENTEntity::createFromEntity(const ENTNative::Entity& record) {
    auto entity = std::make_shared<ENTEntity>();
    entity->objectID = record.objectId;
    entity->type = record.type;
    entity->subtype = record.subtype;
    entity->timestamp = record.timestamp;
    return entity;
}

std::shared_ptr<ENTRecord> ENTRecord::createFromRecord(const ENTNative::Record& record) {
    auto made = std::make_shared<ENTRecord>();
    made->setFileName(text(record.fileName));
    // The record's date is a text and is passed on as one; the date helper is for records that
    // carry seconds.
    made->setRecordDate(text(record.recordDate));
    made->setMusicID(record.musicId);
    return made;
}

std::shared_ptr<ENTLastOpenURL> ENTLastOpenURL::createFromLastOpenURL(const ENTNative::LastOpenURL& record) {
    auto last = std::make_shared<ENTLastOpenURL>();
    // createLastOpenURLFromDB leaves identifier at 0; this converter copies it, so the description
    // prints the record's number.
    last->identifier = record.identifier;
    last->radioID = record.radioId;
    last->streamID = record.streamId;
    last->streamUrl = text(record.streamUrl);
    return last;
}

std::shared_ptr<ENTBanner> ENTBanner::createFromBanner(const ENTNative::Banner& record) {
    auto banner = std::make_shared<ENTBanner>();
    banner->objectID = record.identifier;
    banner->imageURL = text(record.imageUrl);
    banner->link = text(record.link);
    return banner;
}

std::shared_ptr<ENTOperation> ENTOperation::createFromOperation(const ENTNative::Operation& record) {
    auto operation = std::make_shared<ENTOperation>();
    operation->objectID = record.objectId;
    operation->operationType = record.operationType;
    operation->objectType = record.objectType;
    // Parsed only when there is a text; otherwise element stays absent. The operation is returned
    // either way, while createOperationFromDB drops a row whose element is not a JSON object.
    if (auto element = text(record.element)) operation->element = platform::parseBoundedJson(*element);
    operation->timestamp = record.timestamp;
    return operation;
}

std::shared_ptr<ENTAppUsageEvent> ENTAppUsageEvent::createFromAppUsageEvent(
    const ENTNative::AppUsageEvent& record) {
    auto event = std::make_shared<ENTAppUsageEvent>();
    event->sessionId = text(record.sessionId);
    event->date = text(record.date);
    event->startUp = record.startUp;
    return event;
}

std::shared_ptr<ENTAppPlaybackEvent> ENTAppPlaybackEvent::createFromAppPlaybackEvent(
    const ENTNative::AppPlaybackEvent& record) {
    auto event = std::make_shared<ENTAppPlaybackEvent>();
    event->radio = record.radio;
    event->stream = record.stream;
    event->streamURL = text(record.streamUrl);
    // The three dates are texts, copied without checking their form or order.
    event->startDate = text(record.startDate);
    event->playDate = text(record.playDate);
    event->endDate = text(record.endDate);
    event->success = record.success;
    event->hasMetadata = record.hasMetadata;
    // Copied whether or not success is true; a record that leaves it unset passes on -1, not 0.
    event->errorCode = record.errorCode;
    event->errorDomain = text(record.errorDomain);
    event->errorDescription = text(record.errorDescription);
    return event;
}

std::shared_ptr<ENTAppSongEvent> ENTAppSongEvent::createFromAppSongEvent(
    const ENTNative::AppSongEvent& record) {
    auto event = std::make_shared<ENTAppSongEvent>();
    event->radio = record.radio;
    event->song = record.song;
    // These dates are seconds, and each is converted on its own: a start of 1000 with an end of 0
    // gives an event with a start and no end.
    event->startDate = date(record.startDate);
    event->endDate = date(record.endDate);
    event->wasZapping = record.wasZapping;
    event->metadata = text(record.metadata);
    return event;
}
