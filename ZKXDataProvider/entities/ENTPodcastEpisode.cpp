/*
 * Derives an episode's second line and artwork from its parent show, and converts episodes to and
 * from the watch link's dictionary. The show travels nested under "parent_podcast" and is rebuilt
 * by ENTPodcast's own reader, so the derived values can be answered again on the other side. The
 * release date crosses as text, through the shared ZKXDateFormatter both ways.
 */
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"

#include "ZKXDataProvider/entities/ENTFormat.h"

// Asks the parent on each call, so a new title or another parent shows at once.
std::optional<std::string> ENTPodcastEpisode::subTitle() const {
    return parentPodcast_ ? parentPodcast_->title() : std::nullopt;
}

std::optional<std::string> ENTPodcastEpisode::imageURL() const {
    return parentPodcast_ ? parentPodcast_->imageURL() : std::nullopt;
}

nlohmann::json ENTPodcastEpisode::createDictionaryForCommunicationWithPrefix(
    const std::string& prefix) const {
    auto dictionary = ENTScrubbableObject::createDictionaryForCommunicationWithPrefix(prefix);
    if (parentPodcast_) dictionary["parent_podcast"] = createDictionaryFromObject(*parentPodcast_);
    if (releaseDate_)
        dictionary["release_date"] = ZKXDateFormatter::sharedInstance().stringFromDate(*releaseDate_);
    ENTDictionary::putIfSet(dictionary, "ranking", ranking_);
    dictionary["class"] = "podcastEposide";
    return dictionary;
}

std::shared_ptr<ENTPodcastEpisode> ENTPodcastEpisode::createPodcastEpisodeFromDictionary(
    const nlohmann::json& dictionary) {
    auto episode = std::make_shared<ENTPodcastEpisode>();
    if (auto v = ENTDictionary::integer(dictionary, "id")) episode->setObjectID(v);
    // Missing texts become empty strings here, whereas ENTPodcast's reader leaves them unset.
    episode->setTitle(ENTDictionary::text(dictionary, "title").value_or(""));
    episode->setSubTitle(ENTDictionary::text(dictionary, "subtitle").value_or(""));
    episode->setImageURL(ENTDictionary::text(dictionary, "image_url").value_or(""));
    episode->setStreamURL(ENTDictionary::text(dictionary, "stream_url").value_or(""));
    if (auto parent = ENTDictionary::object(dictionary, "parent_podcast")) {
        episode->setParentPodcast(ENTPodcast::createPodcastFromDictionary(*parent));
    }
    if (auto date = ENTDictionary::text(dictionary, "release_date")) {
        episode->setReleaseDate(ZKXDateFormatter::sharedInstance().dateFromString(*date));
    }
    // Needs no presence test: an absent ranking is none, which is also a fresh episode's value.
    episode->setRanking(ENTDictionary::integer(dictionary, "ranking"));
    return episode;
}
