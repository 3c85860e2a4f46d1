/*
 * Keeps songs in the tops table, whether they come as ENTTop or ENTMusic. Both inserts take their
 * first values from topValues(), and addMusic() appends the country code. As the two kinds share
 * the table, allTops() and allMusics() read the same rows, and removeAllTops() empties both lists.
 */
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/database/ZKXDatabaseWrapper.h"

namespace {

// A replaced row is written whole: a chart song written by addTop() gets the
// column's default country code, whatever an earlier row held.
constexpr const char* kAddTop =
    "INSERT OR REPLACE INTO tops(id, name, artist, stream_url, itunes_url, image_url) VALUES(?, ?, ?, ?, ?, "
    "?)";
constexpr const char* kAddMusic =
    "INSERT OR REPLACE INTO tops(id, name, artist, stream_url, itunes_url, image_url, country_code) "
    "VALUES(?, "
    "?, ?, ?, ?, ?, ?)";
constexpr const char* kRemoveMusic = "DELETE FROM tops WHERE id = ?";
constexpr const char* kRemoveTop = "delete from tops where id = ?";
constexpr const char* kAllTops = "select * from tops";
constexpr const char* kRemoveAllTops = "delete from tops";

// id (0 when absent), title, artist, preview, store link, large image else image.
ZKXDatabaseArguments topValues(const ENTTop& top) {
    auto image = top.imageLargeURL() ? top.imageLargeURL() : top.imageURL();
    // The order must match the first six columns of both insert statements, because values are
    // bound by position.
    return {top.objectID().value_or(0),   top.title().value_or(""),     top.subTitle().value_or(""),
            top.streamURL().value_or(""), top.itunesUrl().value_or(""), image.value_or("")};
}

}  // namespace

bool ZKXDataProvider::addTop(const std::shared_ptr<ENTTop>& top) {
    if (!top) return false;
    // A song without an identifier is still written, under id 0, whereas addMusic() refuses it.
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(kAddTop, topValues(*top));
}

bool ZKXDataProvider::addMusic(const std::shared_ptr<ENTMusic>& music) {
    if (!music || !music->objectID()) return false;
    auto values = topValues(*music);
    // Fills the seventh placeholder, country_code, so it has to come after the six shared values.
    // Music without a country is stored as "us".
    values.emplace_back(music->countryCode().value_or("us"));
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(kAddMusic, values);
}

bool ZKXDataProvider::removeMusic(const std::optional<std::int64_t>& topId) {
    if (!topId) return false;
    return ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveMusic, {*topId});
}

// Deletes from the same table as removeMusic(), but does not report whether the statement
// succeeded.
void ZKXDataProvider::removeTop(std::int64_t topId) {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveTop, {topId});
}

ENTList<ENTTop> ZKXDataProvider::allTops() {
    return ENTTop::createTopsFromDB(ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllTops));
}

ENTList<ENTMusic> ZKXDataProvider::allMusics() {
    return ENTMusic::createMusicsFromDB(ZKXDatabaseWrapper::sharedInstance().executeQuery(kAllTops));
}

void ZKXDataProvider::removeAllTops() {
    ZKXDatabaseWrapper::sharedInstance().executeUpdate(kRemoveAllTops);
}
