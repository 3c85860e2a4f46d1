/*
 * Shows a message as one picture in the shared presenter, choosing and loading the picture for the
 * current orientation. Showing, loading, rotation and taps are handled on the main queue; each
 * ending first calls leave() there and then hands the report to the library's queue. showImage()
 * is the hub: the first showing, each finished load and each rotation come back to it, and it
 * presents, loads, waits or gives up by what the slot holds. `active_` tells whether a showing is
 * under way, and late callbacks do nothing once it is false.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionImage.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCrossSelling2LinkOpener.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/SharedFrom.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/services/ImageLoader.h"
#include "platform/ui/input/TapGestureRecognizer.h"
#include "platform/ui/views/ImageView.h"

CWCrossSelling2ActionImage::CWCrossSelling2ActionImage(nlohmann::json settings)
    : CWCrossSelling2Action(std::move(settings)) {
    const char* keys[] = {"portrait_url", "landscape_url"};
    for (int slot : {kPortrait, kLandscape}) {
        auto url = textSetting(keys[slot]);
        // An address that is no web address leaves its slot empty, just as if the setting were
        // absent.
        if (url && CWCrossSelling2LinkOpener::isWebAddress(*url)) urls_[slot] = std::move(url);
    }
    actionURL_ = textSetting("action_url");
    actionIdentifier_ = textSetting("action_button_identifier");
    dismissIdentifier_ = textSetting("dismiss_button_identifier");
}

std::shared_ptr<CWCrossSelling2ActionImage> CWCrossSelling2ActionImage::imageActionWithSettings(
    const nlohmann::json& settings) {
    auto message = std::make_shared<CWCrossSelling2ActionImage>(settings);
    // At least one address is certain from here on; slotFor() and the dereference of the address
    // in showImage() rely on it.
    if (!message->urls_[kPortrait] && !message->urls_[kLandscape]) return nullptr;
    return message;
}

ui::Size CWCrossSelling2ActionImage::fittedSize(ui::Size picture, ui::Size frame) {
    if (picture.width <= 0 || picture.height <= 0) return {};
    // The smaller ratio keeps the whole picture inside the frame: 600 x 400 in 300 x 400 gives
    // min(0.5, 1) and so 300 x 200. Small pictures grow as well: 100 x 50 in the same frame
    // becomes 300 x 150.
    const double ratio = std::min(frame.width / picture.width, frame.height / picture.height);
    return {std::round(picture.width * ratio), std::round(picture.height * ratio)};
}

std::weak_ptr<CWCrossSelling2ActionImage> CWCrossSelling2ActionImage::weakSelf() {
    return platform::sharedFrom(this);
}

void CWCrossSelling2ActionImage::show() {
    platform::Queue::main().async(platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionImage& message) {
        message.active_ = true;
        // A picture that failed last time is tried again.
        message.failed_ = {};
        message.showImage();
    }));
}

CWCrossSelling2ActionImage::Slot CWCrossSelling2ActionImage::slotFor(
    ui::InterfaceOrientation orientation) const {
    // With only one address both orientations get its slot, so a message with just "portrait_url"
    // shows that picture in landscape too.
    if (ui::isLandscape(orientation)) return urls_[kLandscape] ? kLandscape : kPortrait;
    return urls_[kPortrait] ? kPortrait : kLandscape;
}

void CWCrossSelling2ActionImage::showImage() {
    if (!active_) return;
    const Slot slot = slotFor(ui::Device::current().orientation);
    if (pictures_[slot]) return present(pictures_[slot]);
    if (failed_[slot]) {
        const Slot other = slot == kPortrait ? kLandscape : kPortrait;
        // The other picture helps only if it is already here, for example from before a rotation;
        // it is not fetched at this point.
        if (pictures_[other]) return present(pictures_[other]);
        // Nothing to show: the screen goes to the next message.
        leave();
        CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(platform::bindWeak(
            weakSelf(), [](CWCrossSelling2ActionImage& message) { message.reportEndedWithoutReport(); }));
        return;
    }
    // Rotating away and back during a load comes here again; the running load is enough, and
    // pictureLoaded() goes on from there.
    if (loading_[slot]) return;
    // Marked before load(), so that an answer given within the call is not overwritten and the
    // slot left waiting.
    loading_[slot] = true;
    loads_[slot] = platform::ImageLoader::shared()->load(
        *urls_[slot], [weak = weakSelf(), slot](const platform::ImageLoader::Result& result) {
            if (auto message = weak.lock()) message->pictureLoaded(slot, result.image);
        });
}

void CWCrossSelling2ActionImage::pictureLoaded(Slot slot, const ui::Image& picture) {
    loading_[slot] = false;
    if (picture && picture.size().width > 0 && picture.size().height > 0) {
        pictures_[slot] = picture;
    } else {
        // This mark keeps the showImage() below from loading the same address over and over; it
        // lasts until the next show(). A picture without width or height counts as failed too, as
        // it has no size to fit.
        failed_[slot] = true;
    }
    // The orientation may have changed meanwhile: the picture for the current one shows.
    showImage();
}

void CWCrossSelling2ActionImage::present(const ui::Image& picture) {
    auto view = std::make_shared<ui::ImageView>(picture);
    view->setTestId(kTestId);
    view->setContentMode(ui::ContentMode::AspectFit);
    view->setFrame({{0, 0}, fittedSize(picture.size(), CWCS2Dimshade::spaceForContent(kScreenMargin))});
    view->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget([weak = weakSelf()](ui::GestureRecognizer& recognizer) {
        auto message = weak.lock();
        if (message && recognizer.state() == ui::GestureRecognizer::State::Ended) message->imageClicked();
    });
    view->addGestureRecognizer(tap);

    auto presenter = CWCS2Dimshade::sharedInstance();
    presenter->setShowCloseButton(true);
    // A show resets the presenter's `closed`: that is no close by the user.
    closedObservation_.reset();
    presenter->showWithContentView(view, CWCS2Dimshade::Animated::No);
    imageView_ = view;
    closedObservation_ = presenter->observeClosed([weak = weakSelf()](bool closed) {
        auto message = weak.lock();
        if (message && closed) message->closedByUser();
    });
    // Noted at each presentation, so that didRotate() can tell a real change of orientation from a
    // notice that brings none.
    deviceOrientation_ = ui::Device::current().orientation;
    // present() runs again after a rotation, but the observers are added once for each showing;
    // leave() drops them.
    if (!willRotateObservation_) {
        auto& centre = platform::NotificationCenter::defaultCenter();
        willRotateObservation_ =
            centre.addObserver(platform::kApplicationWillChangeStatusBarOrientationNotification,
                               [weak = weakSelf()](const platform::Notification&) {
                                   if (auto message = weak.lock()) message->willRotate();
                               });
        didRotateObservation_ =
            centre.addObserver(platform::kApplicationDidChangeStatusBarOrientationNotification,
                               [weak = weakSelf()](const platform::Notification&) {
                                   if (auto message = weak.lock()) message->didRotate();
                               });
    }
}

void CWCrossSelling2ActionImage::willRotate() {
    auto view = imageView_.lock();
    // The presenter is shared, so isShowing() makes sure that it is this message's view that gets
    // hidden and not another's content.
    auto presenter = CWCS2Dimshade::sharedInstance();
    // Without animation the presenter's `closed` stays as it is: the message is not finished.
    if (active_ && view && presenter->isShowing(*view)) presenter->hide(CWCS2Dimshade::Animated::No);
}

void CWCrossSelling2ActionImage::didRotate() {
    const auto orientation = ui::Device::current().orientation;
    if (!active_ || orientation == deviceOrientation_) return;
    deviceOrientation_ = orientation;
    // With two addresses this moves to the other slot and loads its picture if needed; with one,
    // the same picture is fitted anew to the space the screen now has.
    showImage();
}

void CWCrossSelling2ActionImage::closedByUser() {
    if (!active_) return;
    leave();
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(platform::bindWeak(
        weakSelf(),
        [](CWCrossSelling2ActionImage& message) { message.finishWith(message.dismissIdentifier_); }));
}

void CWCrossSelling2ActionImage::imageClicked() {
    if (!active_) return;
    // Before hide(), because the observation of `closed` must be gone by then: the animated hide
    // would otherwise count as a close by the user and report the dismiss button as well.
    leave();
    CWCS2Dimshade::sharedInstance()->hide(CWCS2Dimshade::Animated::Yes);
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(
        platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionImage& message) {
            // Without an "action_url" a tap opens nothing and is still finished with the action
            // button's identifier.
            if (message.actionURL_) CWCrossSelling2LinkOpener::open(*message.actionURL_);
            message.finishWith(message.actionIdentifier_);
        }));
}

void CWCrossSelling2ActionImage::leave() {
    active_ = false;
    closedObservation_.reset();
    willRotateObservation_.reset();
    didRotateObservation_.reset();
    for (auto& load : loads_) load.cancel();
    // A cancelled load is no longer waited for. A mark left true would make the next showing
    // return early in showImage() and wait for a picture that nobody is loading. Pictures already
    // loaded are kept for that showing.
    loading_ = {};
}

void CWCrossSelling2ActionImage::finishWith(const std::optional<std::string>& identifier) {
    if (identifier) return reportFinished(identifier);
    // reportEndedWithoutReport() does not count, so the showing is counted here; reportFinished()
    // counts by itself. Either way timesExecuted() rises by exactly one, say from 0 to 1.
    finishedExecuting();
    reportEndedWithoutReport();
}

void CWCrossSelling2ActionImage::invalidate() {
    // The schedule ends at once on the library's queue; taking the picture off the screen follows
    // on the main queue.
    CWCrossSelling2Action::invalidate();
    platform::Queue::main().async(platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionImage& message) {
        // Read before leave() clears it: when the user has already closed or tapped the picture,
        // the presenter is left alone.
        const bool wasActive = message.active_;
        message.leave();
        auto view = message.imageView_.lock();
        auto presenter = CWCS2Dimshade::sharedInstance();
        if (wasActive && view && presenter->isShowing(*view)) presenter->hide(CWCS2Dimshade::Animated::Yes);
    }));
}
