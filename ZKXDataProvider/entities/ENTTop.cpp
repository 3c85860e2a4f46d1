/*
 * Fills chart songs from database rows or watch maps and writes them back to the map form. The two
 * sources treat gaps differently: a missing column stays absent, whereas a missing text in a map
 * becomes an empty string. The column and map readers work on an existing object and are
 * protected, so a subclass can fill itself through them.
 */
#include "ZKXDataProvider/entities/ENTTop.h"

#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

std::string ENTTop::description() const {
    using ENTFormat::orNull;
    return "<" + className() + " name=" + orNull(title()) + ", artist=" + orNull(subTitle()) +
           ", streamUrl=" + orNull(streamURL()) + ", itunesUrl=" + orNull(itunesUrl_) +
           ", imageUrl=" + orNull(imageURL()) + ", identifier=" + std::to_string(objectID().value_or(0)) +
           ">";
}

void ENTTop::readTopColumns(const ZKXDatabaseRow& row) {
    using ZKXRowValue::integer, ZKXRowValue::text;
    setObjectID(integer(row, "id"));
    setTitle(text(row, "name"));
    setSubTitle(text(row, "artist"));
    setStreamURL(text(row, "stream_url"));
    setItunesUrl(text(row, "itunes_url"));
    // One column feeds both image sizes; the watch map carries them under separate keys.
    setImageLargeURL(text(row, "image_url"));
    setImageURL(text(row, "image_url"));
}

std::shared_ptr<ENTTop> ENTTop::createTopFromDB(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto top = std::make_shared<ENTTop>();
    top->readTopColumns(*row);
    return top;
}

std::vector<std::shared_ptr<ENTTop>> ENTTop::createTopsFromDB(const ZKXDatabaseRows& rows) {
    return ENTReaders::readAll(rows, &ENTTop::createTopFromDB);
}

nlohmann::json ENTTop::createDictionaryForCommunicationWithPrefix(const std::string& prefix) const {
    // The base map comes first and the song's keys are put on top, so "class" ends up as "top"
    // whatever the base wrote.
    auto dictionary = ENTScrubbableObject::createDictionaryForCommunicationWithPrefix(prefix);
    dictionary["class"] = "top";
    dictionary["image_large_url"] = imageLargeURL_.value_or("");
    dictionary["itunes_url"] = itunesUrl_.value_or("");
    return dictionary;
}

// Leaves the identifier alone; the caller sets it. After a trip through the map, an absent store
// page comes back as "" and has_value() is true, so presence no longer tells whether there was
// one.
void ENTTop::readTopDictionary(const nlohmann::json& dictionary) {
    auto textOrEmpty = [&](const char* key) { return ENTDictionary::text(dictionary, key).value_or(""); };
    setTitle(textOrEmpty("title"));
    setSubTitle(textOrEmpty("subtitle"));
    setImageURL(textOrEmpty("image_url"));
    setImageLargeURL(textOrEmpty("image_large_url"));
    setStreamURL(textOrEmpty("stream_url"));
    setItunesUrl(textOrEmpty("itunes_url"));
}

std::shared_ptr<ENTTop> ENTTop::createTopFromDictionary(const nlohmann::json& dictionary) {
    auto top = std::make_shared<ENTTop>();
    // Without an "id" the identifier gets no 0 default here. A map written from a song without one
    // does hold 0, and that is read back as 0.
    top->setObjectID(ENTDictionary::integer(dictionary, "id"));
    top->readTopDictionary(dictionary);
    return top;
}
