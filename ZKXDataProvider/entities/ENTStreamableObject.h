#pragma once
// Anything that can be listed, played or kept as a favourite: a station, a
// podcast show, a podcast episode, a chart song, a kept chart song.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure; dictionaries from outside are type-checked key by key.

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTBase.h"

class ENTStream;

class ENTStreamableObject : public ENTBase {
public:
    ENTStreamableObject() = default;

    std::string className() const override { return "ENTStreamableObject"; }

    // The item's identifier in the catalogue or the service.
    const std::optional<std::int64_t>& objectID() const { return objectID_; }
    void setObjectID(std::optional<std::int64_t> value) { objectID_ = value; }
    virtual std::optional<std::string> imageURL() const { return imageURL_; }
    void setImageURL(std::optional<std::string> value) { imageURL_ = std::move(value); }
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> value) { title_ = std::move(value); }
    virtual std::optional<std::string> subTitle() const { return subTitle_; }
    void setSubTitle(std::optional<std::string> value) { subTitle_ = std::move(value); }
    // The address played directly (an episode's file, a chart song's
    // preview); none for stations, whose streams are read separately.
    const std::optional<std::string>& streamURL() const { return streamURL_; }
    void setStreamURL(std::optional<std::string> value) { streamURL_ = std::move(value); }
    // Kept for completeness; nothing fills or reads it.
    const std::optional<std::vector<std::shared_ptr<ENTStream>>>& streams() const { return streams_; }
    void setStreams(std::optional<std::vector<std::shared_ptr<ENTStream>>> value) {
        streams_ = std::move(value);
    }

    virtual bool isRegisterable() const { return false; }
    // The word naming the item's kind in user messages; none for kinds that
    // have no such word.
    virtual std::optional<std::string> classDescription() const { return std::nullopt; }

    // Orders by title (plain byte comparison); an absent title sorts first.
    ENTComparisonResult compare(const ENTStreamableObject& other) const;

    // The alarm file's form: "id", "imageURL", "title", "subTitle", each only
    // with a value.
    virtual nlohmann::json toDictionary() const;

    // The watch link's form: "id" (0 without one), "title", "subtitle",
    // "image_name", "image_url", "stream_url" (absent texts as ""), plus what
    // each kind adds.
    virtual nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const;
    // "<prefix><identifier>.png".
    std::string createImageNameWithPrefix(const std::string& prefix) const;
    static nlohmann::json createDictionaryFromObject(const ENTStreamableObject& object);
    // The item of a watch-link map, chosen by its "class"; none for a map
    // without "class" or of any other kind.
    static std::shared_ptr<ENTStreamableObject> createObjectFromDictionary(const nlohmann::json& dictionary);

protected:
    // The fields of the alarm-file form that every kind shares.
    void readAlarmDictionaryFields(const nlohmann::json& dictionary);

private:
    std::optional<std::int64_t> objectID_;
    std::optional<std::string> imageURL_;
    std::optional<std::string> title_;
    std::optional<std::string> subTitle_;
    std::optional<std::string> streamURL_;
    std::optional<std::vector<std::shared_ptr<ENTStream>>> streams_;
};
