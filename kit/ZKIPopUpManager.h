#pragma once
// Words the application's short confirmations (a favourite added or removed, a registration done)
// and hands them to its delegate, the main content, which shows each for 3 seconds in its message
// banner. Without a delegate a message goes nowhere. Texts are localised, the item's title or the
// name filling their "%@":
//
//   a favourite added:    a station   "The radio station "%@" was added to favorites"
//                         a song      "The song "%@" was added to favorites" (a chart song, a kept
//                                     song or a song of the application)
//                         a podcast   "The podcast "%@" was added to favorites"
//   a favourite removed:  the same with "was removed from favorites"
//   anything else (an episode, a recording...) has no message.
//
// The geolocation refusal does not go through the delegate: it is a platform alert with no title,
// the message "This station is not available in your location" and the button "Ok", shown whether a
// delegate is set or not.
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "kit/ZKUPopUpDelegate.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"

class ZKIPopUpManager {
public:
    // Seconds a message stays in the banner.
    static constexpr int kMessageDuration = 3;

    static std::shared_ptr<ZKIPopUpManager> sharedManager();
    using ScopedSharedManagerForTesting = platform::SharedInstance<ZKIPopUpManager>::ScopedReplacement;

    std::shared_ptr<ZKUPopUpDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(platform::WeakDelegate<ZKUPopUpDelegate> delegate) { delegate_ = std::move(delegate); }

    void showAddFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item);
    void showRemoveFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item);
    // "You have registered successfully. You are now logged"
    void showMessageRegisteUser();
    // "Record removed with success"
    void showRemoveRecordMessage();
    // "The record "%@" was added with success"
    void showMessageCreateRadioRecord(const std::string& name);
    // "The song "%@" was added to records"
    void showMessageCreateMusicRecord(const std::string& name);
    // "The song "%@" was added to your playlist"
    void showMessageAddedPlayList(const std::string& name);
    // "The song "%@" was removed to your playlist"
    void showMessageRemovedPlayList(const std::string& name);
    // Asks the delegate to show the network state.
    void showNetworkConnection();
    void showMessageGeolocationDenied();

    // The favourite message's format for the item's class; none for classes without one.
    enum class FavoriteChange { Added, Removed };
    static std::optional<std::string> favoriteMessageFormat(const ENTStreamableObject& item,
                                                            FavoriteChange change);

private:
    void showFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item, FavoriteChange change);
    void showMessage(const std::string& text);

    platform::WeakDelegate<ZKUPopUpDelegate> delegate_;
};
