/*
 * Reads stations from database rows, converts them to the alarm file's, the recents widget's and
 * the watch link's dictionaries, and finds their city-and-frequency label. The row readers all go
 * through createRadioFromDBWithHidden and filter its result. A label is cached in its station; a
 * miss goes to one lookup shared by the whole process, which a test can replace for a scope. The
 * forms do not share all keys: the country is "countryID" for the alarm file and the widget but
 * "country_id" for the watch, so each reader must stay paired with its own writer.
 */
#include "ZKXDataProvider/entities/ENTRadio.h"

#include "ZKXDataProvider/StringUtils.h"
#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTFormat.h"
#include "ZKXDataProvider/entities/ENTReaders.h"

namespace {

// A local static is built on first use, so the mutex exists even for a call made while other
// files' statics are still being initialised.
std::mutex& lookupMutex() {
    static std::mutex m;
    return m;
}

// The catalogue's, from the start: a station rebuilt from a dictionary (the alarm
// file, the watch link) may be asked for its label before any station query ran.
std::shared_ptr<const ENTRadio::CityAndFrequencyLookup>& installedLookup() {
    // Callers get a reference to the shared pointer itself, so they must hold lookupMutex() while
    // reading or replacing it, as the two functions below do.
    static std::shared_ptr<const ENTRadio::CityAndFrequencyLookup> lookup =
        std::make_shared<const ENTRadio::CityAndFrequencyLookup>(&ZKXDataProvider::cityAndFrequencyById);
    return lookup;
}

std::shared_ptr<const ENTRadio::CityAndFrequencyLookup> exchangeLookup(
    std::shared_ptr<const ENTRadio::CityAndFrequencyLookup> next) {
    std::lock_guard lock(lookupMutex());
    // The former lookup is handed back rather than dropped here, so if this was its last owner it
    // is destroyed after the lock is released.
    return std::exchange(installedLookup(), std::move(next));
}

// Returns a copy of the pointer: the lock covers just the copy, and the function stays alive for a
// caller even if another is installed during its call.
std::shared_ptr<const ENTRadio::CityAndFrequencyLookup> currentLookup() {
    std::lock_guard lock(lookupMutex());
    return installedLookup();
}

}  // namespace

using ENTDictionary::putIfSet;

std::string ENTRadio::description() const {
    return "<" + className() + " image_url=" + ENTFormat::orNull(imageURL()) +
           ", name=" + ENTFormat::orNull(title()) + ">";
}

std::optional<std::string> ENTRadio::tvImageURL() const {
    auto image = imageURL();
    if (!image) return std::nullopt;
    // For example, "img/radios/7.png" gives "img/tvos_radios/7.png".
    return StringUtils::replacingOccurrences(*image, "/radios/", "/tvos_radios/");
}

std::optional<std::string> ENTRadio::cityAndFrequency() const {
    // The label's lock is taken and released inside cityAndFrequency_aux(). Holding it across the
    // lookup would block other readers of the label, and would deadlock if the lookup came back to
    // this station's label.
    if (auto cached = cityAndFrequency_aux()) return cached;
    auto lookup = currentLookup();
    // The pointer may be set while the function it holds is empty; calling an empty std::function
    // throws.
    if (!lookup || !*lookup) return std::nullopt;
    auto label = (*lookup)(objectID());
    // A missing answer is not cached, so the next call asks again and can pick up a label that has
    // become available.
    if (label) {
        std::lock_guard lock(labelMutex_);
        cityAndFrequency_aux_ = label;
    }
    return label;
}

std::optional<std::string> ENTRadio::cityAndFrequency_aux() const {
    std::lock_guard lock(labelMutex_);
    return cityAndFrequency_aux_;
}

void ENTRadio::setCityAndFrequency_aux(std::optional<std::string> value) {
    std::lock_guard lock(labelMutex_);
    cityAndFrequency_aux_ = std::move(value);
}

// Installs the given lookup and keeps the former one for the destructor to put back. Nested scopes
// must end in reverse order, or a lookup whose scope is over would be reinstalled.
ENTRadio::ScopedCityAndFrequencyLookupForTesting::ScopedCityAndFrequencyLookupForTesting(
    CityAndFrequencyLookup lookup)
    : previous_(exchangeLookup(std::make_shared<const CityAndFrequencyLookup>(std::move(lookup)))) {}

ENTRadio::ScopedCityAndFrequencyLookupForTesting::~ScopedCityAndFrequencyLookupForTesting() {
    exchangeLookup(std::move(previous_));
}

std::shared_ptr<ENTRadio> ENTRadio::createRadioFromDBWithHidden(const ZKXDatabaseRow* row) {
    if (!row) return nullptr;
    auto radio = std::make_shared<ENTRadio>();
    using ZKXRowValue::integer, ZKXRowValue::text, ZKXRowValue::truth;
    radio->setObjectID(integer(*row, "id"));
    radio->setTitle(text(*row, "name"));
    radio->setImageURL(text(*row, "image_url"));
    radio->setCountryID(integer(*row, "country"));
    radio->setGeolocationCodes(text(*row, "geolocation_codes"));
    radio->setIgnoreMetadata(truth(*row, "ignore_metadata"));
    radio->setHidden(truth(*row, "hidden"));
    radio->setHas_metadata(truth(*row, "has_metadata"));
    radio->setOrd(integer(*row, "ord"));
    // Fills the cache directly, so a row with a label spares the lookup; without one,
    // cityAndFrequency() asks for it later.
    radio->setCityAndFrequency_aux(text(*row, "city_and_frequency"));
    return radio;
}

std::shared_ptr<ENTRadio> ENTRadio::createRadioFromDB(const ZKXDatabaseRow* row) {
    auto radio = createRadioFromDBWithHidden(row);
    // The null test comes first because a null row yields no station to ask.
    return radio && !radio->hidden() ? radio : nullptr;
}

std::vector<std::shared_ptr<ENTRadio>> ENTRadio::createRadiosFromDB(const ZKXDatabaseRows& rows) {
    // Hidden stations come back as null, which readAll drops.
    return ENTReaders::readAll(rows, &ENTRadio::createRadioFromDB);
}

std::map<std::string, std::shared_ptr<ENTRadio>> ENTRadio::createAllRadiosDicFromDB(
    const ZKXDatabaseRows& rows, Hidden withHidden) {
    std::map<std::string, std::shared_ptr<ENTRadio>> radios;
    for (const auto& row : rows) {
        auto radio = createRadioFromDBWithHidden(&row);
        if (!radio || !radio->objectID()) continue;
        // Skipping happens before the insertion, so a hidden row does not displace an earlier
        // visible one. With a visible and then a hidden row for identifier 7, Skip keeps the first
        // and Keep ends with the second.
        if (radio->hidden() && withHidden == Hidden::Skip) continue;
        // Keys sort as text, "10" before "9". std::move is only a cast here; the pointer is taken
        // by the assignment, after the key was read through it.
        radios[std::to_string(*radio->objectID())] = std::move(radio);
    }
    return radios;
}

nlohmann::json ENTRadio::toDictionary() const {
    auto dictionary = ENTStreamableObject::toDictionary();
    putIfSet(dictionary, "genres", genres_);
    putIfSet(dictionary, "frequencies", frequencies_);
    putIfSet(dictionary, "countryID", countryID_);
    // The flags are plain booleans and are written even when false; optional fields without a
    // value are left out.
    dictionary["hidden"] = hidden_;
    dictionary["has_metadata"] = has_metadata_;
    putIfSet(dictionary, "geolocation_codes", geolocationCodes_);
    dictionary["ignore_metadata"] = ignoreMetadata_;
    return dictionary;
}

std::shared_ptr<ENTRadio> ENTRadio::createFromDictionary(const nlohmann::json& dictionary) {
    auto radio = std::make_shared<ENTRadio>();
    radio->readAlarmDictionaryFields(dictionary);
    radio->setGenres(ENTDictionary::array(dictionary, "genres"));
    radio->setFrequencies(ENTDictionary::array(dictionary, "frequencies"));
    radio->setCountryID(ENTDictionary::integer(dictionary, "countryID"));
    // Absent flags read as false and absent region codes as empty text, so a dictionary without
    // these keys gives a visible station with no region limit.
    radio->setHidden(ENTDictionary::truth(dictionary, "hidden").value_or(false));
    radio->setHas_metadata(ENTDictionary::truth(dictionary, "has_metadata").value_or(false));
    radio->setGeolocationCodes(ENTDictionary::text(dictionary, "geolocation_codes").value_or(""));
    radio->setIgnoreMetadata(ENTDictionary::truth(dictionary, "ignore_metadata").value_or(false));
    return radio;
}

nlohmann::json ENTRadio::createDictionaryFromRadio() const {
    auto dictionary = nlohmann::json::object();
    putIfSet(dictionary, "id", objectID());
    putIfSet(dictionary, "name", title());
    putIfSet(dictionary, "image_url", imageURL());
    putIfSet(dictionary, "countryID", countryID_);
    putIfSet(dictionary, "geolocation_codes", geolocationCodes_);
    dictionary["ignore_metadata"] = ignoreMetadata_;
    dictionary["hidden"] = hidden_;
    dictionary["has_metadata"] = has_metadata_;
    putIfSet(dictionary, "ord", ord_);
    // Goes through cityAndFrequency(), so writing the dictionary may run the lookup, fill the
    // cache and pass on what the lookup throws.
    putIfSet(dictionary, "city_and_frequency", cityAndFrequency());
    return dictionary;
}

nlohmann::json ENTRadio::createDictionaryForCommunicationWithPrefix(const std::string& prefix) const {
    auto dictionary = ENTStreamableObject::createDictionaryForCommunicationWithPrefix(prefix);
    putIfSet(dictionary, "country_id", countryID_);
    putIfSet(dictionary, "geolocation_codes", geolocationCodes_);
    dictionary["ignore_metadata"] = ignoreMetadata_;
    dictionary["hidden"] = hidden_;
    dictionary["has_metadata"] = has_metadata_;
    // createRadioFromDictionary does not read this key back; a station rebuilt there gets its
    // label from the lookup, by identifier.
    putIfSet(dictionary, "city_and_frequency", cityAndFrequency());
    dictionary["class"] = "radio";
    return dictionary;
}

std::shared_ptr<ENTRadio> ENTRadio::createRadioFromDictionary(const nlohmann::json& dictionary) {
    auto radio = std::make_shared<ENTRadio>();
    if (auto v = ENTDictionary::integer(dictionary, "id")) radio->setObjectID(v);
    if (auto v = ENTDictionary::text(dictionary, "subtitle")) radio->setSubTitle(v);
    if (auto v = ENTDictionary::text(dictionary, "title")) radio->setTitle(v);
    if (auto v = ENTDictionary::text(dictionary, "image_url")) radio->setImageURL(v);
    if (auto v = ENTDictionary::integer(dictionary, "country_id")) radio->setCountryID(v);
    if (auto v = ENTDictionary::text(dictionary, "geolocation_codes")) radio->setGeolocationCodes(v);
    // The condition tests presence, not the flag's value: a stored false is still applied.
    if (auto v = ENTDictionary::truth(dictionary, "ignore_metadata")) radio->setIgnoreMetadata(*v);
    if (auto v = ENTDictionary::truth(dictionary, "hidden")) radio->setHidden(*v);
    if (auto v = ENTDictionary::truth(dictionary, "has_metadata")) radio->setHas_metadata(*v);
    return radio;
}
