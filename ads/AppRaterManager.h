#pragma once
// The rating prompt: at a well-chosen moment it asks the host to show the "enjoy" pop-up, or, once
// the user said they enjoy the application, the "rate" pop-up. A moment qualifies when the prompt is
// enabled and not done, at least "kAppRaterMinimumSession" sessions have passed since the session of
// the last prompt, at least "kAppRaterZappingCount" different items started in this session, and no
// playback error happened in it. The three settings come from the service's app settings and are
// read at every use (defaults true, 5 and 2).
//
// The player screen reports each item that starts (playerObjectDidStartPlaying) and each playback
// error; the session manager reports each new session, which clears the session's counters. The
// pop-ups store the user's answers (AppRater::setAppRaterState) and call presentRateViewController
// for a "yes" to the rating.
//
// The delegate is held weakly (a process-wide manager must not keep a screen alive). Main thread
// only. Nothing throws but std::bad_alloc and what the delegate throws.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ads/AppRaterDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

class AppRaterManager {
public:
    // The store's review addresses, "APP_ID" standing for the store identifier: the first page of
    // the latest version's reviews (OS 8 and later), the application's page (OS 7), the review list
    // (earlier systems).
    static constexpr const char* kReviewAddressTemplate =
        "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?id=APP_ID&type=Purple+Software&onlyLatestVersion=true&pageNumber=0";
    static constexpr const char* kReviewAddressTemplateOS7 = "https://itunes.apple.com/app/idAPP_ID";
    static constexpr const char* kReviewAddressTemplateBeforeOS7 =
        "https://itunes.apple.com/WebObjects/MZStore.woa/wa/"
        "viewContentsUserReviews?id=APP_ID&type=Purple+Software";

    static std::shared_ptr<AppRaterManager> sharedInstance();
    using ScopedSharedInstanceForTesting = platform::SharedInstance<AppRaterManager>::ScopedReplacement;

    std::shared_ptr<AppRaterDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(platform::WeakDelegate<AppRaterDelegate> delegate) { delegate_ = std::move(delegate); }

    // An item with this identifier started playing: counts it when it is not the item counted last
    // (an item without an identifier always counts), then asks for a pop-up when the moment
    // qualifies. With state AskRate the rate pop-up is asked for and the state becomes Done at once.
    // Either way the current session becomes the session of the last prompt.
    void playerObjectDidStartPlaying(const std::optional<std::int64_t>& objectId);
    void setSomeErrorHappened(bool happened) { someErrorHappened_ = happened; }
    void setSawInterstitial(bool saw) { sawInterstitial_ = saw; }
    // A new session began: remembers its number and clears the session's counters.
    void newSessionDidBegin(std::int64_t sessionNumber);

    // The store's rating of the application `appId` (digits): the delegate opens it when it can;
    // otherwise the store's review address for the OS class opens through the application. An
    // identifier that is not all digits opens nothing (a console line says so).
    void presentRateViewController(const std::string& appId);
    // The review address of `appId` for the running OS class.
    static std::string reviewAddress(const std::string& appId);
    // The application's store identifier: the configuration's "store"."item_id".
    static std::string storeItemId();

    // The service's settings, read at every call.
    static bool enabled();
    static std::int64_t minimumSessions();
    static std::int64_t zappingCountConstant();

    const std::optional<std::int64_t>& lastPlayedObjId() const { return lastPlayedObjId_; }
    std::int64_t zappingCount() const { return zappingCount_; }
    bool someErrorHappened() const { return someErrorHappened_; }
    bool sawInterstitial() const { return sawInterstitial_; }
    std::int64_t sessionNumber() const { return sessionNumber_; }

private:
    void clearSessionCounters();

    platform::WeakDelegate<AppRaterDelegate> delegate_;
    std::optional<std::int64_t> lastPlayedObjId_;
    std::int64_t zappingCount_ = 0;
    bool someErrorHappened_ = false;
    bool sawInterstitial_ = false;
    std::int64_t sessionNumber_ = 0;
};
