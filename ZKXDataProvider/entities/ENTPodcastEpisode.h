#pragma once
// One episode of a podcast show. Its second line and artwork are its show's:
// subTitle() is the parent's title, imageURL() the parent's image (none
// without a parent); values given to its own setters are not returned.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"

namespace ENTNative {
struct PodcastEpisode;
}

class ENTPodcastEpisode : public ENTScrubbableObject {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTPodcastEpisode> createFromPodcast(const ENTNative::PodcastEpisode& record);

    ENTPodcastEpisode() = default;

    std::string className() const override { return "ENTPodcastEpisode"; }
    std::optional<std::string> classDescription() const override { return "Podcast"; }

    std::optional<std::string> subTitle() const override;
    std::optional<std::string> imageURL() const override;

    const std::shared_ptr<ENTPodcast>& parentPodcast() const { return parentPodcast_; }
    void setParentPodcast(std::shared_ptr<ENTPodcast> value) { parentPodcast_ = std::move(value); }
    const std::optional<ZKXDate>& releaseDate() const { return releaseDate_; }
    void setReleaseDate(std::optional<ZKXDate> value) { releaseDate_ = value; }
    const std::optional<std::int64_t>& ranking() const { return ranking_; }
    void setRanking(std::optional<std::int64_t> value) { ranking_ = value; }

    // The watch link's form, "class" = "podcastEposide" (spelled so: the
    // watch app knows it by that name).
    nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const override;
    static std::shared_ptr<ENTPodcastEpisode> createPodcastEpisodeFromDictionary(
        const nlohmann::json& dictionary);

private:
    std::shared_ptr<ENTPodcast> parentPodcast_;
    std::optional<ZKXDate> releaseDate_;
    std::optional<std::int64_t> ranking_;
};
