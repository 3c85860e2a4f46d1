#pragma once
// The base of the player views (the mini player, the full player): the player state the global player
// controller gives (0 idle, 1 connecting or buffering, 2 playing; 3 is taken and shown as idle), the
// item shown, the favourite buttons kept fresh on every favourites change, and what a tap on the play
// button does to the engine: a stop or pause while anything plays, loads or failed; else a play of
// the sound manager's current item, or of the item shown; then, in every case, a request for an
// interstitial of the play button's kind.
//
// The hooks below do nothing here; the views implement what they show.
//
// Made with std::make_shared by a view's own make(), which calls awakeFromNib() once the view is
// built. Main thread only. Nothing throws but std::bad_alloc and what the services it calls throw.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZKXDataProvider/entities/ENTMusic.h"
#include "ZKXDataProvider/entities/ENTStreamableObject.h"
#include "kit/ZKIGlobalPlayButton.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"

class ZKIPlayerView : public ui::View, public ZKIGlobalPlayButtonDelegate {
public:
    using Object = std::shared_ptr<ENTStreamableObject>;
    enum State : int { kIdle = 0, kConnecting = 1, kPlaying = 2, kShownAsIdle = 3 };
    // The equalizer button's image in both players.
    static constexpr const char* kEqualizerImage = "eq";

    using ui::View::View;

    int state() const { return state_; }
    // Stores a new value and calls stateDidChange(); an equal value does nothing.
    void setState(int state);
    const Object& streamableObject() const { return streamableObject_; }

    // Stores the item (none: nothing shown) and refreshes the favourite buttons.
    virtual void configureInfoWithObject(const Object& object);
    virtual void configureWithMetadata(const std::shared_ptr<ENTMusic>&) {}
    virtual void stateDidChange() {}
    virtual void hideTitleLabel() {}
    virtual void showTitleLabel() {}
    virtual void updateFavoriteButton() {}
    virtual void updateScrubbablePlayerCurrentTime() {}
    virtual void didStartPlaying() {}
    virtual void updateMessage(const std::string&) {}
    virtual std::shared_ptr<ui::Label> getTitleLabel() const { return nullptr; }

    // Whether `object` (none: no) is among the favourites.
    static bool isFavorite(const Object& object);
    // Removes `object` from the favourites when it is one, else adds it; synchronised either way.
    static void toggleFavorite(const Object& object);

    // Listens for the favourites' changes and shows the favourites once.
    void awakeFromNib() override;

    // ZKIGlobalPlayButtonDelegate.
    void playButtonDidPress() override;
    bool respondsToSelector(std::string_view selector) const override {
        return selector == kPlayButtonDidPressSelector;
    }

protected:
    // The play button's state that shows a player state: play while idle, the ring while connecting,
    // pause while playing; none for a value the views do not show.
    static std::optional<int> playButtonStateFor(int state);
    // The item's title; none for no item and for an item whose title is missing or empty, which the
    // views welcome the user in place of.
    static std::optional<std::string> itemTitle(const Object& object);
    // The line under an item's title: a station's city and frequency, else the item's subtitle.
    static std::optional<std::string> itemSubtitle(const Object& object);

private:
    int state_ = kIdle;
    Object streamableObject_;
    platform::NotificationCenter::Token favoritesObserver_;
};
