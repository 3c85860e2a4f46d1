/*
 * Builds the bar's views in code, wires their controls, and turns the item, song, message and
 * player state into text, pictures and enabled buttons. make() fixes the order: build() creates
 * the outlets, and only then can awakeFromNib connect them, since it uses them unchecked. The
 * subtitle is a single line shared by the item's subtitle, the song, the times and messages, and
 * the last writer wins, so the order of calls decides what the user reads. A touch on the text
 * area runs through the press and restore animations and ends at the delegate's expandPlayer.
 */
#include "app/player/ZKIMinimizedPlayer.h"

#include "ZKXDataProvider/entities/ENTScrubbableObject.h"
#include "kit/LabelStyle.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIFeebackManager.h"
#include "platform/SharedFrom.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/Animation.h"
#include "screens/settings/ZKIAudioEqualizerViewController.h"

namespace {

using ui::Edge;

constexpr const char* kFavoriteSelectedImage = "global_player_fav_selected";
constexpr const char* kFavoriteUnselectedImage = "global_player_fav_unselected";
constexpr const char* kMoreImage = "global_player_more";

constexpr double kPlayButtonSize = 36;
constexpr double kSideButtonSize = 36;
constexpr double kHeartSize = 24;
constexpr double kMoreSize = 14;
constexpr double kMargin = 6;

// An image that shows only: the taps go to what lies under it.
std::shared_ptr<ui::ImageView> imageView(const char* testId) {
    auto image = std::make_shared<ui::ImageView>();
    image->setTestId(testId);
    image->setContentMode(ui::ContentMode::AspectFit);
    image->setUserInteractionEnabled(false);
    return image;
}

// Adds `view` to `bar` as a square of `size` centred down the bar; the caller places it across.
void addSquare(ui::View& bar, const std::shared_ptr<ui::View>& view, double size) {
    // The view joins the bar before it is pinned, because the centre pin names no other view and
    // so relates to the parent.
    bar.addSubview(view);
    view->pin(Edge::CenterY);
    view->pin(Edge::Width, size);
    view->pin(Edge::Height, size);
}

// "elapsed/total" of a seekable item; none for any other.
std::optional<std::string> timesText(const ZKIPlayerView::Object& object) {
    // The cast gives null for a missing item as well as for one that cannot seek, so callers need
    // no check of their own.
    const auto seekable = std::dynamic_pointer_cast<ENTScrubbableObject>(object);
    if (!seekable) return std::nullopt;
    return seekable->stringForElapsedTime() + "/" + seekable->stringForTotalTime();
}

}  // namespace

// The setup runs after construction, not in the constructor: awakeFromNib takes a weak pointer to
// the bar, which needs a shared owner to exist already.
std::shared_ptr<ZKIMinimizedPlayer> ZKIMinimizedPlayer::make(const ui::Rect& frame) {
    auto bar = std::make_shared<ZKIMinimizedPlayer>(frame);
    bar->build();
    // Woken once: the scene's waking of its tree then passes it by, and its targets stay single.
    bar->awakeTreeFromNib();
    return bar;
}

// ---- The bar's layout ---------------------------------------------------------------------------

void ZKIMinimizedPlayer::build() {
    setTestId("miniPlayer");
    setBackgroundColor(ui::Color::clear());

    auto background = std::make_shared<ui::View>(bounds());
    background->setTestId("miniPlayer.backgoundView");
    background->setBackgroundColor(OrbelinColors::mainGrayColor());
    // Added first, so it lies beneath the controls and receives only the touches they leave.
    addSubview(background);
    background->pinEdges();
    // The outlets are weak throughout; the bar owns the views as its subviews, and the accessors
    // give null once a view is gone.
    backgoundView_ = background;

    auto play = ZKIGlobalPlayButton::make({0, 0, kPlayButtonSize, kPlayButtonSize}, "miniPlayer.playButton");
    addSquare(*this, play, kPlayButtonSize);
    play->pin(Edge::Leading, kMargin);
    playButton_ = play;

    // From the right: the equaliser, the heart under the button that takes its taps, the arrow.
    auto equalizer = std::make_shared<ui::Button>();
    equalizer->setTestId("miniPlayer.equalizerButton");
    // Leaves 36 - 2 * 7 = 22 points each way for the picture, while the whole 36-point square
    // takes taps.
    equalizer->setImageEdgeInsets({7, 7, 7, 7});
    addSquare(*this, equalizer, kSideButtonSize);
    equalizer->pin(Edge::Trailing, 2);
    equalizerButton_ = equalizer;
    auto heart = imageView("miniPlayer.favoriteImageView");
    addSquare(*this, heart, kHeartSize);
    // The inset (36 - 24) / 2 = 6 centres the heart under the favourite button. That button is
    // added after the heart, so it lies on top.
    heart->pin(Edge::Trailing, equalizer, Edge::Leading, (kSideButtonSize - kHeartSize) / 2);
    favoriteImageView_ = heart;
    auto favorite = std::make_shared<ui::Button>();
    favorite->setTestId("miniPlayer.favButton");
    addSquare(*this, favorite, kSideButtonSize);
    favorite->pin(Edge::Trailing, equalizer, Edge::Leading);
    favButton_ = favorite;
    auto more = imageView("miniPlayer.moreOptionImageView");
    more->setImage(ui::ImageCatalog::named(kMoreImage));
    addSquare(*this, more, kMoreSize);
    more->pin(Edge::Trailing, favorite, Edge::Leading, 2);
    moreOptionImageView_ = more;

    // The text area, which takes the taps on the title, the subtitle and the arrow.
    auto info = std::make_shared<ui::Control>();
    info->setTestId("miniPlayer.infoControl");
    addSubview(info);
    info->pin(Edge::Leading, play, Edge::Trailing);
    // Ends where the favourite button begins. In a bar 320 wide the area runs from 6 + 36 = 42 to
    // 320 - 2 - 36 - 36 = 246, and so covers the arrow too.
    info->pin(Edge::Trailing, favorite, Edge::Leading);
    info->pin(Edge::Top);
    info->pin(Edge::Bottom);
    infoControl_ = info;

    const LabelStyle titleStyle{kQuicksandBold, 15, ui::Color::white()};
    auto title = titleStyle.make<ZKIQuickSandBoldScrollingLabel>("miniPlayer.titleLabel", "");
    // The labels are added after the text area and lie over it; with interaction on they would
    // catch the touches meant for it.
    title->setUserInteractionEnabled(false);
    addSubview(title);
    title->pin(Edge::Leading, play, Edge::Trailing, 10);
    // In a bar 320 wide the title runs from 42 + 10 = 52 to 224: the arrow starts at 246 - 2 - 14
    // = 230, less the margin of 6.
    title->pin(Edge::Trailing, more, Edge::Leading, kMargin);
    title->pin(Edge::Top, 5);
    title->pin(Edge::Height, 19);
    titleLabel_ = title;

    const LabelStyle subtitleStyle{kQuicksandRegular, 12, ui::Color::white()};
    auto subtitle = subtitleStyle.make<ZKIQuickSandRegularScrollingLabel>("miniPlayer.subTitleLabel", "");
    subtitle->setUserInteractionEnabled(false);
    addSubview(subtitle);
    subtitle->pin(Edge::Leading, title, Edge::Leading);
    subtitle->pin(Edge::Trailing, more, Edge::Leading, kMargin);
    // Down the bar the title takes 5 to 24 and the subtitle 25 to 41, which leaves 5 of the 46
    // points below, the same as above.
    subtitle->pin(Edge::Top, title, Edge::Bottom, 1);
    subtitle->pin(Edge::Height, 16);
    subTitleLabel_ = subtitle;
}

void ZKIMinimizedPlayer::awakeFromNib() {
    ZKIPlayerView::awakeFromNib();
    // The bar owns these controls, so a strong target would keep the bar alive through its own
    // children.
    const auto weak = platform::weakFrom(this);
    const auto info = infoControl();
    info->addTarget(ui::TouchDown, weak, &ZKIMinimizedPlayer::touchDownAction);
    info->addTarget(ui::TouchUpInside, weak, &ZKIMinimizedPlayer::touchUpAction);
    info->addTarget(ui::TouchCancel, weak, &ZKIMinimizedPlayer::touchCancelAction);
    favButton()->addTarget(ui::TouchUpInside, weak, &ZKIMinimizedPlayer::favoriteButtonAction);
    equalizerButton()->addTarget(ui::TouchUpInside, weak, &ZKIMinimizedPlayer::equalizerButtonAction);
    const auto play = playButton();
    play->setDelegate(weak);
    play->setType(ZKIGlobalPlayButton::kMiniPlayer);
    titleLabel()->setTextColor(ui::Color::white());
    subTitleLabel()->setTextColor(ui::Color::white());
    equalizerButton()->setImage(ui::ImageCatalog::named(kEqualizerImage));
}

// ---- What the bar shows -------------------------------------------------------------------------

void ZKIMinimizedPlayer::configureInfoWithObject(const Object& object) {
    const auto heart = favoriteImageView();
    const auto more = moreOptionImageView();
    if (object) {
        heart->setAlpha(1);
        more->setAlpha(1);
        favButton()->setEnabled(true);
        playButton()->enableButton();
    } else {
        // Set here because updateFavoriteButton only dims the heart when there is no item; without
        // this line the last item's filled heart could remain. With an item, the picture is chosen
        // there.
        heart->setImage(ui::ImageCatalog::named(kFavoriteUnselectedImage));
        heart->setAlpha(kDimmedAlpha);
        more->setAlpha(kDimmedAlpha);
        favButton()->setEnabled(false);
        playButton()->disableButton();
    }
    // Nothing in this class stores the item, so the base call has to come before showItemSubtitle,
    // which reads streamableObject() and not the parameter.
    ZKIPlayerView::configureInfoWithObject(object);
    // The welcome also stands in for an item that yields no title.
    titleLabel()->setText(itemTitle(object).value_or(ui::L("Welcome to Orbelin")));
    showItemSubtitle();
}

void ZKIMinimizedPlayer::showItemSubtitle() {
    subTitleLabel()->setText(itemSubtitle(streamableObject()).value_or(""));
}

void ZKIMinimizedPlayer::configureWithMetadata(const std::shared_ptr<ENTMusic>& song) {
    // No song means that the line goes back to the item, not that it is emptied.
    if (!song) {
        showItemSubtitle();
        return;
    }
    // A missing part counts as empty text and the separator stays.
    subTitleLabel()->setText(song->title().value_or("") + " - " + song->subTitle().value_or(""));
}

void ZKIMinimizedPlayer::stateDidChange() {
    // A player state without a matching button state leaves the button showing what it did before.
    if (const auto shown = playButtonStateFor(state())) playButton()->setState(*shown);
}

void ZKIMinimizedPlayer::updateFavoriteButton() {
    const auto& object = streamableObject();
    const auto heart = favoriteImageView();
    // Can run with no item as well, so the button is switched off here and a tap cannot ask to
    // toggle nothing.
    if (!object) {
        favButton()->setEnabled(false);
        heart->setAlpha(kDimmedAlpha);
        return;
    }
    favButton()->setEnabled(true);
    heart->setAlpha(1);
    heart->setImage(
        ui::ImageCatalog::named(isFavorite(object) ? kFavoriteSelectedImage : kFavoriteUnselectedImage));
}

void ZKIMinimizedPlayer::updateScrubbablePlayerCurrentTime() {
    // For an item that cannot seek, the text stays, so a song or message is not wiped by time
    // updates.
    if (const auto times = timesText(streamableObject())) subTitleLabel()->setText(*times);
}

void ZKIMinimizedPlayer::didStartPlaying() {
    // Replaces whatever message the line still held. The song is not known here; the phone panel
    // sets it again right afterwards.
    if (const auto times = timesText(streamableObject())) {
        subTitleLabel()->setText(*times);
    } else {
        showItemSubtitle();
    }
}

void ZKIMinimizedPlayer::updateMessage(const std::string& message) {
    // Stays until the next item, song, start of play or time update writes the line; nothing here
    // restores the earlier text.
    subTitleLabel()->setText(message);
}

void ZKIMinimizedPlayer::hideTitleLabel() {
    ZKIPlayerView::hideTitleLabel();
    // Only the opacity changes: the label keeps its text and place, so it can still be handed out
    // by getTitleLabel while it is invisible.
    titleLabel()->setAlpha(0);
}

void ZKIMinimizedPlayer::showTitleLabel() {
    ZKIPlayerView::showTitleLabel();
    titleLabel()->setAlpha(1);
}

// ---- Actions ------------------------------------------------------------------------------------

void ZKIMinimizedPlayer::touchDownAction() {
    const auto background = backgoundView();
    // Fades the background alone, from 1 to 0.9 within 0.1 seconds; the text and buttons above it
    // keep their opacity.
    ui::animate(kTouchDuration, [&] { background->setAlpha(kPressedAlpha); });
}

void ZKIMinimizedPlayer::restoreAfterTouch() {
    // Held weakly because the completion runs later, when the bar may already be gone. The
    // background is restored there in one step, after the animation of the bar itself.
    const std::weak_ptr background(backgoundView());
    // Also when a later animation of the bar cuts this one short: the background never stays dimmed.
    ui::animate(
        kTouchDuration, [&] { setAlpha(1); },
        [background](bool) {
            if (auto view = background.lock()) view->setAlpha(1);
        });
}

void ZKIMinimizedPlayer::touchUpAction() {
    // Comes before the item check, so a touch on a bar without an item also loses its dimming.
    restoreAfterTouch();
    if (!streamableObject()) return;
    if (auto delegate = delegate_.lock()) delegate->expandPlayer();
}

void ZKIMinimizedPlayer::touchCancelAction() {
    // A cancelled touch only undoes the press; the delegate is not asked to expand.
    restoreAfterTouch();
}

void ZKIMinimizedPlayer::favoriteButtonAction() {
    // Reports the tap itself, before and regardless of the toggle. The heart's picture is not
    // changed here; updateFavoriteButton draws it from the favourite state.
    ZKIFeebackManager::sendReportPlayerMinimized(ZKIFeebackManager::kClickedFavoriteButton);
    if (const auto& object = streamableObject()) toggleFavorite(object);
}

void ZKIMinimizedPlayer::equalizerButtonAction() {
    // Needs no item: unlike the heart, this button is not disabled when the bar is empty.
    ZKIFeebackManager::sendReportPlayerMinimized(ZKIFeebackManager::kClickedEqualizerButton);
    ZKIAudioEqualizerViewController::openPopupWithDismissCompletionHandler();
}
