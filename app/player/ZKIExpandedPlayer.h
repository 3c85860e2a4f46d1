#pragma once
// The full player: the item's large artwork, its title over a message line (its subtitle, or the
// player's message: "Connecting", the buffering text, an error), the station's favourite and share
// buttons, the song panel that slides in once the song heard on the station has its artwork (song
// artwork, title, artist, favourite and buy buttons), the controls (previous, play, next or scan),
// the seek row of seekable items, the equaliser button and the suggestions strip. The global player
// controller owns and drives it; on the phone it is the open state of the player panel.
//
// Previous steps back through the items shown before, oldest first: the item shown is pushed when the
// next one shows, unless it repeats the last entry (same class and id; an episode there is compared
// as its podcast). A step back pops the last entry, plays it and forgets the item being left, so that
// it is not pushed again.
//
// Next or scan follows the item's class: a chart song plays the next song of the list when there is
// one (else scans), an episode plays the next episode (else the button is disabled), anything else
// scans: it chooses the first of the suggestions under the player (ZKISuggestionsPlayerCollectionView.h),
// which follow the item shown; small phones have no room for them. The share button shares the item's text
// and artwork through the share sheet, or, for a chart song, opens its page in the music store, as the song
// panel's buy button does. The store's page is opened only over https on one of the hosts of the deployment
// settings ("music_store"."page_hosts"), with the store's affiliate token appended
// (ZKXMusicStoreClient::affiliateToken()).
//
// The seek slider follows the item's time while nobody holds it; the seek happens when it is let go.
//
// Test ids: "expandedPlayer" and "expandedPlayer.<outlet>" for each outlet below (the play button's
// own as ZKIGlobalPlayButton.h says). Pins: "expandedPlayer.infoTopSpaceConstraint",
// "expandedPlayer.radioImageEqualHeightConstraint", "expandedPlayer.heightScrubbableViewConstraint",
// "expandedPlayer.closeViewHeightConstraint", "expandedPlayer.heightSuggestionViewConstraint".
//
// Made with make(). Main thread only. Nothing throws but std::bad_alloc and what the services it calls
// throw.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/player/ZKIPlayerView.h"
#include "app/player/ZKISuggestionsPlayerCollectionView.h"
#include "kit/ZKIGlobalPlayButton.h"
#include "kit/ZKIQuickSandBoldLabel.h"
#include "kit/ZKIQuickSandRegularLabel.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/views/Constraint.h"
#include "platform/ui/views/ImageView.h"

// What the full player asks of its owner.
class ZKIExpandedPlayerDelegate {
public:
    virtual ~ZKIExpandedPlayerDelegate() = default;
    virtual void closeExpandedPlayer() = 0;
    // Shows the share sheet: modally on the phone, in a popover on the tablet.
    virtual void presentShareViewController(const std::shared_ptr<ui::ViewController>& share) = 0;
};

class ZKIExpandedPlayer : public ZKIPlayerView {
public:
    enum ScanButtonType : int { kNextDisabled = 0, kScan = 1, kNext = 2 };

    static constexpr double kDimmedAlpha = 0.7;
    // The large artwork's height beside a song's artwork, as a share of the song artwork's.
    static constexpr double kSmallArtworkRatio = 0.4;
    static constexpr double kSongPanelDuration = 0.5;
    static constexpr const char* kPlaceholderImage = "listPlaceholder";
    static constexpr const char* kShareImage = "global_player_share";
    static constexpr const char* kBuyImage = "global_player_buy";

    // A full player `frame` big, awoken: it shows no item and no song.
    static std::shared_ptr<ZKIExpandedPlayer> make(const ui::Rect& frame);

    // The store page of `song` with the affiliate token: itunesUrl followed by "&at=" and the token.
    // None when the song has no address, or when it is not https on one of the store's page hosts.
    static std::optional<std::string> storeAddress(const ENTTop& song);

    std::shared_ptr<ui::View> closeView() const { return closeView_.lock(); }
    std::shared_ptr<ui::Button> closeButton() const { return closeButton_.lock(); }
    std::shared_ptr<ui::View> infoView() const { return infoView_.lock(); }
    std::shared_ptr<ui::ImageView> radioImageView() const { return radioImageView_.lock(); }
    std::shared_ptr<ui::View> radioView() const { return radioView_.lock(); }
    std::shared_ptr<ZKIQuickSandBoldLabel> radioTitleLabel() const { return radioTitleLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> radioSubtitleLabel() const {
        return radioSubtitleLabel_.lock();
    }
    std::shared_ptr<ui::Button> radioFavButton() const { return radioFavButton_.lock(); }
    std::shared_ptr<ui::Button> radioShareButton() const { return radioShareButton_.lock(); }
    std::shared_ptr<ui::View> metadataView() const { return metadataView_.lock(); }
    std::shared_ptr<ui::ImageView> metadataImageView() const { return metadataImageView_.lock(); }
    std::shared_ptr<ZKIQuickSandBoldLabel> metadataTitleLabel() const { return metadataTitleLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> metadataSubtitleLabel() const {
        return metadataSubtitleLabel_.lock();
    }
    std::shared_ptr<ui::Button> metadataFavButton() const { return metadataFavButton_.lock(); }
    std::shared_ptr<ui::Button> metadataBuyButton() const { return metadataBuyButton_.lock(); }
    std::shared_ptr<ui::View> controlView() const { return controlView_.lock(); }
    std::shared_ptr<ui::View> prevView() const { return prevView_.lock(); }
    std::shared_ptr<ui::ImageView> prevImageView() const { return prevImageView_.lock(); }
    std::shared_ptr<ui::Button> prevRadioButton() const { return prevRadioButton_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> previousLabel() const { return previousLabel_.lock(); }
    std::shared_ptr<ui::View> scanView() const { return scanView_.lock(); }
    std::shared_ptr<ui::ImageView> scanImageView() const { return scanImageView_.lock(); }
    std::shared_ptr<ui::Button> scanRadioButton() const { return scanRadioButton_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> scanLabel() const { return scanLabel_.lock(); }
    std::shared_ptr<ZKIGlobalPlayButton> playButton() const { return playButton_.lock(); }
    std::shared_ptr<ui::View> scrubbableView() const { return scrubbableView_.lock(); }
    std::shared_ptr<ui::Slider> slideTimer() const { return slideTimer_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> elapsedTimeLabel() const { return elapsedTimeLabel_.lock(); }
    std::shared_ptr<ZKIQuickSandRegularLabel> remainingTimeLabel() const {
        return remainingTimeLabel_.lock();
    }
    std::shared_ptr<ZKIQuickSandBoldLabel> suggestionsLabel() const { return suggestionsLabel_.lock(); }
    std::shared_ptr<ui::View> suggestionsView() const { return suggestionsView_.lock(); }
    std::shared_ptr<ZKISuggestionsPlayerCollectionView> suggestionsCollectionView() const {
        return suggestionsCollectionView_.lock();
    }
    std::shared_ptr<ui::Button> equalizerButton() const { return equalizerButton_.lock(); }
    std::shared_ptr<ui::Constraint> infoTopSpaceConstraint() const { return infoTopSpaceConstraint_.lock(); }
    std::shared_ptr<ui::Constraint> radioImageEqualHeightConstraint() const {
        return radioImageEqualHeightConstraint_.lock();
    }
    std::shared_ptr<ui::Constraint> heightScrubbableViewConstraint() const {
        return heightScrubbableViewConstraint_.lock();
    }
    std::shared_ptr<ui::Constraint> closeViewHeightConstraint() const {
        return closeViewHeightConstraint_.lock();
    }

    // The song shown in the song panel; none when none.
    const std::shared_ptr<ENTMusic>& metadataObj() const { return metadataObj_; }
    // The items shown before, oldest first.
    const std::vector<Object>& history() const { return history_; }
    // The item shown now, pushed onto the history when the next one shows.
    const Object& objToAddHistory() const { return objToAddHistory_; }
    bool scrubbableSliderIsEditing() const { return scrubbableSliderIsEditing_; }
    int scanButtonType() const { return scanButtonType_; }
    // 0: dimmed, disabled, "Next"; 1: "Scan"; 2: "Next"; any other value is only stored.
    void setScanButtonType(int type);
    void setDelegate(std::weak_ptr<ZKIExpandedPlayerDelegate> delegate) { delegate_ = std::move(delegate); }

    // Called by the owner.
    void configureInfoWithObject(const Object& object) override;
    void configureWithMetadata(const std::shared_ptr<ENTMusic>& song) override;
    void updateMessage(const std::string& message) override;
    // The message line becomes the station's city and frequency, else the item's subtitle.
    void didStartPlaying() override;
    void updateScrubbablePlayerCurrentTime() override;
    // Outlines previous and scan as the two rounded ends of the controls row.
    void addButtonBorder();
    // The tablet shows the player always: no close bar.
    void hideCloseButton();
    void hideTitleLabel() override;
    void showTitleLabel() override;
    std::shared_ptr<ui::Label> getTitleLabel() const override { return radioTitleLabel(); }
    std::shared_ptr<ui::Button> getFavoriteButton() const { return radioFavButton(); }
    void updateFavoriteButton() override;
    void stateDidChange() override;
    void updateRemoteControlInfo() {}

    // Actions.
    void closeButtonAction();
    void radioFavButtonAction();
    void radioShareButtonAction();
    void metadataFavButtonAction();
    void metadataBuyButtonAction();
    void prevRadioButtonAction();
    void scanRadioButtonAction();
    void equalizerButtonAction();
    void scrubbableSlideDidBegin();
    void scrubbableSlideAction();

    // Opens the song's store page (see storeAddress()) and reports it; nothing for a song without an
    // allowed address.
    void buyItunesSong(const std::shared_ptr<ENTTop>& song);

    // Connects the controls and sets the look; the song panel starts hidden.
    void awakeFromNib() override;
    // The info area's rows follow its height.
    void layoutSubviews() override;

    using ZKIPlayerView::ZKIPlayerView;

private:
    void build();
    void buildInfo(ui::View& info);
    void buildControls(ui::View& info);
    // Stores the song and slides the song panel in (once its artwork arrived) or out.
    void setMetadataObj(const std::shared_ptr<ENTMusic>& song);
    // The rows placed for a song panel shown or hidden.
    void placeSongPanel();
    void placeWithoutSong();
    void enableScrubbableView();
    void disableScrubbableView();
    void showTimes();
    void shareItem();
    // The suggestions row's height for the width now: the strip's covers as wide as five fit, up to
    // a maximum; none while the row is hidden.
    double suggestionsHeight() const;
    // The song artwork's side for the info area's size now.
    double songArtworkSide() const;
    void setLargeArtworkHeight(double height);

    // The song artwork's side, which layoutSubviews() keeps in step with the size.
    double songSide_ = -1;
    bool songPanelShown_ = false;

    std::shared_ptr<ENTMusic> metadataObj_;
    std::vector<Object> history_;
    Object objToAddHistory_;
    bool scrubbableSliderIsEditing_ = false;
    int scanButtonType_ = kNextDisabled;
    std::weak_ptr<ZKIExpandedPlayerDelegate> delegate_;

    std::weak_ptr<ui::View> closeView_;
    std::weak_ptr<ui::Button> closeButton_;
    std::weak_ptr<ui::View> infoView_;
    std::weak_ptr<ui::ImageView> radioImageView_;
    std::weak_ptr<ui::View> radioView_;
    std::weak_ptr<ZKIQuickSandBoldLabel> radioTitleLabel_;
    std::weak_ptr<ZKIQuickSandRegularLabel> radioSubtitleLabel_;
    std::weak_ptr<ui::Button> radioFavButton_;
    std::weak_ptr<ui::Button> radioShareButton_;
    std::weak_ptr<ui::View> metadataView_;
    std::weak_ptr<ui::ImageView> metadataImageView_;
    std::weak_ptr<ZKIQuickSandBoldLabel> metadataTitleLabel_;
    std::weak_ptr<ZKIQuickSandRegularLabel> metadataSubtitleLabel_;
    std::weak_ptr<ui::Button> metadataFavButton_;
    std::weak_ptr<ui::Button> metadataBuyButton_;
    std::weak_ptr<ui::View> controlView_;
    std::weak_ptr<ui::View> prevView_;
    std::weak_ptr<ui::ImageView> prevImageView_;
    std::weak_ptr<ui::Button> prevRadioButton_;
    std::weak_ptr<ZKIQuickSandRegularLabel> previousLabel_;
    std::weak_ptr<ui::View> scanView_;
    std::weak_ptr<ui::ImageView> scanImageView_;
    std::weak_ptr<ui::Button> scanRadioButton_;
    std::weak_ptr<ZKIQuickSandRegularLabel> scanLabel_;
    std::weak_ptr<ZKIGlobalPlayButton> playButton_;
    std::weak_ptr<ui::View> scrubbableView_;
    std::weak_ptr<ui::Slider> slideTimer_;
    std::weak_ptr<ZKIQuickSandRegularLabel> elapsedTimeLabel_;
    std::weak_ptr<ZKIQuickSandRegularLabel> remainingTimeLabel_;
    std::weak_ptr<ZKIQuickSandBoldLabel> suggestionsLabel_;
    std::weak_ptr<ui::View> suggestionsView_;
    std::weak_ptr<ZKISuggestionsPlayerCollectionView> suggestionsCollectionView_;
    std::weak_ptr<ui::Button> equalizerButton_;
    std::weak_ptr<ui::Constraint> closeViewHeightConstraint_;
    std::weak_ptr<ui::Constraint> infoTopSpaceConstraint_;
    std::weak_ptr<ui::Constraint> radioImageEqualHeightConstraint_;
    // The artworks are square: their widths follow their heights.
    std::weak_ptr<ui::Constraint> radioImageWidthConstraint_;
    std::weak_ptr<ui::Constraint> metadataImageWidthConstraint_;
    std::weak_ptr<ui::Constraint> metadataImageHeightConstraint_;
    std::weak_ptr<ui::Constraint> metadataViewHeightConstraint_;
    std::weak_ptr<ui::Constraint> heightScrubbableViewConstraint_;
    std::weak_ptr<ui::Constraint> heightSuggestionViewConstraint_;
};
