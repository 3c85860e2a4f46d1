/*
 * Makes kept songs from a database row, a watch-link dictionary or another chart song, and writes
 * them back as a dictionary. The fields shared with chart songs are read and written by ENTTop;
 * the code here adds the country code and the "class" mark.
 */
#include "ZKXDataProvider/entities/ENTMusic.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTMusic> ENTMusic::createMusicFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto music = std::make_shared<ENTMusic>();
    music->readTopColumns(*row);
    music->setCountryCode(ZKXRowValue::text(*row, "country_code"));
    return music;
}

std::vector<std::shared_ptr<ENTMusic>> ENTMusic::createMusicsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTMusic::createMusicFromDB);
}

std::shared_ptr<ENTMusic> ENTMusic::createFromTop(const ENTTop& top) {
    auto music = std::make_shared<ENTMusic>();
    music->setTitle(top.title());
    music->setSubTitle(top.subTitle());
    music->setStreamURL(top.streamURL());
    music->setItunesUrl(top.itunesUrl());
    // With no large image and imageURL "a.png", both image fields become "a.png"; with neither,
    // both are passed on as absent.
    music->setImageLargeURL(top.imageLargeURL() ? top.imageLargeURL() : top.imageURL());
    music->setImageURL(top.imageURL());
    music->setObjectID(top.objectID());
    return music;
}

nlohmann::json ENTMusic::createDictionaryForCommunicationWithPrefix(const std::string& prefix) const {
    auto dictionary = ENTTop::createDictionaryForCommunicationWithPrefix(prefix);
    // Set after the base call, so this value replaces any "class" the base wrote.
    dictionary["class"] = "music";
    dictionary["country_code"] = countryCode_.value_or("");
    return dictionary;
}

std::shared_ptr<ENTMusic> ENTMusic::createMusicFromDictionary(const nlohmann::json& dictionary) {
    auto music = std::make_shared<ENTMusic>();
    // A missing or non-integer identifier becomes 0. A song is returned even then, so callers
    // cannot use null to detect a bad dictionary.
    music->setObjectID(ENTDictionary::integer(dictionary, "id").value_or(0));
    music->readTopDictionary(dictionary);
    music->setCountryCode(ENTDictionary::text(dictionary, "country_code").value_or(""));
    return music;
}
