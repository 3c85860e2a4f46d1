#pragma once
// A song of a chart: subTitle() is the artist, streamURL() the preview.
//
// Threads: as every entity (ENTBase.h). Nothing throws apart from allocation
// failure.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/ZKXDateFormatter.h"
#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"

namespace ENTNative {
struct Top;
}

class ENTTop : public ENTScrubbableObject {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTTop> createFromTop(const ENTNative::Top& record);

    ENTTop() = default;

    std::string className() const override { return "ENTTop"; }
    // "<ENTTop name=..., artist=..., streamUrl=..., itunesUrl=..., imageUrl=..., identifier=N>"
    std::string description() const override;
    std::optional<std::string> classDescription() const override { return "Top"; }
    bool isRegisterable() const override { return true; }

    // The song's store page.
    const std::optional<std::string>& itunesUrl() const { return itunesUrl_; }
    void setItunesUrl(std::optional<std::string> value) { itunesUrl_ = std::move(value); }
    const std::optional<std::string>& imageLargeURL() const { return imageLargeURL_; }
    void setImageLargeURL(std::optional<std::string> value) { imageLargeURL_ = std::move(value); }
    // No reader fills the two fields below.
    const std::optional<std::string>& artistNationality() const { return artistNationality_; }
    void setArtistNationality(std::optional<std::string> value) { artistNationality_ = std::move(value); }
    const std::optional<ZKXDate>& releaseDate() const { return releaseDate_; }
    void setReleaseDate(std::optional<ZKXDate> value) { releaseDate_ = value; }

    // Columns "id", "name", "artist", "stream_url", "itunes_url" and
    // "image_url" (into both image fields). None for no row.
    static std::shared_ptr<ENTTop> createTopFromDB(const ZKXDatabaseRow* row);
    static std::vector<std::shared_ptr<ENTTop>> createTopsFromDB(const ZKXDatabaseRows& rows);

    // The watch link's form, "class" = "top".
    nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const override;
    static std::shared_ptr<ENTTop> createTopFromDictionary(const nlohmann::json& dictionary);

protected:
    void readTopColumns(const ZKXDatabaseRow& row);
    void readTopDictionary(const nlohmann::json& dictionary);

private:
    std::optional<std::string> itunesUrl_;
    std::optional<std::string> imageLargeURL_;
    std::optional<std::string> artistNationality_;
    std::optional<ZKXDate> releaseDate_;
};
