/*
 * Fills a music track from a JSON object, with "author" becoming the subtitle and "wikipedia" the
 * info text; missing texts and ids stay absent, while a missing "free" reads as false.
 */
#include "ZKXDataProvider/entities/ENTAppMusic.h"

#include "ZKXDataProvider/entities/ENTFormat.h"

std::shared_ptr<ENTAppMusic> ENTAppMusic::createFromJson(const nlohmann::json& json) {
    auto music = std::make_shared<ENTAppMusic>();
    music->setTitle(ENTDictionary::text(json, "title"));
    music->setSubTitle(ENTDictionary::text(json, "author"));
    music->setImage(ENTDictionary::text(json, "image"));
    music->setInfo(ENTDictionary::text(json, "wikipedia"));
    music->setObjectID(ENTDictionary::integer(json, "id"));
    music->setFilename(ENTDictionary::text(json, "filename"));
    music->setFree(ENTDictionary::truth(json, "free").value_or(false));
    music->setListen(true);
    return music;
}
