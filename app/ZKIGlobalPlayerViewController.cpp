/*
 * Builds the player bar and keeps its two labels in step with the playback engine's reports. A
 * report of an item goes through updatePlayerWithObject, which stores the item and rewrites both
 * labels; messages and errors go through updateMessage, which overwrites the subtitle alone, so
 * that label doubles as the status line. didStartPlaying puts the item's own subtitle back.
 * viewDidLoad needs the labels that loadView made, because it fills them at once with the last
 * radio or the invitation.
 */
#include "app/ZKIGlobalPlayerViewController.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "app/kit/LabelStyle.h"
#include "app/kit/OrbelinColors.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/resources/ImageCatalog.h"
#include "platform/ui/resources/Localization.h"
#include "platform/ui/views/ImageView.h"
#include "playback/ZKUSoundManagerDelegateManager.h"
#include "services/ZKUDefaults.h"

namespace {

constexpr double kArtworkSize = 34;
// The artwork's left margin of 12 plus its width of 34 ends at 46, which leaves a gap of 10 before
// the text.
constexpr double kTextLeft = 56;

}  // namespace

void ZKIGlobalPlayerViewController::registerScene(const std::string& storyboard) {
    ui::Storyboard::registerControllerScene<ZKIGlobalPlayerViewController>(storyboard, kSceneIdentifier);
}

void ZKIGlobalPlayerViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Rect{0, 0, 320, kBarHeight});
    root->setTestId("player");
    root->setBackgroundColor(OrbelinColors::mainPlayerColor());
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    ui::Shadow shadow;
    shadow.color = OrbelinColors::shadowMenuPlayerColor();
    shadow.opacity = 1;
    shadow.radius = 2;
    // The negative y throws the shadow upwards, onto the content above the bar.
    shadow.offset = {0, -1};
    root->layer().setShadow(shadow);

    auto artwork = std::make_shared<ui::ImageView>(ui::ImageCatalog::named("artwork_placeholder"));
    artwork->setTestId("player.artwork");
    artwork->setContentMode(ui::ContentMode::AspectFill);
    artwork->layer().setCornerRadius(4);
    // Without clipping, the rounded corners would not cut the image, and AspectFill could draw a
    // non-square picture beyond the 34-point square.
    artwork->setClipsToBounds(true);
    artwork->setFrame({12, (kBarHeight - kArtworkSize) / 2, kArtworkSize, kArtworkSize});
    root->addSubview(artwork);

    const LabelStyle titleStyle{kQuicksandBold, 15, OrbelinColors::mainGrayColor()};
    auto title = titleStyle.make<ZKIQuickSandBoldLabel>("player.titleLabel", "");
    // At the design width of 320 this gives 320 - 56 - 12 = 252; the flexible width then keeps
    // both margins when the bar is wider.
    title->setFrame({kTextLeft, 5, 320 - kTextLeft - 12, 19});
    title->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(title);
    // The view tree owns the label and the member only watches it, so each use has to lock it and
    // cope with null.
    titleLabel_ = title;

    const LabelStyle subtitleStyle{kQuicksandRegular, 12, OrbelinColors::letterRadionAlarmColor()};
    auto subtitle = subtitleStyle.make<ZKIQuickSandRegularLabel>("player.subtitleLabel", "");
    subtitle->setFrame({kTextLeft, 25, 320 - kTextLeft - 12, 16});
    subtitle->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(subtitle);
    subtitleLabel_ = subtitle;

    setView(root);
}

void ZKIGlobalPlayerViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    ZKUSoundManagerDelegateManager::sharedInstance()->setDeviceDelegate(
        std::weak_ptr(std::static_pointer_cast<ZKIGlobalPlayerViewController>(shared_from_this())));
    std::shared_ptr<ENTRadio> lastRadio;
    // With no stored id lastRadio stays null, and the update below shows the invitation.
    if (const auto id = ZKUDefaults::lastRadioPlayed()) lastRadio = ZKXDataProvider::radioWithID(*id);
    updatePlayerWithObject(lastRadio);
}

bool ZKIGlobalPlayerViewController::respondsToSelector(std::string_view selector) const {
    // An exact match against four names; every other name gets false, even that of a report
    // handled here, such as the loading one.
    return selector == "playerDidReset" || selector == "playerDidComplete" || selector == "playerDidPause" ||
           selector == "updateScrubbableCurrentTime:andTotalTime:";
}

// ---- What the player shows ----------------------------------------------------------------------

void ZKIGlobalPlayerViewController::updatePlayerWithObject(const Object& object) {
    // The item is stored before the labels are checked, so streamableObject() is right even while
    // there is no view to show it.
    streamableObject_ = object;
    const auto title = titleLabel_.lock();
    const auto subtitle = subtitleLabel_.lock();
    if (!title || !subtitle) return;
    if (object) {
        // An item without a title or subtitle blanks the label, so that no text of the previous
        // item remains.
        title->setText(object->title().value_or(""));
        subtitle->setText(object->subTitle().value_or(""));
    } else {
        title->setText(ui::L("Orbelin Radio"));
        subtitle->setText(ui::L("Choose a station to listen to"));
    }
}

void ZKIGlobalPlayerViewController::updateMessage(const std::string& message) {
    if (auto subtitle = subtitleLabel_.lock()) subtitle->setText(message);
}

void ZKIGlobalPlayerViewController::didStartPlaying() {
    // This replaces "Connecting" or the buffering text once sound starts. Without a stored item
    // the last message stays.
    if (auto subtitle = subtitleLabel_.lock(); subtitle && streamableObject_)
        subtitle->setText(streamableObject_->subTitle().value_or(""));
}

void ZKIGlobalPlayerViewController::hideTitleLabel() {
    if (auto title = titleLabel_.lock()) title->setHidden(true);
}

void ZKIGlobalPlayerViewController::showTitleLabel() {
    if (auto title = titleLabel_.lock()) title->setHidden(false);
}

ui::Point ZKIGlobalPlayerViewController::playerTitleLabelOriginFromView(const ui::View* view) const {
    const auto title = getTitleLabel();
    if (!view || !title) return {0, 0};
    // Converting the label's own bounds origin takes in every superview in between, which its
    // frame alone would not.
    return title->convert(title->bounds().origin, view);
}

// ---- The engine's reports -----------------------------------------------------------------------

void ZKIGlobalPlayerViewController::playerDidStartLoadingObject(const Object& object) {
    // The item must come first: updatePlayerWithObject writes the subtitle too, and in the other
    // order it would wipe out "Connecting".
    updatePlayerWithObject(object);
    updateMessage(ui::L("Connecting"));
}

void ZKIGlobalPlayerViewController::playerIsBufferingWithPercentage(std::int32_t percentage) {
    updateMessage(ui::L("Buffering", {percentage}));
}

void ZKIGlobalPlayerViewController::playerDidStartPlayingObject(const Object&) {
    // The reported item is not used; the subtitle comes from the one stored by the last
    // updatePlayerWithObject.
    didStartPlaying();
}

void ZKIGlobalPlayerViewController::playerDidReceiveError(const std::string& error) {
    // The error text stays in the subtitle until another message, an item or a start of playback
    // replaces it.
    updateMessage(error);
}

void ZKIGlobalPlayerViewController::playerDidGeolocationDeniedToObject(const Object& object) {
    updatePlayerWithObject(object);
}
