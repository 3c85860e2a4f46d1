/*
 * Builds the full player's views in code and keeps them in step with the item, the song and the
 * playback state. make() creates the tree first and then sets it up, since the setup looks the
 * views up. Afterwards the player's hooks drive it: a new item fills the station row and the
 * history, a state change switches the seek row, and a song fills the panel above the large
 * artwork. Two arrangements share the same constraints, placeSongPanel and placeWithoutSong;
 * songPanelShown_ says which applies, and both work from songSide_, which layoutSubviews computes.
 * Buttons act through the sound manager, the suggestions strip or the weakly held delegate.
 */
#include "app/player/ZKIExpandedPlayer.h"

#include <algorithm>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "ZKXDataProvider/api/ZKXMusicStoreClient.h"
#include "ZKXDataProvider/entities/ENTPodcastEpisode.h"
#include "ZKXDataProvider/entities/ENTRadio.h"
#include "ZKXDataProvider/entities/ENTScrubbableObject.h"
#include "ZKXDataProvider/entities/ENTTop.h"
#include "app/player/ShareText.h"
#include "app/player/ZKISuggestionsPlayerCollectionView.h"
#include "kit/Border.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/Log.h"
#include "platform/SharedFrom.h"
#include "platform/config/DeploymentSettings.h"
#include "platform/curl/CurlUrl.h"
#include "platform/services/ImageLoader.h"
#include "platform/services/UrlOpener.h"
#include "platform/ui/app/Version.h"
#include "platform/ui/controllers/ActivitySheet.h"
#include "platform/ui/resources/Appearance.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "playback/ZKUSoundManager.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"

namespace {

using ui::Edge;
using F = ZKIFeebackManager;

constexpr const char* kThumbImage = "global_player_progress_thumb";
constexpr const char* kPrevImage = "global_player_prev";
constexpr const char* kScanImage = "global_player_next";
constexpr const char* kCloseImage = "player_close";

constexpr double kCloseHeight = 36;
// Room under the song's artwork. The texts take 10 + 20 + 2 + 17 = 49 of these 56 points, and the
// buttons beside them 44 plus 4 from the bottom.
constexpr double kSongTextHeight = 56;
// The title and message lines take 4 + 24 + 2 + 18 = 48 of these 52 points. placeWithoutSong also
// uses this value as the least height of an open seek row.
constexpr double kRadioRowHeight = 52;
constexpr double kRadioRowGap = 12;
constexpr double kControlHeight = 64;
constexpr double kControlBottom = 12;
constexpr double kButtonSize = 44;
constexpr double kPlaySize = 52;
// The controls row: previous, play and next or scan in the middle, the equaliser at the trailing edge.
// On the narrowest player (320 points: a small phone, the tablet's column) the cells beside the play
// button leave the standard spacing before the equaliser, which keeps the standard margin.
constexpr double kSideCellWidth = 58;
// Holds the icon and the word: 6 + 16 + 2 + 16 = 40 of 44 points.
constexpr double kSideCellHeight = 44;
// At 320 points the trailing half is used up exactly: half the play button 26, spacing 8, cell 58,
// spacing 8, equaliser 44 and margin 16 make 160. Widening one of them makes the equaliser overlap
// the cell.
constexpr double kControlSpacing = 8;
constexpr double kEdgeMargin = 16;
constexpr double kMaximumArtwork = 480;
constexpr double kBorderRadius = 5;
constexpr double kSuggestionsTop = 4;
constexpr double kSuggestionsLabelHeight = 18;
constexpr double kSuggestionsGap = 6;
constexpr double kMaximumSuggestionCover = 120;

const ui::Color kSubtleWhite = ui::Color::rgb255(255, 255, 255, 0.75);

// A button without an image is used where the image is set later or where the button is an
// invisible tap area. The insets leave 24 of a 44-point button for the image.
std::shared_ptr<ui::Button> button(const char* testId, const char* image = nullptr) {
    auto made = std::make_shared<ui::Button>();
    made->setTestId(testId);
    if (image) made->setImage(ui::ImageCatalog::named(image));
    made->setImageEdgeInsets({10, 10, 10, 10});
    return made;
}

// Not clipped, so the shadow that awakeFromNib puts on the layer can show outside the picture.
std::shared_ptr<ui::ImageView> artworkView(const char* testId) {
    auto image = std::make_shared<ui::ImageView>();
    image->setTestId(testId);
    image->setContentMode(ui::ContentMode::AspectFill);
    image->setClipsToBounds(false);
    image->setUserInteractionEnabled(false);
    image->layer().setCornerRadius(4);
    return image;
}

void square(ui::View& view, double side) {
    view.pin(Edge::Width, side);
    view.pin(Edge::Height, side);
}

// A null object is not seekable, because the cast of a null pointer is null.
bool isSeekable(const ZKIPlayerView::Object& object) {
    return std::dynamic_pointer_cast<ENTScrubbableObject>(object) != nullptr;
}

// The favourite image of an item: selected when it is a favourite.
ui::Image favoriteImage(const ZKIPlayerView::Object& object) {
    return ui::ImageCatalog::named(ZKIPlayerView::isFavorite(object) ? "global_player_fav_selected"
                                                                     : "global_player_fav_unselected");
}

}  // namespace

// Building is kept out of the constructor because build() and awakeFromNib() take weak references
// to the player, which need a shared pointer to own it already. build() must come first:
// awakeFromNib() uses the views and constraints it stores.
std::shared_ptr<ZKIExpandedPlayer> ZKIExpandedPlayer::make(const ui::Rect& frame) {
    auto player = std::make_shared<ZKIExpandedPlayer>(frame);
    player->build();
    player->awakeFromNib();
    return player;
}

// ---- The layout ---------------------------------------------------------------------------------

void ZKIExpandedPlayer::build() {
    setTestId("expandedPlayer");
    setBackgroundColor(ui::Color::clear());
    // Button targets hold the player weakly, so the views it owns do not keep it alive in return.
    const auto weak = platform::weakFrom(this);

    auto close = std::make_shared<ui::View>();
    close->setTestId("expandedPlayer.closeView");
    addSubview(close);
    close->pin(Edge::Top);
    close->pin(Edge::Leading);
    close->pin(Edge::Trailing);
    // Kept as a member because the height changes later: hideCloseButton sets it to 0, and both
    // layout calculations subtract its current value.
    auto closeHeight = close->pin(Edge::Height, kCloseHeight);
    closeHeight->setIdentifier("expandedPlayer.closeViewHeightConstraint");
    closeViewHeightConstraint_ = closeHeight;
    closeView_ = close;
    auto closeButton = button("expandedPlayer.closeButton");
    closeButton->setImage(ui::ImageCatalog::named(kCloseImage).tinted(ui::Color::white()));
    closeButton->setImageEdgeInsets({6, 10, 6, 10});
    close->addSubview(closeButton);
    closeButton->pin(Edge::CenterX);
    closeButton->pin(Edge::Top);
    closeButton->pin(Edge::Bottom);
    closeButton->pin(Edge::Width, 64);
    closeButton->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::closeButtonAction);
    closeButton_ = closeButton;

    auto suggestions = std::make_shared<ui::View>();
    suggestions->setTestId("expandedPlayer.suggestionsView");
    addSubview(suggestions);
    suggestions->pin(Edge::Leading);
    suggestions->pin(Edge::Trailing);
    suggestions->pin(Edge::Bottom);
    // Starts closed; layoutSubviews opens it to suggestionsHeight() once the player has a width.
    auto suggestionsHeight = suggestions->pin(Edge::Height, 0);
    suggestionsHeight->setIdentifier("expandedPlayer.heightSuggestionViewConstraint");
    heightSuggestionViewConstraint_ = suggestionsHeight;
    suggestionsView_ = suggestions;
    auto suggestionsLabel = LabelStyle{kQuicksandBold, 14, ui::Color::white()}.make<ZKIQuickSandBoldLabel>(
        "expandedPlayer.suggestionsLabel", "");
    suggestions->addSubview(suggestionsLabel);
    suggestionsLabel->pin(Edge::Leading, 16);
    suggestionsLabel->pin(Edge::Trailing, 16);
    suggestionsLabel->pin(Edge::Top, kSuggestionsTop);
    suggestionsLabel->pin(Edge::Height, kSuggestionsLabelHeight);
    suggestionsLabel_ = suggestionsLabel;
    auto strip = ZKISuggestionsPlayerCollectionView::make({});
    strip->setTestId("expandedPlayer.suggestionsCollectionView");
    strip->setBackgroundColor(ui::Color::clear());
    suggestions->addSubview(strip);
    strip->pin(Edge::Leading);
    strip->pin(Edge::Trailing);
    strip->pin(Edge::Top, suggestionsLabel, Edge::Bottom, kSuggestionsGap);
    strip->pin(Edge::Bottom, kSuggestionsGap);
    suggestionsCollectionView_ = strip;

    auto info = std::make_shared<ui::View>();
    info->setTestId("expandedPlayer.infoView");
    // While the song panel slides, its top can lie above this view. Clipping keeps it from being
    // drawn over the close button.
    info->setClipsToBounds(true);
    // Added after the close view and the suggestions because its top and bottom are pinned to
    // them: it receives whatever height those two leave.
    addSubview(info);
    info->pin(Edge::Top, close, Edge::Bottom);
    info->pin(Edge::Leading);
    info->pin(Edge::Trailing);
    info->pin(Edge::Bottom, suggestions, Edge::Top);
    infoView_ = info;
    buildInfo(*info);
    buildControls(*info);
}

void ZKIExpandedPlayer::buildInfo(ui::View& info) {
    const auto weak = platform::weakFrom(this);

    // The song panel: above the large artwork, out of sight until a song's artwork arrives.
    auto song = std::make_shared<ui::View>();
    song->setTestId("expandedPlayer.metadataView");
    info.addSubview(song);
    // This one constant moves the whole column: the large artwork hangs from the panel's bottom,
    // the station row from the artwork and the seek row from the station row. A negative value
    // pushes the panel above the visible area and pulls the rest up with it.
    auto top = song->pin(Edge::Top, 0);
    top->setIdentifier("expandedPlayer.infoTopSpaceConstraint");
    infoTopSpaceConstraint_ = top;
    song->pin(Edge::Leading);
    song->pin(Edge::Trailing);
    metadataView_ = song;

    auto songArtwork = artworkView("expandedPlayer.metadataImageView");
    song->addSubview(songArtwork);
    songArtwork->pin(Edge::Top);
    songArtwork->pin(Edge::CenterX);
    // Zero until layoutSubviews knows the artwork's side; it then sets this width, the height and
    // the panel's height together.
    metadataImageWidthConstraint_ = songArtwork->pin(Edge::Width, 0);
    metadataImageHeightConstraint_ = songArtwork->pin(Edge::Height, 0);
    metadataViewHeightConstraint_ = song->pin(Edge::Height, kSongTextHeight);
    metadataImageView_ = songArtwork;

    auto songFavorite = button("expandedPlayer.metadataFavButton");
    song->addSubview(songFavorite);
    square(*songFavorite, kButtonSize);
    songFavorite->pin(Edge::Leading, 16);
    songFavorite->pin(Edge::Bottom, 4);
    songFavorite->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::metadataFavButtonAction);
    metadataFavButton_ = songFavorite;
    auto buy = button("expandedPlayer.metadataBuyButton", kBuyImage);
    song->addSubview(buy);
    square(*buy, kButtonSize);
    buy->pin(Edge::Trailing, 16);
    buy->pin(Edge::Bottom, 4);
    buy->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::metadataBuyButtonAction);
    metadataBuyButton_ = buy;
    auto songTitle = LabelStyle{kQuicksandBold, 16, ui::Color::white(), ui::TextAlignment::Center}
                         .make<ZKIQuickSandBoldLabel>("expandedPlayer.metadataTitleLabel", "");
    song->addSubview(songTitle);
    songTitle->pin(Edge::Leading, songFavorite, Edge::Trailing, 4);
    songTitle->pin(Edge::Trailing, buy, Edge::Leading, 4);
    // Hung from the artwork instead of the panel's top, so the texts follow when the artwork's
    // side changes.
    songTitle->pin(Edge::Top, songArtwork, Edge::Bottom, 10);
    songTitle->pin(Edge::Height, 20);
    metadataTitleLabel_ = songTitle;
    auto artist = LabelStyle{kQuicksandRegular, 13, kSubtleWhite, ui::TextAlignment::Center}
                      .make<ZKIQuickSandRegularLabel>("expandedPlayer.metadataSubtitleLabel", "");
    song->addSubview(artist);
    artist->pin(Edge::Leading, songTitle, Edge::Leading);
    artist->pin(Edge::Trailing, buy, Edge::Leading, 4);
    artist->pin(Edge::Top, songTitle, Edge::Bottom, 2);
    artist->pin(Edge::Height, 17);
    metadataSubtitleLabel_ = artist;

    auto artwork = artworkView("expandedPlayer.radioImageView");
    info.addSubview(artwork);
    artwork->pin(Edge::Top, song, Edge::Bottom);
    artwork->pin(Edge::CenterX);
    // Changed through setLargeArtworkHeight, which moves the width constraint along with it;
    // changing one alone would distort the square.
    auto height = artwork->pin(Edge::Height, 0);
    height->setIdentifier("expandedPlayer.radioImageEqualHeightConstraint");
    radioImageEqualHeightConstraint_ = height;
    radioImageWidthConstraint_ = artwork->pin(Edge::Width, 0);
    radioImageView_ = artwork;

    // The station row: favourite, title over the message line, share.
    auto row = std::make_shared<ui::View>();
    row->setTestId("expandedPlayer.radioView");
    info.addSubview(row);
    row->pin(Edge::Top, artwork, Edge::Bottom, kRadioRowGap);
    row->pin(Edge::Leading);
    row->pin(Edge::Trailing);
    row->pin(Edge::Height, kRadioRowHeight);
    radioView_ = row;
    auto favorite = button("expandedPlayer.radioFavButton");
    row->addSubview(favorite);
    square(*favorite, kButtonSize);
    favorite->pin(Edge::Leading, 12);
    favorite->pin(Edge::CenterY);
    favorite->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::radioFavButtonAction);
    radioFavButton_ = favorite;
    auto share = button("expandedPlayer.radioShareButton", kShareImage);
    row->addSubview(share);
    square(*share, kButtonSize);
    share->pin(Edge::Trailing, 12);
    share->pin(Edge::CenterY);
    share->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::radioShareButtonAction);
    radioShareButton_ = share;
    auto title = LabelStyle{kQuicksandBold, 19, ui::Color::white(), ui::TextAlignment::Center}
                     .make<ZKIQuickSandBoldLabel>("expandedPlayer.radioTitleLabel", "");
    row->addSubview(title);
    title->pin(Edge::Leading, favorite, Edge::Trailing, 4);
    title->pin(Edge::Trailing, share, Edge::Leading, 4);
    title->pin(Edge::Top, 4);
    title->pin(Edge::Height, 24);
    radioTitleLabel_ = title;
    auto message = LabelStyle{kQuicksandRegular, 14, kSubtleWhite, ui::TextAlignment::Center}
                       .make<ZKIQuickSandRegularLabel>("expandedPlayer.radioSubtitleLabel", "");
    row->addSubview(message);
    message->pin(Edge::Leading, title, Edge::Leading);
    message->pin(Edge::Trailing, share, Edge::Leading, 4);
    message->pin(Edge::Top, title, Edge::Bottom, 2);
    message->pin(Edge::Height, 18);
    radioSubtitleLabel_ = message;

    // The seek row: elapsed time, slider, remaining time.
    auto seek = std::make_shared<ui::View>();
    seek->setTestId("expandedPlayer.scrubbableView");
    info.addSubview(seek);
    seek->pin(Edge::Top, row, Edge::Bottom);
    seek->pin(Edge::Leading);
    seek->pin(Edge::Trailing);
    // Closed until placeWithoutSong opens it for an item that can be sought in.
    auto seekHeight = seek->pin(Edge::Height, 0);
    seekHeight->setIdentifier("expandedPlayer.heightScrubbableViewConstraint");
    heightScrubbableViewConstraint_ = seekHeight;
    scrubbableView_ = seek;
    const LabelStyle timeStyle{kQuicksandRegular, 12, kSubtleWhite, ui::TextAlignment::Center};
    auto elapsed = timeStyle.make<ZKIQuickSandRegularLabel>("expandedPlayer.elapsedTimeLabel", "0:00");
    seek->addSubview(elapsed);
    elapsed->pin(Edge::Leading, 8);
    elapsed->pin(Edge::CenterY);
    elapsed->pin(Edge::Width, 52);
    elapsed->pin(Edge::Height, 16);
    elapsedTimeLabel_ = elapsed;
    auto remaining = timeStyle.make<ZKIQuickSandRegularLabel>("expandedPlayer.remainingTimeLabel", "0:00");
    seek->addSubview(remaining);
    remaining->pin(Edge::Trailing, 8);
    remaining->pin(Edge::CenterY);
    remaining->pin(Edge::Width, 52);
    remaining->pin(Edge::Height, 16);
    remainingTimeLabel_ = remaining;
    auto slider = std::make_shared<ui::Slider>();
    slider->setTestId("expandedPlayer.slideTimer");
    seek->addSubview(slider);
    slider->pin(Edge::Leading, elapsed, Edge::Trailing);
    slider->pin(Edge::Trailing, remaining, Edge::Leading);
    slider->pin(Edge::CenterY);
    slider->pin(Edge::Height, 30);
    slider->addTarget(ui::TouchDown, weak, &ZKIExpandedPlayer::scrubbableSlideDidBegin);
    slider->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::scrubbableSlideAction);
    // Letting go outside the slider must end the drag like letting go on it. Otherwise
    // scrubbableSliderIsEditing_ would stay true and the times would stop following the playback.
    slider->addTarget(ui::TouchUpOutside, weak, &ZKIExpandedPlayer::scrubbableSlideAction);
    slideTimer_ = slider;
}

void ZKIExpandedPlayer::buildControls(ui::View& info) {
    const auto weak = platform::weakFrom(this);

    auto controls = std::make_shared<ui::View>();
    controls->setTestId("expandedPlayer.controlView");
    info.addSubview(controls);
    controls->pin(Edge::Leading);
    controls->pin(Edge::Trailing);
    // Pinned to the bottom and not to the column above it, so the free height gathers between the
    // seek row and the controls.
    controls->pin(Edge::Bottom, kControlBottom);
    controls->pin(Edge::Height, kControlHeight);
    controlView_ = controls;

    auto play = ZKIGlobalPlayButton::make({0, 0, kPlaySize, kPlaySize}, "expandedPlayer.playButton");
    controls->addSubview(play);
    square(*play, kPlaySize);
    play->pin(Edge::CenterX);
    play->pin(Edge::CenterY);
    playButton_ = play;

    // Previous and next or scan: an image and a word, the whole cell one button.
    const auto cell = [&](const char* name, const char* image, void (ZKIExpandedPlayer::*action)(),
                          std::weak_ptr<ui::View>& view, std::weak_ptr<ui::ImageView>& imageView,
                          std::weak_ptr<ZKIQuickSandRegularLabel>& label, std::weak_ptr<ui::Button>& tap) {
        const std::string prefix = std::string("expandedPlayer.") + name;
        auto box = std::make_shared<ui::View>();
        box->setTestId(prefix + "View");
        box->setBackgroundColor(ui::Color::rgb255(255, 255, 255, 0.08));
        controls->addSubview(box);
        box->pin(Edge::Width, kSideCellWidth);
        box->pin(Edge::Height, kSideCellHeight);
        box->pin(Edge::CenterY);
        auto icon = std::make_shared<ui::ImageView>(ui::ImageCatalog::named(image));
        icon->setTestId(prefix + "ImageView");
        icon->setContentMode(ui::ContentMode::AspectFit);
        icon->setUserInteractionEnabled(false);
        box->addSubview(icon);
        square(*icon, 16);
        icon->pin(Edge::CenterX);
        icon->pin(Edge::Top, 6);
        auto word = LabelStyle{kQuicksandRegular, 12, ui::Color::white(), ui::TextAlignment::Center}
                        .make<ZKIQuickSandRegularLabel>(prefix + "Label", "");
        // The icon and the word take no touches of their own; the button laid over the cell below
        // receives them.
        word->setUserInteractionEnabled(false);
        box->addSubview(word);
        word->pin(Edge::Leading, 2);
        word->pin(Edge::Trailing, 2);
        word->pin(Edge::Top, icon, Edge::Bottom, 2);
        word->pin(Edge::Height, 16);
        auto whole = button((prefix + "RadioButton").c_str());
        // Added last, so it lies above the icon and the word and takes a tap anywhere in the cell.
        box->addSubview(whole);
        whole->pinEdges();
        whole->addTarget(ui::TouchUpInside, weak, action);
        // The outlets passed in are weak pointers: the view tree owns the views, and the player
        // merely finds them again through these.
        view = box;
        imageView = icon;
        label = word;
        tap = whole;
        return box;
    };
    auto prev = cell("prev", kPrevImage, &ZKIExpandedPlayer::prevRadioButtonAction, prevView_, prevImageView_,
                     previousLabel_, prevRadioButton_);
    // Placed from the play button outwards, so the button stays centred whatever the widths of the
    // two cells.
    prev->pin(Edge::Trailing, play, Edge::Leading, kControlSpacing);
    auto scan = cell("scan", kScanImage, &ZKIExpandedPlayer::scanRadioButtonAction, scanView_, scanImageView_,
                     scanLabel_, scanRadioButton_);
    scan->pin(Edge::Leading, play, Edge::Trailing, kControlSpacing);
    // The word of the previous cell is its own outlet name.
    if (auto label = previousLabel_.lock()) label->setTestId("expandedPlayer.previousLabel");

    auto equalizer = button("expandedPlayer.equalizerButton");
    controls->addSubview(equalizer);
    square(*equalizer, kButtonSize);
    equalizer->pin(Edge::Trailing, kEdgeMargin);
    equalizer->pin(Edge::CenterY);
    equalizer->addTarget(ui::TouchUpInside, weak, &ZKIExpandedPlayer::equalizerButtonAction);
    equalizerButton_ = equalizer;
}

void ZKIExpandedPlayer::awakeFromNib() {
    ZKIPlayerView::awakeFromNib();
    const auto weak = platform::weakFrom(this);
    // Starts a player with nothing to go back to and, through the type set below, with "Next"
    // shown but disabled until an item arrives.
    history_.clear();
    previousLabel()->setText(ui::L("Previous"));
    setScanButtonType(kNextDisabled);
    suggestionsLabel()->setText(ui::L("Suggestions"));
    // In a right-to-left language the two cells swap sides, so their arrows are turned to keep
    // pointing outwards.
    if (Version::isRTL()) {
        prevImageView()->setImage(prevImageView()->image().mirrored());
        scanImageView()->setImage(scanImageView()->image().mirrored());
    }

    const auto play = playButton();
    play->layer().setBorderColor(ui::Color::white());
    play->layer().setBorderWidth(1);
    play->layer().setCornerRadius(kBorderRadius);
    play->setDelegate(weak);
    // Brings the layout into the state without a song. The player is in no window yet, so
    // setMetadataObj does this without an animation.
    setMetadataObj(nullptr);
    ui::Shadow shadow;
    shadow.offset = {5, 5};
    shadow.radius = 5;
    shadow.opacity = 0.3;
    for (const auto& artwork : {radioImageView(), metadataImageView()}) {
        artwork->layer().setShadow(shadow);
        artwork->setClipsToBounds(false);
    }
    // Every slider of the application, this one made before the default was set included.
    ui::Appearance::setColor("Slider.minimumTrackTintColor", ui::Color::white());
    const auto slider = slideTimer();
    slider->setMinimumTrackTintColor(ui::Color::white());
    slider->setThumbImage(ui::ImageCatalog::named(kThumbImage), ui::Normal);
    slider->setThumbImage(ui::ImageCatalog::named(kThumbImage), ui::Highlighted);
    play->setType(ZKIGlobalPlayButton::kDetailPlayer);
    equalizerButton()->setImage(ui::ImageCatalog::named(kEqualizerImage));
    // Small phones have no room for the suggestions.
    if (Version::isIPhoneLessThan5()) {
        // Hiding the view matters as much as the zero: suggestionsHeight() answers 0 for a hidden
        // view, so the next layoutSubviews does not open the strip again.
        heightSuggestionViewConstraint_.lock()->setConstant(0);
        suggestionsView()->setHidden(true);
    }
}

double ZKIExpandedPlayer::suggestionsHeight() const {
    if (suggestionsView()->isHidden()) return 0;
    // The cover's side follows from the width and is kept between 0 and 120. Before the first
    // layout the width is 0 and the quotient is -1, which the clamp turns into 0. The result
    // therefore lies between 4 + 18 + 12 = 34 and 154 points.
    const double cover = (bounds().size.width - ZKISuggestionsPlayerCollectionView::kSuggestionsLimit) /
                         ZKISuggestionsPlayerCollectionView::kSuggestionsLimit;
    return kSuggestionsTop + kSuggestionsLabelHeight + 2 * kSuggestionsGap +
           std::clamp(cover, 0.0, kMaximumSuggestionCover);
}

// The side both arrangements are built on: the song's artwork with a song, the large artwork
// without one. It reads the current constants of the close view and the suggestions, so those must
// be up to date before the call.
double ZKIExpandedPlayer::songArtworkSide() const {
    const auto size = bounds().size;
    const double closeHeight = closeViewHeightConstraint_.lock()->constant();
    const double suggestionsHeight = heightSuggestionViewConstraint_.lock()->constant();
    const double info = size.height - closeHeight - suggestionsHeight;
    // With a song: the song panel, the small artwork, the station row and the controls fit.
    const double byHeight =
        (info - kSongTextHeight - kRadioRowGap - kRadioRowHeight - kControlHeight - kControlBottom - 8) /
        (1 + kSmallArtworkRatio);
    // The width allows 295 points in that example (375 - 80). A player too low for the fixed rows
    // would give a negative side, which becomes 0.
    return std::max(0.0, std::min({byHeight, size.width - 80, kMaximumArtwork}));
}

void ZKIExpandedPlayer::setLargeArtworkHeight(double height) {
    radioImageEqualHeightConstraint()->setConstant(height);
    radioImageWidthConstraint_.lock()->setConstant(height);
}

void ZKIExpandedPlayer::layoutSubviews() {
    const auto suggestions = heightSuggestionViewConstraint_.lock();
    // Constants are written when they differ, so a layout pass that changes nothing does not ask
    // for another one.
    const bool suggestionsChanged = suggestions->constant() != suggestionsHeight();
    if (suggestionsChanged) suggestions->setConstant(suggestionsHeight());
    if (const double wanted = songArtworkSide(); suggestionsChanged || wanted != songSide_) {
        // Stored before the placing functions run: they read it, and they end in layoutIfNeeded.
        // Should that lead back here, the nested pass finds the same side and stops.
        songSide_ = wanted;
        metadataImageWidthConstraint_.lock()->setConstant(wanted);
        metadataImageHeightConstraint_.lock()->setConstant(wanted);
        metadataViewHeightConstraint_.lock()->setConstant(wanted + kSongTextHeight);
        if (songPanelShown_) {
            placeSongPanel();
        } else {
            placeWithoutSong();
        }
    }
    // The base class lays out last, so it already works with the constants set above.
    ZKIPlayerView::layoutSubviews();
}

// ---- What the player shows ----------------------------------------------------------------------

void ZKIExpandedPlayer::configureInfoWithObject(const Object& object) {
    // objToAddHistory_ is the item shown until now; it joins the history when another replaces it,
    // so the item on screen is not its own predecessor. Showing A then B leaves the history [A]
    // with B pending.
    if (objToAddHistory_) {
        Object last = history_.empty() ? nullptr : history_.back();
        // An episode at the end of the history is represented by its podcast in the comparison
        // below.
        if (const auto episode = std::dynamic_pointer_cast<ENTPodcastEpisode>(last))
            last = episode->parentPodcast();
        // An item equal to the last entry is not added again, so "Previous" does not lead to the
        // same thing twice in a row. A missing parent podcast counts as different.
        if (history_.empty() || !last || !ZKUSoundManager::isSameItem(*objToAddHistory_, *last))
            history_.push_back(objToAddHistory_);
    }
    objToAddHistory_ = object;
    ZKIPlayerView::configureInfoWithObject(object);

    const bool shown = object != nullptr;
    radioFavButton()->setEnabled(shown);
    radioShareButton()->setEnabled(shown);
    scanView()->setAlpha(shown ? 1 : kDimmedAlpha);
    scanRadioButton()->setEnabled(shown);
    if (shown) {
        playButton()->enableButton();
    } else {
        playButton()->disableButton();
    }
    // Just the look: the button stays enabled, and prevRadioButtonAction checks for an empty
    // history itself.
    prevView()->setAlpha(history_.empty() ? kDimmedAlpha : 1);

    const auto radio = std::dynamic_pointer_cast<ENTRadio>(object);
    // Stations have their own large picture; other items use imageURL(), and no item means no
    // address.
    const auto url = radio ? radio->tvImageURL() : object ? object->imageURL() : std::nullopt;
    const auto artwork = radioImageView();
    const auto placeholder = ui::ImageCatalog::named(kPlaceholderImage);
    if (url && !url->empty()) {
        platform::ImageLoader::shared()->setImage(artwork, *url, placeholder);
    } else {
        // A download still running for the item before would otherwise finish later and replace
        // the placeholder.
        platform::ImageLoader::shared()->cancel(*artwork);
        artwork->setImage(placeholder);
    }

    if (const auto title = itemTitle(object)) {
        radioTitleLabel()->setText(*title);
    } else {
        radioTitleLabel()->setText(ui::L("Welcome to Orbelin"));
        // Cleared here because no item is left to describe. With an item, the line is left to
        // updateMessage and didStartPlaying.
        radioSubtitleLabel()->setText("");
    }

    const auto sound = ZKUSoundManager::sharedInstance();
    if (std::dynamic_pointer_cast<ENTTop>(object)) {
        // A chart song without a successor offers a scan instead, while an episode without one
        // gets a disabled "Next" below.
        setScanButtonType(sound->hasNextObjectToPlay() ? kNext : kScan);
        // The share button becomes a buy button for chart songs. radioShareButtonAction makes the
        // same distinction by type, so the two must change together.
        radioShareButton()->setImage(ui::ImageCatalog::named(kBuyImage));
    } else if (std::dynamic_pointer_cast<ENTPodcastEpisode>(object)) {
        setScanButtonType(sound->hasNextObjectToPlay() ? kNext : kNextDisabled);
        radioShareButton()->setImage(ui::ImageCatalog::named(kShareImage));
    } else {
        setScanButtonType(kScan);
        radioShareButton()->setImage(ui::ImageCatalog::named(kShareImage));
    }
    updateRemoteControlInfo();
    suggestionsCollectionView()->reloadWithStreamableObject(object);
}

void ZKIExpandedPlayer::setScanButtonType(int type) {
    // Remembered for scanRadioButtonAction, so what a tap does matches the word on the button.
    scanButtonType_ = type;
    const auto show = [this](double alpha, bool enabled, const char* word) {
        scanView()->setAlpha(alpha);
        scanRadioButton()->setEnabled(enabled);
        scanLabel()->setText(ui::L(word));
    };
    switch (type) {
        case kNextDisabled:
            show(kDimmedAlpha, false, "Next");
            return;
        case kScan:
            show(1, true, "Scan");
            return;
        case kNext:
            show(1, true, "Next");
            return;
        // An unknown type leaves the button looking as it did, and a tap on it then does nothing
        // but send its report.
        default:
            return;
    }
}

void ZKIExpandedPlayer::updateMessage(const std::string& message) {
    radioSubtitleLabel()->setText(message);
}

void ZKIExpandedPlayer::didStartPlaying() {
    // Replaces the last message, such as a buffering line, with the item's own subtitle, or with
    // nothing when it has none.
    radioSubtitleLabel()->setText(itemSubtitle(streamableObject()).value_or(""));
}

void ZKIExpandedPlayer::hideTitleLabel() {
    ZKIPlayerView::hideTitleLabel();
    // Made transparent instead of hidden, so the label keeps its place in the row.
    radioTitleLabel()->setAlpha(0);
}

void ZKIExpandedPlayer::showTitleLabel() {
    ZKIPlayerView::showTitleLabel();
    radioTitleLabel()->setAlpha(1);
}

void ZKIExpandedPlayer::hideCloseButton() {
    closeView()->setHidden(true);
    // The info view hangs from the close view's bottom, so hiding alone would leave a gap. With
    // the height at 0 that room goes to the artwork at the next layout.
    closeViewHeightConstraint()->setConstant(0);
}

void ZKIExpandedPlayer::addButtonBorder() {
    // The cells must have their sizes before borders are put on them. The rounded corners are the
    // outer ones of the row, the play button lying between the cells.
    layoutIfNeeded();
    Border::addBorderWithCorners(*prevView(), ui::TopLeftCorner | ui::BottomLeftCorner,
                                 {kBorderRadius, kBorderRadius}, ui::Color::white());
    Border::addBorderWithCorners(*scanView(), ui::TopRightCorner | ui::BottomRightCorner,
                                 {kBorderRadius, kBorderRadius}, ui::Color::white());
}

void ZKIExpandedPlayer::updateFavoriteButton() {
    const auto& object = streamableObject();
    // Without an item the button is disabled and keeps its last image; the song's button below
    // follows the same rule.
    radioFavButton()->setEnabled(object != nullptr);
    if (object) radioFavButton()->setImage(favoriteImage(object));
    metadataFavButton()->setEnabled(metadataObj_ != nullptr);
    if (metadataObj_) metadataFavButton()->setImage(favoriteImage(metadataObj_));
}

void ZKIExpandedPlayer::stateDidChange() {
    // A state without a look of its own gives no value and leaves the play button as it is.
    if (const auto shown = playButtonStateFor(state())) playButton()->setState(*shown);
    // Connecting closes the seek row to input and playing opens it; other states leave it as it
    // was, so a pause keeps the position on screen.
    if (state() == kConnecting) disableScrubbableView();
    if (state() == kPlaying) enableScrubbableView();
}

// ---- The song panel -----------------------------------------------------------------------------

void ZKIExpandedPlayer::configureWithMetadata(const std::shared_ptr<ENTMusic>& song) {
    ZKIPlayerView::configureWithMetadata(song);
    // Set before the favourite buttons are updated, because updateFavoriteButton reads
    // metadataObj_.
    setMetadataObj(song);
    updateFavoriteButton();
    updateRemoteControlInfo();
}

// Takes a song or null. The texts change at once, but the panel comes into view when the artwork
// has arrived, so it is not shown with an empty picture. With null the panel is put away and the
// old picture is kept until the animation is over.
void ZKIExpandedPlayer::setMetadataObj(const std::shared_ptr<ENTMusic>& song) {
    metadataObj_ = song;
    const auto artwork = metadataImageView();
    const auto loader = platform::ImageLoader::shared();
    if (!song) {
        // An artwork still on its way belongs to the song that went.
        loader->cancel(*artwork);
        // Cleared before the animation, so a layout pass during it places the rows without a song
        // as well.
        songPanelShown_ = false;
        const auto weak = platform::weakFrom(this);
        // Off screen (as made) the rows take their places at once, rather than fly in from nowhere
        // when first shown.
        ui::animate(
            window() ? kSongPanelDuration : 0, [this] { placeWithoutSong(); },
            [weak](bool) {
                // Unless a song came meanwhile.
                if (auto self = weak.lock(); self && !self->metadataObj_)
                    self->metadataImageView()->setImage(ui::Image());
            });
        return;
    }
    metadataTitleLabel()->setText(song->title().value_or(""));
    metadataSubtitleLabel()->setText(song->subTitle().value_or(""));
    const auto url = song->imageURL();
    if (!url || url->empty()) {
        // No picture is coming for this song. One still on its way belongs to an earlier song and
        // must not appear beside this title.
        loader->cancel(*artwork);
        return;
    }
    // The download may outlast the player, so its completion holds it weakly and does nothing once
    // it has gone.
    const auto weak = platform::weakFrom(this);
    loader->setImage(artwork, *url, ui::Image(), [weak](const platform::ImageLoader::Result& result) {
        const auto self = weak.lock();
        // A failed download leaves the panel as it was: the new texts are set, but nothing moves.
        if (!self || !result.image) return;
        self->songPanelShown_ = true;
        self->infoTopSpaceConstraint()->setConstant(0);
        self->heightScrubbableViewConstraint()->setConstant(0);
        ui::animate(kSongPanelDuration, [&] { self->placeSongPanel(); });
    });
}

void ZKIExpandedPlayer::placeSongPanel() {
    infoTopSpaceConstraint()->setConstant(0);
    heightScrubbableViewConstraint()->setConstant(0);
    // The two artworks together take (1 + kSmallArtworkRatio) * songSide_, the height
    // songArtworkSide() reserved for them.
    setLargeArtworkHeight(kSmallArtworkRatio * songSide_);
    metadataView()->setAlpha(1);
    scrubbableView()->setAlpha(0);
    // Laid out here, so when this runs inside an animation the movement to the new places is part
    // of it.
    layoutIfNeeded();
}

// Spreads the free height around the large artwork, which then takes the full side. The song panel
// keeps its height and is moved up by it, so its bottom edge, where the large artwork begins, ends
// up at the wanted distance from the top.
void ZKIExpandedPlayer::placeWithoutSong() {
    const double side = songSide_;
    const double panel = side + kSongTextHeight;
    const double info = bounds().size.height - closeViewHeightConstraint()->constant() -
                        heightSuggestionViewConstraint_.lock()->constant();
    const bool seekable = isSeekable(streamableObject());
    // What is left after the artwork, the station row, the controls and, for a seekable item, one
    // more row of the same height.
    const double free = info - side - kRadioRowHeight * (seekable ? 2 : 1) - kControlHeight;
    if (!seekable) {
        // With info 511 and side 295, free is 100 and panel 351. The top becomes 33.3 - 351 =
        // -317.7, which puts the large artwork 33.3 points below the top.
        infoTopSpaceConstraint()->setConstant(free / 3 - panel);
        heightScrubbableViewConstraint()->setConstant(0);
    } else {
        const double share = free / 4;
        infoTopSpaceConstraint()->setConstant(share - panel);
        // With plenty of room the seek row grows. The limit is 0.8 * 52 = 41.6: a share of 50
        // gives 52 + 20 = 72 points, a share of 12 leaves it at 52.
        heightScrubbableViewConstraint()->setConstant(
            0.8 * kRadioRowHeight < share ? kRadioRowHeight + 0.4 * share : kRadioRowHeight);
    }
    setLargeArtworkHeight(side);
    scrubbableView()->setAlpha(seekable ? 1 : 0);
    // The lower part of the panel can still reach into the visible strip above the artwork, so it
    // is made transparent too.
    metadataView()->setAlpha(0);
    layoutIfNeeded();
}

// ---- The seek row -------------------------------------------------------------------------------

void ZKIExpandedPlayer::showTimes() {
    const auto seekable = std::dynamic_pointer_cast<ENTScrubbableObject>(streamableObject());
    // An item that cannot be sought in gets zero times, and the slider is left alone.
    if (!seekable) {
        elapsedTimeLabel()->setText("0:00");
        remainingTimeLabel()->setText("0:00");
        return;
    }
    slideTimer()->setValue(static_cast<float>(seekable->elapsedTime()));
    elapsedTimeLabel()->setText(seekable->stringForElapsedTime());
    remainingTimeLabel()->setText(seekable->stringForRemainingTime());
}

void ZKIExpandedPlayer::enableScrubbableView() {
    const auto slider = slideTimer();
    slider->setEnabled(true);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{slider, elapsedTimeLabel(), remainingTimeLabel()})
        view->setAlpha(1);
    // The range is set before showTimes() sets the value, so the position is placed against this
    // item's length and not the previous one's.
    if (const auto seekable = std::dynamic_pointer_cast<ENTScrubbableObject>(streamableObject())) {
        slider->setMinimumValue(0);
        slider->setMaximumValue(static_cast<float>(seekable->totalTime()));
    }
    showTimes();
}

void ZKIExpandedPlayer::disableScrubbableView() {
    const auto slider = slideTimer();
    // Off while connecting, so that no drag can ask for a position before the item plays. The
    // labels go back to zero, but the slider keeps its value until the next showTimes().
    slider->setEnabled(false);
    for (const auto& view :
         std::initializer_list<std::shared_ptr<ui::View>>{slider, elapsedTimeLabel(), remainingTimeLabel()})
        view->setAlpha(kDimmedAlpha);
    elapsedTimeLabel()->setText("0:00");
    remainingTimeLabel()->setText("0:00");
}

void ZKIExpandedPlayer::updateScrubbablePlayerCurrentTime() {
    // Playback updates are ignored during a drag; otherwise they would pull the thumb from under
    // the finger.
    if (scrubbableSliderIsEditing_ || !isSeekable(streamableObject())) return;
    showTimes();
}

void ZKIExpandedPlayer::scrubbableSlideDidBegin() {
    scrubbableSliderIsEditing_ = true;
}

void ZKIExpandedPlayer::scrubbableSlideAction() {
    // The slider runs from 0 to the item's total time, so its value is the new position as it
    // stands. The flag is cleared after the seek, so an update arriving during it cannot put the
    // thumb back.
    ZKUSoundManager::sharedInstance()->setCurrentTime(slideTimer()->value());
    scrubbableSliderIsEditing_ = false;
}

// ---- Actions ------------------------------------------------------------------------------------

void ZKIExpandedPlayer::closeButtonAction() {
    // The delegate is held weakly; once it has gone, the tap does nothing.
    if (auto delegate = delegate_.lock()) delegate->closeExpandedPlayer();
}

void ZKIExpandedPlayer::radioFavButtonAction() {
    // Reported before the item is checked, so the report counts taps, not changes. The other
    // button actions keep this order.
    F::sendReportPlayerDetail(F::kClickedFavoriteButton);
    if (const auto& object = streamableObject()) toggleFavorite(object);
}

void ZKIExpandedPlayer::metadataFavButtonAction() {
    F::sendReportPlayerDetail(F::kClickedFavoriteMetadataButton);
    if (metadataObj_) toggleFavorite(metadataObj_);
}

void ZKIExpandedPlayer::metadataBuyButtonAction() {
    F::sendReportPlayerDetail(F::kClickedBuySongButton);
    // metadataObj_ may be null here; buyItunesSong returns at once in that case.
    buyItunesSong(metadataObj_);
}

void ZKIExpandedPlayer::radioShareButtonAction() {
    F::sendReportPlayerDetail(F::kClickedShareButton);
    // For a chart song this button shows the buy image, so the tap leads to the store and not to
    // the share sheet.
    if (const auto song = std::dynamic_pointer_cast<ENTTop>(streamableObject())) {
        buyItunesSong(song);
        return;
    }
    shareItem();
}

void ZKIExpandedPlayer::shareItem() {
    const auto image = radioImageView()->image();
    auto text = ShareText::shareMessage(streamableObject());
    // Sharing needs both a picture and a sentence. Until an item's own artwork has loaded, the
    // picture is the placeholder.
    if (!image || text.empty()) return;
    // The link the text ends with, which the English texts leave out, shared beside it.
    std::vector<ui::ActivitySheet::Item> items{std::move(text), image};
    if (auto link = ShareText::shareLink(); !link.empty())
        items.emplace_back(ui::ActivitySheet::Link{std::move(link)});
    auto sheet = std::make_shared<ui::ActivitySheet>(std::move(items));
    sheet->setSubject(ui::L("subject_Share"));
    sheet->setExcludedActivityTypes({ui::kActivityTypePrint, ui::kActivityTypeCopyToPasteboard,
                                     ui::kActivityTypeAssignToContact, ui::kActivityTypeSaveToCameraRoll,
                                     ui::kActivityTypeAddToReadingList, ui::kActivityTypePostToFlickr,
                                     ui::kActivityTypePostToVimeo, ui::kActivityTypeAirDrop});
    F::sendReportSocialShare();
    if (auto delegate = delegate_.lock()) delegate->presentShareViewController(sheet);
}

void ZKIExpandedPlayer::prevRadioButtonAction() {
    F::sendReportPlayerDetail(F::kClickedPrevButton);
    if (history_.empty()) return;
    // Copied out before pop_back(), which destroys the entry in the history.
    const auto previous = history_.back();
    history_.pop_back();
    // Keeps the item being left out of the history. With history [A] and B on screen, going back
    // empties it and plays A; had B stayed pending, it would be added and "Previous" would swing
    // between the two.
    objToAddHistory_ = nullptr;
    ZKUSoundManager::sharedInstance()->playObject(previous);
}

void ZKIExpandedPlayer::scanRadioButtonAction() {
    F::sendReportPlayerDetail(F::kClickedNextScanButton);
    switch (scanButtonType_) {
        case kNext:
            ZKUSoundManager::sharedInstance()->playNextObject();
            return;
        case kScan:
            // A scan means playing on with the first suggestion for the current item.
            suggestionsCollectionView()->selectFirstObject();
            return;
        default:
            return;
    }
}

void ZKIExpandedPlayer::equalizerButtonAction() {
    F::sendReportPlayerDetail(F::kClickedEqualizerButton);
    ZKIAudioEqualizerViewController::openPopupWithDismissCompletionHandler();
}

// ---- The music store ----------------------------------------------------------------------------

std::optional<std::string> ZKIExpandedPlayer::storeAddress(const ENTTop& song) {
    const auto& page = song.itunesUrl();
    if (!page || page->empty()) return std::nullopt;
    const auto parsed = platform::curl::CurlUrl::parse(*page);
    const auto host = parsed ? parsed->host() : std::nullopt;
    // The host test comes first: without a parsed address there is no host either, so parsed is
    // not dereferenced when it is empty.
    if (!host || parsed->scheme() != "https") return std::nullopt;
    const auto hosts = platform::DeploymentSettings::value("music_store", "page_hosts");
    if (!hosts.is_array() || std::find(hosts.begin(), hosts.end(), *host) == hosts.end()) return std::nullopt;
    // The token is added to the page's original text; the parsed form served for the checks.
    return *page + "&at=" + ZKXMusicStoreClient::affiliateToken();
}

void ZKIExpandedPlayer::buyItunesSong(const std::shared_ptr<ENTTop>& song) {
    // A song without a page is a normal case and passes silently, unlike a refused address, which
    // is logged below.
    if (!song || !song->itunesUrl() || song->itunesUrl()->empty()) return;
    const auto address = storeAddress(*song);
    if (!address) {
        platform::log("ZKIExpandedPlayer: refused the store address of a song");
        return;
    }
    // The goal and the report come after the address was accepted, so a refused one is not counted
    // as a visit to the store.
    CWCrossSelling2::reachedGoal(2);
    F::sendReportFollowedItunesLink();
    platform::UrlOpener::shared()->open(*address);
}
