#pragma once
// The phone's mini player: the 46-point bar at the bottom of the main screen with the play button, the
// item's title over its subtitle (or the player's message), the arrow that hints that the bar opens,
// the favourite heart and the equaliser button. A touch on the text area dims the bar's background
// while it is down; its touch-up asks the delegate to expand the player when an item is shown.
//
// Without an item the bar welcomes the user ("Welcome to Orbelin"), its heart, arrow and play button
// are dimmed and the heart takes no taps. The subtitle is the station's city and frequency, else the
// item's subtitle; a song heard on the station shows as "title - artist"; a seekable item shows its
// elapsed and total time.
//
// Test ids: "miniPlayer" and "miniPlayer.<outlet>" for each outlet below (the play button's own as
// ZKIGlobalPlayButton.h says).
//
// Made with make(). Main thread only. Nothing throws but std::bad_alloc and what the services it calls
// throw.

#include <memory>
#include <string>

#include "app/player/ZKIPlayerView.h"
#include "kit/ZKIGlobalPlayButton.h"
#include "kit/ZKIQuickSandBoldScrollingLabel.h"
#include "kit/ZKIQuickSandRegularScrollingLabel.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/views/ImageView.h"

class ZKIMinimizedPlayerDelegate {
public:
    virtual ~ZKIMinimizedPlayerDelegate() = default;
    virtual void expandPlayer() = 0;
};

class ZKIMinimizedPlayer : public ZKIPlayerView {
public:
    static constexpr double kHeight = 46;
    static constexpr double kTouchDuration = 0.1;
    static constexpr double kPressedAlpha = 0.9;
    static constexpr double kDimmedAlpha = 0.7;

    // A bar `frame` big, awoken: it shows no item yet.
    static std::shared_ptr<ZKIMinimizedPlayer> make(const ui::Rect& frame);

    std::shared_ptr<ZKIQuickSandBoldScrollingLabel> titleLabel() const { return titleLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularScrollingLabel> subTitleLabel() const { return subTitleLabel_.lock(); }
    std::shared_ptr<ui::Control> infoControl() const { return infoControl_.lock(); }
    std::shared_ptr<ui::View> backgoundView() const { return backgoundView_.lock(); }
    std::shared_ptr<ZKIGlobalPlayButton> playButton() const { return playButton_.lock(); }
    std::shared_ptr<ui::ImageView> favoriteImageView() const { return favoriteImageView_.lock(); }
    std::shared_ptr<ui::Button> favButton() const { return favButton_.lock(); }
    std::shared_ptr<ui::ImageView> moreOptionImageView() const { return moreOptionImageView_.lock(); }
    std::shared_ptr<ui::Button> equalizerButton() const { return equalizerButton_.lock(); }
    void setDelegate(std::weak_ptr<ZKIMinimizedPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

    // ZKIPlayerView.
    void configureInfoWithObject(const Object& object) override;
    void configureWithMetadata(const std::shared_ptr<ENTMusic>& song) override;
    void stateDidChange() override;
    void updateFavoriteButton() override;
    void updateScrubbablePlayerCurrentTime() override;
    void didStartPlaying() override;
    void updateMessage(const std::string& message) override;
    void hideTitleLabel() override;
    void showTitleLabel() override;
    std::shared_ptr<ui::Label> getTitleLabel() const override { return titleLabel(); }
    std::shared_ptr<ui::Button> getFavoriteButton() const { return favButton(); }

    // Actions.
    void touchDownAction();
    void touchUpAction();
    void touchCancelAction();
    void favoriteButtonAction();
    void equalizerButtonAction();

    // Connects the controls, the play button and the bar's look.
    void awakeFromNib() override;

    using ZKIPlayerView::ZKIPlayerView;

private:
    void build();
    // The subtitle of the item shown: its city and frequency for a station, else its subtitle.
    void showItemSubtitle();
    // The bar back to full opacity, then its background.
    void restoreAfterTouch();

    std::weak_ptr<ZKIQuickSandBoldScrollingLabel> titleLabel_;
    std::weak_ptr<ZKIQuickSandRegularScrollingLabel> subTitleLabel_;
    std::weak_ptr<ui::Control> infoControl_;
    std::weak_ptr<ui::View> backgoundView_;
    std::weak_ptr<ZKIGlobalPlayButton> playButton_;
    std::weak_ptr<ui::ImageView> favoriteImageView_;
    std::weak_ptr<ui::Button> favButton_;
    std::weak_ptr<ui::ImageView> moreOptionImageView_;
    std::weak_ptr<ui::Button> equalizerButton_;
    std::weak_ptr<ZKIMinimizedPlayerDelegate> delegate_;
};
