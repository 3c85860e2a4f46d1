/*
 * Writes and deletes podcast rows. Neither method reports whether its statement succeeded.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

constexpr const char* kAddPodcast =
    "INSERT OR REPLACE INTO podcasts(id, name, artist, image_url, country_code, description) VALUES(?, ?, ?, "
    "?, ?,?)";
constexpr const char* kRemovePodcast = "DELETE FROM podcasts WHERE id = ?";

}  // namespace

// The row is written whole, not merged: when it replaces a row with the same unique id, a field
// missing from this call overwrites the earlier text with an empty one. Pass all fields each time.
void ZKXDataProvider::addPodcastWithIdentifier(std::int64_t podcastId, const std::optional<std::string>& name,
                                               const std::optional<std::string>& artist,
                                               const std::optional<std::string>& images_url,
                                               const std::optional<std::string>& country_code,
                                               const std::optional<std::string>& description) {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(
        kAddPodcast, {podcastId, name.value_or(""), artist.value_or(""), images_url.value_or(""),
                      country_code.value_or(""), description.value_or("")});
}

// The statement deletes from podcasts only; rows in app_podcast_events are not addressed by it.
void ZKXDataProvider::removePodcast(std::int64_t podcastId) {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemovePodcast, {podcastId});
}
