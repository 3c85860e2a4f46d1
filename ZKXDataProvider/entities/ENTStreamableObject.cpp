/*
 * Gives every playable item its title order and its two map forms, and turns a received map back
 * into the right kind of item. The alarm form leaves absent values out, while the watch form fills
 * them with defaults. Their keys differ too ("subTitle" against "subtitle", "imageURL" against
 * "image_url"), so a map of one form can't be read as the other.
 */
#include "ZKXDataProvider/entities/ENTStreamableObject.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"

using ENTDictionary::putIfSet;

ENTComparisonResult ENTStreamableObject::compare(const ENTStreamableObject& other) const {
    const auto& mine = title();
    const auto& theirs = other.title();
    // Absent titles are settled before the strings are touched, as dereferencing an empty optional
    // is undefined. Two absent titles are equal, which keeps the order consistent for sorting.
    if (!mine || !theirs) {
        if (!mine && !theirs) return ENTComparisonResult::OrderedSame;
        return mine ? ENTComparisonResult::OrderedDescending : ENTComparisonResult::OrderedAscending;
    }
    // Only the sign of the result counts. Bytes are compared, so "Zoo" comes before "abba": 'Z' is
    // 90 and 'a' is 97.
    int order = mine->compare(*theirs);
    if (order < 0) return ENTComparisonResult::OrderedAscending;
    return order > 0 ? ENTComparisonResult::OrderedDescending : ENTComparisonResult::OrderedSame;
}

nlohmann::json ENTStreamableObject::toDictionary() const {
    // Starts as an explicit object so that an item without values gives {} and not a JSON null.
    auto dictionary = nlohmann::json::object();
    putIfSet(dictionary, "id", objectID());
    putIfSet(dictionary, "imageURL", imageURL());
    putIfSet(dictionary, "title", title());
    putIfSet(dictionary, "subTitle", subTitle());
    return dictionary;
}

// Reads back the keys toDictionary writes. Each setter runs whatever the lookup gives, so the
// result replaces the earlier field value.
void ENTStreamableObject::readAlarmDictionaryFields(const nlohmann::json& dictionary) {
    setObjectID(ENTDictionary::integer(dictionary, "id"));
    setImageURL(ENTDictionary::text(dictionary, "imageURL"));
    setTitle(ENTDictionary::text(dictionary, "title"));
    setSubTitle(ENTDictionary::text(dictionary, "subTitle"));
}

std::string ENTStreamableObject::createImageNameWithPrefix(const std::string& prefix) const {
    return prefix + ENTFormat::orNull(objectID()) + ".png";
}

nlohmann::json ENTStreamableObject::createDictionaryForCommunicationWithPrefix(
    const std::string& prefix) const {
    // A list of pairs that each begin with a string becomes a JSON object in nlohmann::json. The
    // image name is built from the optional identifier itself, not from the 0 used for "id".
    return {
        {"id", objectID().value_or(0)},         {"title", title().value_or("")},
        {"subtitle", subTitle().value_or("")},  {"image_name", createImageNameWithPrefix(prefix)},
        {"image_url", imageURL().value_or("")}, {"stream_url", streamURL().value_or("")},
    };
}

// The call is virtual, so the keys a subclass adds are included. With the empty prefix, identifier
// 42 gives the image name "42.png".
nlohmann::json ENTStreamableObject::createDictionaryFromObject(const ENTStreamableObject& object) {
    return object.createDictionaryForCommunicationWithPrefix("");
}

std::shared_ptr<ENTStreamableObject> ENTStreamableObject::createObjectFromDictionary(
    const nlohmann::json& dictionary) {
    // The word is matched exactly, case included: "radio" gives a station, "Radio" gives null. A
    // new kind needs a branch here as well as its own "class" value in the map it writes.
    auto kind = ENTDictionary::text(dictionary, "class");
    if (!kind) return nullptr;
    if (*kind == "radio") return ENTRadio::createRadioFromDictionary(dictionary);
    if (*kind == "top") return ENTTop::createTopFromDictionary(dictionary);
    if (*kind == "music") return ENTMusic::createMusicFromDictionary(dictionary);
    if (*kind == "podcast") return ENTPodcast::createPodcastFromDictionary(dictionary);
    if (*kind == "podcastEposide") return ENTPodcastEpisode::createPodcastEpisodeFromDictionary(dictionary);
    return nullptr;
}
