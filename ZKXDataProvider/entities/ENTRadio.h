#pragma once
// A station of the catalogue.
//
// Threads: as every entity (ENTBase.h), with one addition: cityAndFrequency()
// may be called from several threads at once on a shared station (the cached
// label sits behind a mutex; the lookup runs outside it, so two first reads
// may both ask the catalogue). Nothing throws apart from allocation failure
// and what the installed label lookup throws.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/database/ZKXDatabaseRow.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"

namespace ENTNative {
struct Radio;
}

class ENTRadio : public ENTStreamableObject {
public:
    // From a record of the native layer (ENTNativeRecords.h); nothing in the system calls it.
    static std::shared_ptr<ENTRadio> createFromRadio(const ENTNative::Radio& record);

    ENTRadio() = default;

    std::string className() const override { return "ENTRadio"; }
    // "<ENTRadio image_url=..., name=...>"
    std::string description() const override;
    std::optional<std::string> classDescription() const override { return "Radio"; }
    bool isRegisterable() const override { return true; }

    bool hidden() const { return hidden_; }
    void setHidden(bool value) { hidden_ = value; }
    bool has_metadata() const { return has_metadata_; }
    void setHas_metadata(bool value) { has_metadata_ = value; }
    bool ignoreMetadata() const { return ignoreMetadata_; }
    void setIgnoreMetadata(bool value) { ignoreMetadata_ = value; }
    // The image address with every "/radios/" turned into "/tvos_radios/".
    std::optional<std::string> tvImageURL() const;
    // Kept, but never read back: tvImageURL() always derives from imageURL().
    void setTvImageURL(std::optional<std::string> value) { assignedTvImageURL_ = std::move(value); }
    // Genre and frequency entries as the alarm file holds them.
    const std::optional<nlohmann::json>& genres() const { return genres_; }
    void setGenres(std::optional<nlohmann::json> value) { genres_ = std::move(value); }
    const std::optional<nlohmann::json>& frequencies() const { return frequencies_; }
    void setFrequencies(std::optional<nlohmann::json> value) { frequencies_ = std::move(value); }
    const std::optional<std::int64_t>& countryID() const { return countryID_; }
    void setCountryID(std::optional<std::int64_t> value) { countryID_ = value; }
    // Region codes, separated by commas, where the station may be played;
    // empty or absent means everywhere.
    const std::optional<std::string>& geolocationCodes() const { return geolocationCodes_; }
    void setGeolocationCodes(std::optional<std::string> value) { geolocationCodes_ = std::move(value); }
    const std::optional<std::int64_t>& ord() const { return ord_; }
    void setOrd(std::optional<std::int64_t> value) { ord_ = value; }

    // The city-and-frequency label: the cached one, else the catalogue's
    // answer for objectID(), which is cached when it has a value.
    std::optional<std::string> cityAndFrequency() const;
    // Kept, but never read back: cityAndFrequency() answers the cached label
    // (setCityAndFrequency_aux) or the catalogue's.
    void setCityAndFrequency(std::optional<std::string> value) {
        assignedCityAndFrequency_ = std::move(value);
    }
    std::optional<std::string> cityAndFrequency_aux() const;
    void setCityAndFrequency_aux(std::optional<std::string> value);

    // Where cityAndFrequency() asks for a label it has not cached: the
    // catalogue (ZKXDataProvider::cityAndFrequencyById), unless a test says
    // otherwise.
    using CityAndFrequencyLookup =
        std::function<std::optional<std::string>(std::optional<std::int64_t> radioID)>;
    class ScopedCityAndFrequencyLookupForTesting {
    public:
        explicit ScopedCityAndFrequencyLookupForTesting(CityAndFrequencyLookup lookup);
        ~ScopedCityAndFrequencyLookupForTesting();
        ScopedCityAndFrequencyLookupForTesting(const ScopedCityAndFrequencyLookupForTesting&) = delete;
        ScopedCityAndFrequencyLookupForTesting& operator=(const ScopedCityAndFrequencyLookupForTesting&) =
            delete;

    private:
        std::shared_ptr<const CityAndFrequencyLookup> previous_;
    };

    // Row readers. Columns "id", "name", "image_url", "country",
    // "geolocation_codes", "ignore_metadata", "hidden", "has_metadata", "ord"
    // and "city_and_frequency" (the cached label). None for no row.
    static std::shared_ptr<ENTRadio> createRadioFromDBWithHidden(const ZKXDatabaseRow* row);
    // As above, but none for a hidden station.
    static std::shared_ptr<ENTRadio> createRadioFromDB(const ZKXDatabaseRow* row);
    // The visible stations, in row order.
    static std::vector<std::shared_ptr<ENTRadio>> createRadiosFromDB(const ZKXDatabaseRows& rows);
    // Decimal identifier text to station; stations without identifier are
    // skipped, a later row replaces an earlier one with the same identifier.
    enum class Hidden { Skip, Keep };
    static std::map<std::string, std::shared_ptr<ENTRadio>> createAllRadiosDicFromDB(
        const ZKXDatabaseRows& rows, Hidden withHidden);

    // The alarm file's form (adds "genres", "frequencies", "countryID",
    // "hidden", "has_metadata", "geolocation_codes", "ignore_metadata").
    nlohmann::json toDictionary() const override;
    static std::shared_ptr<ENTRadio> createFromDictionary(const nlohmann::json& dictionary);

    // The recents widget's form.
    nlohmann::json createDictionaryFromRadio() const;

    // The watch link's form, "class" = "radio".
    nlohmann::json createDictionaryForCommunicationWithPrefix(const std::string& prefix) const override;
    static std::shared_ptr<ENTRadio> createRadioFromDictionary(const nlohmann::json& dictionary);

private:
    bool hidden_ = false;
    bool has_metadata_ = false;
    bool ignoreMetadata_ = false;
    std::optional<nlohmann::json> genres_;
    std::optional<nlohmann::json> frequencies_;
    std::optional<std::int64_t> countryID_;
    std::optional<std::string> geolocationCodes_;
    std::optional<std::int64_t> ord_;
    std::optional<std::string> assignedTvImageURL_;
    std::optional<std::string> assignedCityAndFrequency_;

    mutable std::mutex labelMutex_;
    mutable std::optional<std::string> cityAndFrequency_aux_;  // guarded by labelMutex_
};
