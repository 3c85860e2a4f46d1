/*
 * Turns application events into localised sentences and passes them to one weakly held delegate. A
 * favourite message goes from the public add or remove call to showFavoriteMessage(), which picks
 * a format by the item's class, fills in the title and hands the result to showMessage(). The
 * other banner texts go to showMessage() directly, so the duration is set in one place. The
 * delegate has to be set beforehand, as messages are not queued for a later one.
 */
#include "kit/ZKIPopUpManager.h"

#include "ZKXDataProvider/entities/ENTAppMusic.h"
#include "ZKXDataProvider/entities/ENTPodcast.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "platform/ui/controllers/AlertView.h"
#include "platform/ui/resources/Localization.h"

// The delegate belongs to the instance, so senders and the code that sets the delegate must both
// come through here to meet on the same object.
std::shared_ptr<ZKIPopUpManager> ZKIPopUpManager::sharedManager() {
    return platform::SharedInstance<ZKIPopUpManager>::get([] { return std::make_shared<ZKIPopUpManager>(); });
}

// Returns the untranslated format, which the caller passes to ui::L() as the text to look up, so
// rewording one here means changing its translations too. dynamic_cast also matches subclasses: a
// class derived from ENTRadio gets the station wording. For example, an ENTPodcast with Removed
// gives "The podcast "%@" was removed from favorites".
std::optional<std::string> ZKIPopUpManager::favoriteMessageFormat(const ENTStreamableObject& item,
                                                                  FavoriteChange change) {
    const bool added = change == FavoriteChange::Added;
    if (dynamic_cast<const ENTRadio*>(&item)) {
        return added ? "The radio station \"%@\" was added to favorites"
                     : "The radio station \"%@\" was removed from favorites";
    }
    // ENTTop covers the kept songs (ENTMusic) too.
    if (dynamic_cast<const ENTTop*>(&item) || dynamic_cast<const ENTAppMusic*>(&item)) {
        return added ? "The song \"%@\" was added to favorites"
                     : "The song \"%@\" was removed from favorites";
    }
    if (dynamic_cast<const ENTPodcast*>(&item)) {
        return added ? "The podcast \"%@\" was added to favorites"
                     : "The podcast \"%@\" was removed from favorites";
    }
    // No format rather than a general one: showFavoriteMessage() then stays silent.
    return std::nullopt;
}

void ZKIPopUpManager::showAddFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item) {
    showFavoriteMessage(item, FavoriteChange::Added);
}

void ZKIPopUpManager::showRemoveFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item) {
    showFavoriteMessage(item, FavoriteChange::Removed);
}

void ZKIPopUpManager::showFavoriteMessage(const std::shared_ptr<ENTStreamableObject>& item,
                                          FavoriteChange change) {
    // The item is dereferenced below, so a null one ends here without a message.
    if (!item) return;
    // An item without a title still gets its message, with nothing between the quotes: The song ""
    // was added to favorites.
    if (const auto format = favoriteMessageFormat(*item, change))
        showMessage(ui::L(*format, {item->title().value_or("")}));
}

void ZKIPopUpManager::showMessageRegisteUser() {
    showMessage(ui::L("You have registered successfully. You are now logged"));
}

void ZKIPopUpManager::showRemoveRecordMessage() {
    showMessage(ui::L("Record removed with success"));
}

void ZKIPopUpManager::showMessageCreateRadioRecord(const std::string& name) {
    showMessage(ui::L("The record \"%@\" was added with success", {name}));
}

void ZKIPopUpManager::showMessageCreateMusicRecord(const std::string& name) {
    showMessage(ui::L("The song \"%@\" was added to records", {name}));
}

void ZKIPopUpManager::showMessageAddedPlayList(const std::string& name) {
    showMessage(ui::L("The song \"%@\" was added to your playlist", {name}));
}

void ZKIPopUpManager::showMessageRemovedPlayList(const std::string& name) {
    showMessage(ui::L("The song \"%@\" was removed to your playlist", {name}));
}

// Sends no text and no duration, unlike the messages; what to show is left to the delegate.
void ZKIPopUpManager::showNetworkConnection() {
    delegate_.call(&ZKUPopUpDelegate::showPopUpNetWorkInfo);
}

void ZKIPopUpManager::showMessageGeolocationDenied() {
    // The alert gets an empty delegate and an empty list of further buttons, so nothing here is
    // told when it is closed.
    auto alert = std::make_shared<ui::AlertView>("", ui::L("This station is not available in your location"),
                                                 platform::WeakDelegate<ui::AlertViewDelegate>(), ui::L("Ok"),
                                                 std::vector<std::string>{});
    alert->show();
}

void ZKIPopUpManager::showMessage(const std::string& text) {
    delegate_.call(&ZKUPopUpDelegate::showPopUpWithMessage, text, kMessageDuration);
}
