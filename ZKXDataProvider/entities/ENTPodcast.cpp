/*
 * Builds podcast shows from database rows and from the watch link's dictionary, and writes that
 * dictionary. Both readers fill a fresh object through its setters, while the writer extends what
 * the base class produced. The description comes from the database alone: the dictionary reader
 * does not look for it.
 */
#include "ZKXDataProvider/entities/ENTPodcast.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::shared_ptr<ENTPodcast> ENTPodcast::createPodcastFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    using ZKXRowValue::integer, ZKXRowValue::text;
    auto podcast = std::make_shared<ENTPodcast>();
    podcast->setObjectID(integer(*row, "id"));
    // Column and dictionary names differ: the title is "name" here and "title" in
    // createPodcastFromDictionary.
    podcast->setTitle(text(*row, "name"));
    podcast->setSubTitle(text(*row, "artist"));
    podcast->setImageURL(text(*row, "image_url"));
    podcast->setCountry_code(text(*row, "country_code"));
    podcast->setPodcastDescription(text(*row, "description"));
    return podcast;
}

std::vector<std::shared_ptr<ENTPodcast>> ENTPodcast::createPodcastsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTPodcast::createPodcastFromDB);
}

nlohmann::json ENTPodcast::createDictionaryForCommunicationWithPrefix(const std::string& prefix) const {
    auto dictionary = ENTStreamableObject::createDictionaryForCommunicationWithPrefix(prefix);
    ENTDictionary::putIfSet(dictionary, "country_code", country_code_);
    // Written after the base call, so this value stands whatever the base stored under "class".
    dictionary["class"] = "podcast";
    return dictionary;
}

std::shared_ptr<ENTPodcast> ENTPodcast::createPodcastFromDictionary(const nlohmann::json& dictionary) {
    auto podcast = std::make_shared<ENTPodcast>();
    // Each test is for presence, so a missing key leaves that field as the fresh object has it.
    if (auto v = ENTDictionary::integer(dictionary, "id")) podcast->setObjectID(v);
    if (auto v = ENTDictionary::text(dictionary, "subtitle")) podcast->setSubTitle(v);
    if (auto v = ENTDictionary::text(dictionary, "title")) podcast->setTitle(v);
    if (auto v = ENTDictionary::text(dictionary, "image_url")) podcast->setImageURL(v);
    if (auto v = ENTDictionary::text(dictionary, "country_code")) podcast->setCountry_code(v);
    return podcast;
}
