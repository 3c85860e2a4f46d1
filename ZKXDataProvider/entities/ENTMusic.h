#pragma once
// A chart song kept by the user, with the country of the chart it came from.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTTop.h"

namespace ENTNative {
struct Music;
}

class ENTMusic : public ENTTop {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTMusic> createFromMusic(const ENTNative::Music& record);

    ENTMusic() = default;

    std::string className() const override { return "ENTMusic"; }

    // Set by the caller that keeps the song.
    const std::optional<std::string>& countryCode() const { return countryCode_; }
    void setCountryCode(std::optional<std::string> value) { countryCode_ = std::move(value); }

    // The chart-song columns and "country_code". None for no row.
    static std::shared_ptr<ENTMusic> createMusicFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTMusic>> createMusicsFromDB(const ZKXDatabaseRows& rows);

    // A kept song made from a chart song (or a kept one): title, artist,
    // preview, store page, images (the large one falls back to imageURL) and
    // identifier; the country, nationality and release date are not copied.
    static std::shared_ptr<ENTMusic> createFromTop(const ENTTop& top);

    // The chart song's watch-link form with "class" = "music" and "country_code".
    nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const override;
    static std::shared_ptr<ENTMusic> createMusicFromDictionary(const nlohmann::json& dictionary);

private:
    std::optional<std::string> countryCode_;
};
