#pragma once
// A podcast show.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"

class ENTPodcast : public ENTStreamableObject {
public:
    ENTPodcast() = default;

    std::string className() const override { return "ENTPodcast"; }

    // The country the show was listed for.
    const std::optional<std::string>& country_code() const { return country_code_; }
    void setCountry_code(std::optional<std::string> value) { country_code_ = std::move(value); }
    const std::optional<std::string>& podcastDescription() const { return podcastDescription_; }
    void setPodcastDescription(std::optional<std::string> value) { podcastDescription_ = std::move(value); }

    // Columns "id", "name", "artist", "image_url", "country_code",
    // "description". None for no row.
    static std::shared_ptr<ENTPodcast> createPodcastFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTPodcast>> createPodcastsFromDB(const ZKXDatabaseRows& rows);

    // The watch link's form, "class" = "podcast".
    nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const override;
    static std::shared_ptr<ENTPodcast> createPodcastFromDictionary(const nlohmann::json& dictionary);

private:
    std::optional<std::string> country_code_;
    std::optional<std::string> podcastDescription_;
};
