#pragma once
// The application's settings: one reader and one writer per setting over the standard settings
// store (platform::SettingsStore::standard()), the defaults registered at launch, and the user's
// current country worked out from the stored code, the device's locale and the catalogue.
//
// Nothing is kept here: every value lives in the store, and every write goes to the store's file at
// once. The user's token and the other credentials live only in the standard store (whose file is
// owner-only), never in a suite; none of them is ever logged.
//
// A reader of a boolean or an integer answers false or 0 when nothing is stored and no default is
// registered; a reader of an object answers none. A stored value of the wrong type reads as absent
// (objects) or converts as the store converts it (booleans and numbers).
//
// Threads: any thread (nearly all callers are on the main one); the store serialises its callers.
// The writers that post a notification post it on the calling thread. Throws std::bad_alloc, and
// what the catalogue's lookups throw from currentCountry().

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "ZKXDataProvider/entities/ENTCountry.h"
#include "platform/storage/PropertyListCodec.h"

class ZKUDefaults {
public:
    using Date = platform::PropertyListCodec::Date;

    // Keys of the store.
    static constexpr const char* kSessionNumberKey = "kSessionNumber";
    static constexpr const char* kSessionBegginDateKey = "kSessionBegginDate";
    static constexpr const char* kSessionEndDateKey = "kSessionEndDate";
    static constexpr const char* kSecondsPlayedKey = "kZKXSecondsPlayed";
    static constexpr const char* kSplitRecordsKey = "kSplitRecordsWhenPossible";
    static constexpr const char* kCurrentEQPresentKey = "kCurrentEQPresent";
    static constexpr const char* kShouldShowYextAlertKey = "kShouldShowYextAlert";
    static constexpr const char* kGeolocationCodesKey = ZKXDataProvider::kGeolocationCodesKey;
    static constexpr const char* kSawTutorialKey = "kSawTutorial";
    static constexpr const char* kAutoStartWithLastRadioKey = "kAutoStartWithLastRadioNewKey2";
    static constexpr const char* kTabModelKey = "kTabModelKey";
    static constexpr const char* kShowRecentsKey = "kShowRecentsKey";
    static constexpr const char* kDefaultCountryKey = "defaultCountryISO";
    static constexpr const char* kCurrentStateIdKey = "kCurrentStateId";
    static constexpr const char* kUserTokenKey = "kUserToken";
    static constexpr const char* kUserNameKey = "kUserName";
    static constexpr const char* kUserEmailKey = "kUserEmail";
    static constexpr const char* kUserPictureKey = "kUserPicture";
    static constexpr const char* kFavoritesTimestampServiceKey = "kFavoritesTimestampService";
    static constexpr const char* kFavoritesTimestampLocalKey = "kFavoritesTimestampLocal";
    static constexpr const char* kLastRadioPlayedKey = "kLastRadioPlay";
    static constexpr const char* kSleepTimeKey = "sleepTime";
    static constexpr const char* kPlayingMoreThanKey = "kPlayingMoreThan";
    static constexpr const char* kActionsKey = "kActions";
    static constexpr const char* kNumViewsForPageKey = "kNumViewsForPage";
    static constexpr const char* kLastAppSettingsRequestTimestampKey = "kLastAppSettingsRequestTimestamp";
    static constexpr const char* kTaskStatesKey = "kTaskStates";
    static constexpr const char* kTabModelRequestTimestampKey = "kTabModelRequestTimestamp";
    static constexpr const char* kVolumeKey = "kUserDefaultsVolume";
    static constexpr const char* kUserSelectedOutputDeviceKey = "kUserSelectedOutputDevice";
    static constexpr const char* kUserSelectedDefaultOutputKey = "kUserSelectedDefaultOutput";
    static constexpr const char* kPlayFavoritesAtLoginKey = "kPlayFavoritesAtLogin";
    static constexpr const char* kPlayFavoritesWhenOpenedKey = "kPlayFavoritesWhenOpened";
    static constexpr const char* kAutoRecordKey = "kkAutoRecordFavoriteSong";
    static constexpr const char* kRecordPathKey = "kRecordPath";
    static constexpr const char* kNumberLeftToDisplayAppRatingKey = "kNumberLeftToDisplayAppRating";
    static constexpr const char* kCurrentListIDKey = "kCurrentListID";
    static constexpr const char* kShowInterstitialEveryKey = "kShowInterstitialEvery";
    static constexpr const char* kCurrentTabKey = "kCurrentTab";
    // The rating prompt's settings, written from the app settings the service sends.
    static constexpr const char* kAppRaterEnabledKey = "kAppRaterEnabled";
    static constexpr const char* kAppRaterMinimumSessionKey = "kAppRaterMinimumSession";
    static constexpr const char* kAppRaterZappingCountKey = "kAppRaterZappingCount";

    // Notifications posted by writers, without an object.
    static constexpr const char* kDefaultCountryDidChangeNotification =
        "K_DEFAULT_COUNTRY_DID_CHANGED_NOTIFICATION";
    static constexpr const char* kCurrentRadioListDidChangeNotification =
        "K_CURRENT_RADIOLIST_DID_CHANGE_NOTIFICATION";
    static constexpr const char* kShowRecentsDidChangeNotification = "SHOW_RECENTS_DID_CHANGE_NOTIFICATION";

    // The country id of the country made up when the catalogue knows none.
    static constexpr std::int64_t kFallbackCountryID = 188;

    // The values read while nothing is stored: the settings', the session count's and the rating
    // prompt's. "defaultCountryISO" is the device locale's region, or "all" when it has none.
    static std::map<std::string, nlohmann::json> appDefaults();
    // Registers appDefaults() with the standard store. Registered values are never written to the
    // file; call it at every launch before anything reads the store.
    static void registerAppDefaults();

    // Stores `object` under `key` in the standard store at once; a null object removes the key.
    // A value a settings file cannot hold is not stored (a console line says so).
    static void setUserDefaultWithObject(const nlohmann::json& object, const std::string& key);

    // The catalogue lookups the current country needs: the catalogue's China (code "cn"), and the
    // country with a code compared in lower case; none when the catalogue holds no such country.
    struct CountryCatalogue {
        std::function<std::shared_ptr<ENTCountry>()> chinaCountry;
        std::function<std::shared_ptr<ENTCountry>(const std::string& code)> countryWithCountryCode;
    };

    // The user's country, never none: the catalogue's China on a China device when the catalogue has
    // it; otherwise the catalogue's country for the stored code (the locale's region when none is
    // stored or it is "all"), carrying that code as given; otherwise a country with id 188 and code
    // "us". The country returned is the caller's own (a copy of the catalogue's).
    static std::shared_ptr<ENTCountry> currentCountry(const CountryCatalogue& catalogue);
    // The same over the working catalogue database.
    static std::shared_ptr<ENTCountry> currentCountry();
    // The current country's code in lower case.
    static std::string defaultCountryCode(const CountryCatalogue& catalogue);
    static std::string defaultCountryCode();
    // The lookups of the working catalogue database.
    static CountryCatalogue databaseCountryCatalogue();
    // Stores the code (none removes it) and posts "K_DEFAULT_COUNTRY_DID_CHANGED_NOTIFICATION".
    static void setDefaultCountryCode(const std::optional<std::string>& code);
    // The stored "defaultCountryISO" as it is (the registered value when none was chosen).
    static std::optional<std::string> countryCode();

    static std::optional<std::int64_t> currentStateId();
    static void setCurrentStateId(std::optional<std::int64_t> stateId);

    static bool autoStartWithLastRadio();
    static void setAutoStartWithLastRadio(bool autoStart);

    // The signed-in user's token; the empty text when signed out. A secret: never log it.
    static std::string loginUserToken();
    static void setLoginUserToken(const std::optional<std::string>& token);
    static std::optional<std::string> loginUserName();
    static void setLoginUserName(const std::optional<std::string>& name);
    static std::optional<std::string> loginUserEmail();
    static void setLoginUserEmail(const std::optional<std::string>& email);
    static std::optional<std::string> loginUserPicture();
    static void setLoginUserPicture(const std::optional<std::string>& picture);

    // 0 when nothing is stored.
    static std::int64_t favoritesTimestampService();
    static void setFavoritesTimestampService(std::optional<std::int64_t> timestamp);
    // Seconds since 1970.
    static std::optional<std::int64_t> favoritesTimestampLocal();
    static void setFavoritesTimestampLocal(std::optional<std::int64_t> timestamp);

    // Total seconds listened; a stored value that is not a number reads as 0.
    static double playTime();
    static void setPlayTime(double seconds);
    // Adds `seconds` to playTime(); does nothing for a not-a-number increment.
    static void incrementPlayTime(double seconds);

    static std::optional<std::int64_t> lastRadioPlayed();
    static void setLastRadioPlayed(std::optional<std::int64_t> radioId);

    // The sleep-timer choice, -1 (off) when nothing is stored. Stored as the choice plus 2.
    static std::int64_t sleepTime();
    static void setSleepTime(std::int64_t choice);

    // Listening goals already reported (0, 1 or 2); setPlayMoreThan adds one.
    static std::int64_t playedMoreThan();
    static void setPlayMoreThan();

    static std::optional<nlohmann::json> getActions();
    static void setActions(const std::optional<nlohmann::json>& actions);
    static std::optional<nlohmann::json> getNumViewsForPage();
    static void setNumViewsForPage(const std::optional<nlohmann::json>& views);
    static std::optional<nlohmann::json> getTaskStates();
    static void setTaskStates(const std::optional<nlohmann::json>& states);

    static std::int64_t getCurrentEQPresent();
    static void setCurrentEQPresent(std::int64_t preset);

    // Whole seconds since 1970 of the last app-settings answer; 0 when none came.
    static std::int64_t lastAppSettingsRequestTimestamp();
    static void setLastAppSettingsRequestTimestamp(std::int64_t timestamp);

    static bool sawTutorial();
    static void setSawTutorial(bool saw);

    static std::optional<std::string> getTabModelKey();
    static void setTabModelKey(const std::optional<std::string>& key);
    // Seconds since 1970 of the last home-tabs answer.
    static std::optional<double> getTabModelRequestTimestamp();
    static void setTabModelRequestTimestamp(std::optional<double> timestamp);

    static bool getShowRecents();
    // Also posts "SHOW_RECENTS_DID_CHANGE_NOTIFICATION".
    static void setShowRecents(bool show);

    static double defaultVolume();
    static void setDefaultVolume(double volume);

    static bool defaultShouldSplitRecords();
    static void setDefaultShouldSplitRecords(bool split);

    static std::int64_t userSelectedOutputDevice();
    // Stores false under "kUserSelectedDefaultOutput" first.
    static void setUserSelectedOutputDevice(std::int64_t device);
    static bool userSelectedDefaultOutput();
    static void setUserSelectedDefaultOutput(bool selected);

    static bool defaultPlayFavoritesAtLogin();
    static void setDefaultPlayFavoritesAtLogin(bool play);
    static bool defaultPlayFavoritesWhenOpened();
    static void setDefaultPlayFavoritesWhenOpened(bool play);
    static bool defaultShouldAutoRecord();
    static void setDefaultShouldAutoRecord(bool record);
    static void setDefaultRecordsPath(const std::optional<std::string>& path);

    static std::int64_t defaultNumberOfTimesToDisplayAppRater();
    static void setDefaultNumberOfTimesToDisplayAppRater(std::int64_t times);

    // The session layer's count and dates.
    static std::int64_t getSessionsNumber();
    static void setSessionsNumber(std::int64_t sessions);
    static void incrementSessionNumber();
    static std::optional<Date> getSessionBegginDate();
    static void setSessionBegginDate(const std::optional<Date>& date);
    static std::optional<Date> getSessionEndDate();
    static void setSessionEndDate(const std::optional<Date>& date);

    static std::optional<std::int64_t> getCurrentListID();
    // Also posts "K_CURRENT_RADIOLIST_DID_CHANGE_NOTIFICATION".
    static void setCurrentListID(std::optional<std::int64_t> listId);

    static bool shouldShowYextAlert();
    static void setShouldShowYextAlert(bool show);

    static std::int64_t showInterstitialEvery();
    static void setShowInterstitialEvery(std::int64_t every);

    static std::int64_t currentTab();
    static void setCurrentTab(std::int64_t tab);
};
