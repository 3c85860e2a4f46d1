/*
 * Gives each setting its own reader and writer over the shared settings store, and works out the
 * user's country from the stored code, the locale and a catalogue. Readers come in two kinds:
 * those that check the stored type and answer none or a fallback, and those that let the store
 * convert, where absence looks like 0 or false. Writers go through setUserDefaultWithObject(),
 * except the country code, the state id and the listening-goal count, which write to the store
 * directly. Writers that post a notification store first, so an observer that reads back gets the
 * new value. registerAppDefaults() must run before the first read, or settings meant to start as
 * true read as false.
 */
#include "services/ZKUDefaults.h"

#include <cmath>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/device/DeviceFacts.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/storage/SettingsStore.h"
#include "platform/text/Text.h"
#include "services/ZKUDeviceInfo.h"

namespace {

using nlohmann::json;
using platform::PropertyListCodec;

platform::SettingsStore& store() {
    return platform::SettingsStore::standard();
}

// A value of another type is not converted: a stored number 5 reads as none, not as "5".
std::optional<std::string> storedString(const char* key) {
    auto value = store().objectForKey(key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

// The check before integerForKey() is what separates a missing key from a stored 0, since the
// store answers 0 for both. A stored boolean is not a number to the JSON library, so it reads as
// none too.
std::optional<std::int64_t> storedInteger(const char* key) {
    auto value = store().objectForKey(key);
    if (!value || !value->is_number()) return std::nullopt;
    return store().integerForKey(key);
}

std::optional<json> storedDictionary(const char* key) {
    return store().dictionaryForKey(key);
}

// Turns none into JSON null, which the writers use to remove a key. A present 0, false or empty
// text stays a value and is stored. The parentheses in json(*value) matter when T is json itself:
// braces could wrap the value in a one-element array.
template <class T>
json orNull(const std::optional<T>& value) {
    return value ? json(*value) : json(nullptr);
}

// JSON has no date type, so the codec supplies the stored form, and the getters read it back with
// dateForKey(). None becomes null and removes the key.
void setOptionalDate(const std::optional<ZKUDefaults::Date>& date, const char* key) {
    ZKUDefaults::setUserDefaultWithObject(date ? PropertyListCodec::dateValue(*date) : json(nullptr), key);
}

}  // namespace

// The entries that are true carry the weight here, because boolForKey() would answer false for
// them without registration. The region is read when the table is built, so the country default
// follows the locale of the current launch. Keys left out, such as the volume or the current tab,
// have no default from this table.
std::map<std::string, json> ZKUDefaults::appDefaults() {
    auto region = platform::DeviceFacts::currentLocale().region;
    return {
        {kSessionNumberKey, 0},
        {kSecondsPlayedKey, 0.0},
        {kSplitRecordsKey, true},
        {kCurrentEQPresentKey, 0},
        {kShouldShowYextAlertKey, true},
        {kGeolocationCodesKey, json::array()},
        {kSawTutorialKey, false},
        {kAutoStartWithLastRadioKey, false},
        {kTabModelKey, "COUNTRY_TOP"},
        {kShowRecentsKey, true},
        {kDefaultCountryKey, region ? *region : std::string("all")},
        {kAppRaterEnabledKey, true},
        {kAppRaterMinimumSessionKey, 5},
        {kAppRaterZappingCountKey, 2},
    };
}

void ZKUDefaults::registerAppDefaults() {
    store().registerDefaults(appDefaults());
    store().synchronize();
}

// The common write path of the setters. Those taking an optional rely on its null rule: orNull()
// gives null for none, and the key goes away.
void ZKUDefaults::setUserDefaultWithObject(const json& object, const std::string& key) {
    ZKXDataProvider::setUserDefaultWithObject(object, key);
}

// The rules run in order and the first that yields a country wins. With "FR" stored and a locale
// region of "US", "FR" is looked up and the result carries "FR". With "all" stored and region
// "GB", "GB" is looked up. With no region, or a code the catalogue lacks, the answer is id 188
// with "us". On a China device the stored code is not consulted, and the copy keeps the
// catalogue's own code.
std::shared_ptr<ENTCountry> ZKUDefaults::currentCountry(const CountryCatalogue& catalogue) {
    if (ZKUDeviceInfo::currentCountryIsChina() && catalogue.chinaCountry) {
        // A catalogue without China falls through to the rules below: the country is never none.
        if (auto china = catalogue.chinaCountry()) return std::make_shared<ENTCountry>(*china);
    }
    // The test for none comes before the comparison with "all", so an empty optional is not
    // dereferenced. Afterwards the code can still be none, when the locale has no region.
    auto code = store().stringForKey(kDefaultCountryKey);
    if (!code || *code == "all") code = platform::DeviceFacts::currentLocale().region;

    std::shared_ptr<ENTCountry> found;
    // Calling an empty std::function throws, so a catalogue without this lookup is treated like
    // one that finds nothing.
    if (code && !code->empty() && catalogue.countryWithCountryCode)
        found = catalogue.countryWithCountryCode(*code);

    std::shared_ptr<ENTCountry> country;
    if (found) {
        // The code is overwritten below, so this must be a copy; writing through `found` would
        // change the catalogue's object for whoever else holds it.
        country = std::make_shared<ENTCountry>(*found);
    } else {
        country = std::make_shared<ENTCountry>();
        country->countryID = kFallbackCountryID;
        // Replaces a stored code that was not found, so an unknown "xx" does not end up paired
        // with the fallback id.
        code = "us";
    }
    // The code is present on both paths: a country is found only by a non-empty code, and the
    // fallback has just set one.
    country->countryCode = *code;
    return country;
}

// The lookups capture nothing and query the database when called, so the result can be kept and
// copied freely.
ZKUDefaults::CountryCatalogue ZKUDefaults::databaseCountryCatalogue() {
    return {[] { return ZKXDataProvider::chinaCountry(); },
            [](const std::string& code) { return ZKXDataProvider::countryWithCountryCode(code); }};
}

std::shared_ptr<ENTCountry> ZKUDefaults::currentCountry() {
    return currentCountry(databaseCountryCatalogue());
}

std::string ZKUDefaults::defaultCountryCode() {
    return defaultCountryCode(databaseCountryCatalogue());
}

// Lower-casing is needed because currentCountry() keeps the stored spelling: "FR" comes out as
// "fr". The empty text can arise only from a China entry without a code, as the other paths set
// one.
std::string ZKUDefaults::defaultCountryCode(const CountryCatalogue& catalogue) {
    return platform::asciiLowercased(currentCountry(catalogue)->countryCode.value_or(""));
}

// Observers are told even when the code is the same as before. After removal, readers see the
// registered region or "all" again.
void ZKUDefaults::setDefaultCountryCode(const std::optional<std::string>& code) {
    store().setObject(kDefaultCountryKey, orNull(code));
    platform::NotificationCenter::defaultCenter().post(kDefaultCountryDidChangeNotification);
}

// Not resolved in any way: it can be "all" or upper case, so use defaultCountryCode() where a real
// country is needed.
std::optional<std::string> ZKUDefaults::countryCode() {
    return storedString(kDefaultCountryKey);
}

std::optional<std::int64_t> ZKUDefaults::currentStateId() {
    return storedInteger(kCurrentStateIdKey);
}
void ZKUDefaults::setCurrentStateId(std::optional<std::int64_t> stateId) {
    store().setObject(kCurrentStateIdKey, orNull(stateId));
}

bool ZKUDefaults::autoStartWithLastRadio() {
    return store().boolForKey(kAutoStartWithLastRadioKey);
}
void ZKUDefaults::setAutoStartWithLastRadio(bool autoStart) {
    setUserDefaultWithObject(autoStart, kAutoStartWithLastRadioKey);
}

// A missing token, an empty one and a value that is not text all read as empty, so callers need
// just one test for signed out. The name, email and picture readers answer none instead.
std::string ZKUDefaults::loginUserToken() {
    return storedString(kUserTokenKey).value_or("");
}
// Passing none removes the token, which is how a sign-out is recorded.
void ZKUDefaults::setLoginUserToken(const std::optional<std::string>& token) {
    setUserDefaultWithObject(orNull(token), kUserTokenKey);
}
std::optional<std::string> ZKUDefaults::loginUserName() {
    return storedString(kUserNameKey);
}
void ZKUDefaults::setLoginUserName(const std::optional<std::string>& name) {
    setUserDefaultWithObject(orNull(name), kUserNameKey);
}
std::optional<std::string> ZKUDefaults::loginUserEmail() {
    return storedString(kUserEmailKey);
}
void ZKUDefaults::setLoginUserEmail(const std::optional<std::string>& email) {
    setUserDefaultWithObject(orNull(email), kUserEmailKey);
}
std::optional<std::string> ZKUDefaults::loginUserPicture() {
    return storedString(kUserPictureKey);
}
void ZKUDefaults::setLoginUserPicture(const std::optional<std::string>& picture) {
    setUserDefaultWithObject(orNull(picture), kUserPictureKey);
}

std::int64_t ZKUDefaults::favoritesTimestampService() {
    return storedInteger(kFavoritesTimestampServiceKey).value_or(0);
}
void ZKUDefaults::setFavoritesTimestampService(std::optional<std::int64_t> timestamp) {
    setUserDefaultWithObject(orNull(timestamp), kFavoritesTimestampServiceKey);
}
// Unlike the service timestamp, this one keeps "never set" apart from a stored 0.
std::optional<std::int64_t> ZKUDefaults::favoritesTimestampLocal() {
    return storedInteger(kFavoritesTimestampLocalKey);
}
void ZKUDefaults::setFavoritesTimestampLocal(std::optional<std::int64_t> timestamp) {
    setUserDefaultWithObject(orNull(timestamp), kFavoritesTimestampLocalKey);
}

// Checks the type itself rather than let the store convert: a stored text "12" reads as 0, not 12.
double ZKUDefaults::playTime() {
    auto value = store().objectForKey(kSecondsPlayedKey);
    if (!value || !value->is_number()) return 0;
    return value->get<double>();
}
void ZKUDefaults::setPlayTime(double seconds) {
    setUserDefaultWithObject(seconds, kSecondsPlayedKey);
}
// One NaN would make the stored total NaN, and every later sum with it, so it is dropped before
// the addition. Otherwise 120.5 plus 30 stores 150.5.
void ZKUDefaults::incrementPlayTime(double seconds) {
    if (std::isnan(seconds)) return;
    setPlayTime(playTime() + seconds);
}

std::optional<std::int64_t> ZKUDefaults::lastRadioPlayed() {
    return storedInteger(kLastRadioPlayedKey);
}
void ZKUDefaults::setLastRadioPlayed(std::optional<std::int64_t> radioId) {
    setUserDefaultWithObject(orNull(radioId), kLastRadioPlayedKey);
}

// The choice -1 is stored as 1 and 0 as 2. Absence is tested explicitly, because a missing key
// read as 0 would come out as -2 instead of -1. The offset here and in setSleepTime() must change
// together.
std::int64_t ZKUDefaults::sleepTime() {
    auto stored = storedInteger(kSleepTimeKey);
    return stored ? *stored - 2 : -1;
}
void ZKUDefaults::setSleepTime(std::int64_t choice) {
    setUserDefaultWithObject(choice + 2, kSleepTimeKey);
}

std::int64_t ZKUDefaults::playedMoreThan() {
    return store().integerForKey(kPlayingMoreThanKey);
}
// A missing count reads as 0, so the first call stores 1.
void ZKUDefaults::setPlayMoreThan() {
    store().setObject(kPlayingMoreThanKey, playedMoreThan() + 1);
}

std::optional<json> ZKUDefaults::getActions() {
    return storedDictionary(kActionsKey);
}
// Replaces the whole dictionary, so to change one entry a caller reads it, edits it and writes it
// back. An empty dictionary is stored as such; none removes the key. The page views and task
// states work the same way.
void ZKUDefaults::setActions(const std::optional<json>& actions) {
    setUserDefaultWithObject(orNull(actions), kActionsKey);
}
std::optional<json> ZKUDefaults::getNumViewsForPage() {
    return storedDictionary(kNumViewsForPageKey);
}
void ZKUDefaults::setNumViewsForPage(const std::optional<json>& views) {
    setUserDefaultWithObject(orNull(views), kNumViewsForPageKey);
}
std::optional<json> ZKUDefaults::getTaskStates() {
    return storedDictionary(kTaskStatesKey);
}
void ZKUDefaults::setTaskStates(const std::optional<json>& states) {
    setUserDefaultWithObject(orNull(states), kTaskStatesKey);
}

std::int64_t ZKUDefaults::getCurrentEQPresent() {
    return store().integerForKey(kCurrentEQPresentKey);
}
void ZKUDefaults::setCurrentEQPresent(std::int64_t preset) {
    setUserDefaultWithObject(preset, kCurrentEQPresentKey);
}

// The 0 of a missing timestamp makes the app-settings request due at once, since the time since
// 1970 far exceeds the 28800-second interval.
std::int64_t ZKUDefaults::lastAppSettingsRequestTimestamp() {
    return store().integerForKey(kLastAppSettingsRequestTimestampKey);
}
void ZKUDefaults::setLastAppSettingsRequestTimestamp(std::int64_t timestamp) {
    setUserDefaultWithObject(timestamp, kLastAppSettingsRequestTimestampKey);
}

bool ZKUDefaults::sawTutorial() {
    return store().boolForKey(kSawTutorialKey);
}
void ZKUDefaults::setSawTutorial(bool saw) {
    setUserDefaultWithObject(saw, kSawTutorialKey);
}

// Answers the registered "COUNTRY_TOP" until another key is stored, and again after none is set.
std::optional<std::string> ZKUDefaults::getTabModelKey() {
    return storedString(kTabModelKey);
}
void ZKUDefaults::setTabModelKey(const std::optional<std::string>& key) {
    setUserDefaultWithObject(orNull(key), kTabModelKey);
}
// Read as a double, because storedInteger() would lose the fraction of a second.
std::optional<double> ZKUDefaults::getTabModelRequestTimestamp() {
    auto value = store().objectForKey(kTabModelRequestTimestampKey);
    if (!value || !value->is_number()) return std::nullopt;
    return value->get<double>();
}
void ZKUDefaults::setTabModelRequestTimestamp(std::optional<double> timestamp) {
    setUserDefaultWithObject(orNull(timestamp), kTabModelRequestTimestampKey);
}

bool ZKUDefaults::getShowRecents() {
    return store().boolForKey(kShowRecentsKey);
}
void ZKUDefaults::setShowRecents(bool show) {
    setUserDefaultWithObject(show, kShowRecentsKey);
    platform::NotificationCenter::defaultCenter().post(kShowRecentsDidChangeNotification);
}

double ZKUDefaults::defaultVolume() {
    return store().doubleForKey(kVolumeKey);
}
// The volume is stored as given, without clamping to a range.
void ZKUDefaults::setDefaultVolume(double volume) {
    setUserDefaultWithObject(volume, kVolumeKey);
}

bool ZKUDefaults::defaultShouldSplitRecords() {
    return store().boolForKey(kSplitRecordsKey);
}
void ZKUDefaults::setDefaultShouldSplitRecords(bool split) {
    setUserDefaultWithObject(split, kSplitRecordsKey);
}

std::int64_t ZKUDefaults::userSelectedOutputDevice() {
    return store().integerForKey(kUserSelectedOutputDeviceKey);
}
// Choosing a particular device ends the choice of the default output, so the flag is cleared along
// with the new id.
void ZKUDefaults::setUserSelectedOutputDevice(std::int64_t device) {
    setUserSelectedDefaultOutput(false);
    setUserDefaultWithObject(device, kUserSelectedOutputDeviceKey);
}
bool ZKUDefaults::userSelectedDefaultOutput() {
    return store().boolForKey(kUserSelectedDefaultOutputKey);
}
// Setting this to true leaves the earlier device id in the store, so read the flag before relying
// on userSelectedOutputDevice().
void ZKUDefaults::setUserSelectedDefaultOutput(bool selected) {
    setUserDefaultWithObject(selected, kUserSelectedDefaultOutputKey);
}

bool ZKUDefaults::defaultPlayFavoritesAtLogin() {
    return store().boolForKey(kPlayFavoritesAtLoginKey);
}
void ZKUDefaults::setDefaultPlayFavoritesAtLogin(bool play) {
    setUserDefaultWithObject(play, kPlayFavoritesAtLoginKey);
}
bool ZKUDefaults::defaultPlayFavoritesWhenOpened() {
    return store().boolForKey(kPlayFavoritesWhenOpenedKey);
}
void ZKUDefaults::setDefaultPlayFavoritesWhenOpened(bool play) {
    setUserDefaultWithObject(play, kPlayFavoritesWhenOpenedKey);
}
bool ZKUDefaults::defaultShouldAutoRecord() {
    return store().boolForKey(kAutoRecordKey);
}
void ZKUDefaults::setDefaultShouldAutoRecord(bool record) {
    setUserDefaultWithObject(record, kAutoRecordKey);
}
// An empty path is stored as empty text; only none removes the key.
void ZKUDefaults::setDefaultRecordsPath(const std::optional<std::string>& path) {
    setUserDefaultWithObject(orNull(path), kRecordPathKey);
}

std::int64_t ZKUDefaults::defaultNumberOfTimesToDisplayAppRater() {
    return store().integerForKey(kNumberLeftToDisplayAppRatingKey);
}
void ZKUDefaults::setDefaultNumberOfTimesToDisplayAppRater(std::int64_t times) {
    setUserDefaultWithObject(times, kNumberLeftToDisplayAppRatingKey);
}

std::int64_t ZKUDefaults::getSessionsNumber() {
    return store().integerForKey(kSessionNumberKey);
}
void ZKUDefaults::setSessionsNumber(std::int64_t sessions) {
    setUserDefaultWithObject(sessions, kSessionNumberKey);
}
// The count is registered as 0, so the first session on a new installation becomes number 1.
void ZKUDefaults::incrementSessionNumber() {
    setSessionsNumber(getSessionsNumber() + 1);
}
std::optional<ZKUDefaults::Date> ZKUDefaults::getSessionBegginDate() {
    return store().dateForKey(kSessionBegginDateKey);
}
void ZKUDefaults::setSessionBegginDate(const std::optional<Date>& date) {
    setOptionalDate(date, kSessionBegginDateKey);
}
std::optional<ZKUDefaults::Date> ZKUDefaults::getSessionEndDate() {
    return store().dateForKey(kSessionEndDateKey);
}
void ZKUDefaults::setSessionEndDate(const std::optional<Date>& date) {
    setOptionalDate(date, kSessionEndDateKey);
}

std::optional<std::int64_t> ZKUDefaults::getCurrentListID() {
    return storedInteger(kCurrentListIDKey);
}
// Posts on every call, including one that sets the same list or removes the id.
void ZKUDefaults::setCurrentListID(std::optional<std::int64_t> listId) {
    setUserDefaultWithObject(orNull(listId), kCurrentListIDKey);
    platform::NotificationCenter::defaultCenter().post(kCurrentRadioListDidChangeNotification);
}

bool ZKUDefaults::shouldShowYextAlert() {
    return store().boolForKey(kShouldShowYextAlertKey);
}
void ZKUDefaults::setShouldShowYextAlert(bool show) {
    setUserDefaultWithObject(show, kShouldShowYextAlertKey);
}

// appDefaults() has no entry for this key, so 0 can come back; check for it before using the value
// as a divisor.
std::int64_t ZKUDefaults::showInterstitialEvery() {
    return store().integerForKey(kShowInterstitialEveryKey);
}
void ZKUDefaults::setShowInterstitialEvery(std::int64_t every) {
    setUserDefaultWithObject(every, kShowInterstitialEveryKey);
}

std::int64_t ZKUDefaults::currentTab() {
    return store().integerForKey(kCurrentTabKey);
}
void ZKUDefaults::setCurrentTab(std::int64_t tab) {
    setUserDefaultWithObject(tab, kCurrentTabKey);
}
