#pragma once
// The image message (type 5): one picture in the library's presenter (CWCS2Dimshade.h), the one for
// the interface's orientation, following the device's rotation. Settings, besides the common ones
// (CWCrossSelling2Action.h):
//
//   "portrait_url"               the picture for the portrait interface
//   "landscape_url"              the picture for the landscape interface
//   "action_url"                 opened when the picture is tapped (CWCrossSelling2LinkOpener.h)
//   "action_button_identifier"   reported when the picture is tapped
//   "dismiss_button_identifier"  reported when the user closes the presenter
//
// Pictures come from http and https addresses only; settings with no such picture address make no
// message. In landscape the landscape picture shows, else the portrait one; in portrait the portrait
// picture, else the landscape one. Each picture is loaded (platform/services/ImageLoader.h) the first
// time it is needed and kept for the life of the message object, so that rotating back and forth
// loads nothing more. It is fitted, keeping its proportions (fittedSize()), into the screen for the
// orientation less kScreenMargin on every side and clear of the status bar
// (CWCS2Dimshade::spaceForContent()).
//
// The message counts as shown only once its picture is on the screen. When its picture cannot be
// had, nothing shows and nothing is reported: it leaves the screen to the next message and waits for
// the library's next start. A rotation takes the picture off and shows the new orientation's (the
// kept picture of the other orientation when the new one cannot be had).
//
// The user closes the presenter (its close button or the dim): counted, then the dismiss identifier
// reported. The user taps the picture: the presenter hides, counted, "action_url" opened, the action
// identifier reported. Without the identifier of its path nothing is reported and the message waits
// for the library's next start.
//
// Test id of the picture: "imageMessage". Library queue, except where said: the pictures, the views
// and the observations belong to the main thread. Throws std::bad_alloc.

#include <array>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/Cancelable.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/resources/Image.h"

namespace ui {
class ImageView;
}  // namespace ui

class CWCrossSelling2ActionImage final : public CWCrossSelling2Action {
public:
    static constexpr int kType = 5;
    static constexpr double kScreenMargin = 20;
    static constexpr const char* kTestId = "imageMessage";

    // Use imageActionWithSettings.
    explicit CWCrossSelling2ActionImage(nlohmann::json settings);
    // None when the settings name no picture of an http or https address.
    static std::shared_ptr<CWCrossSelling2ActionImage> imageActionWithSettings(
        const nlohmann::json& settings);

    int type() const override { return kType; }

    const std::optional<std::string>& portraitImageURL() const noexcept { return urls_[kPortrait]; }
    const std::optional<std::string>& landscapeImageURL() const noexcept { return urls_[kLandscape]; }
    const std::optional<std::string>& actionURL() const noexcept { return actionURL_; }
    const std::optional<std::string>& actionClickedIdentifier() const noexcept { return actionIdentifier_; }
    const std::optional<std::string>& dismissClickedIdentifier() const noexcept { return dismissIdentifier_; }

    // The size of a picture of `picture` points fitted into `frame`, keeping its proportions: each side
    // times the smaller of the two ratios, rounded to whole points. None for a picture without area.
    static ui::Size fittedSize(ui::Size picture, ui::Size frame);

    // Main thread: the pictures loaded so far.
    const ui::Image& portraitUIImage() const noexcept { return pictures_[kPortrait]; }
    const ui::Image& landscapeUIImage() const noexcept { return pictures_[kLandscape]; }

protected:
    void show() override;
    void invalidate() override;
    const char* archiveClassName() const override { return "CWCrossSelling2ActionImage"; }

private:
    enum Slot { kPortrait = 0, kLandscape = 1 };

    std::weak_ptr<CWCrossSelling2ActionImage> weakSelf();

    // Main thread.
    Slot slotFor(ui::InterfaceOrientation orientation) const;
    void showImage();
    void pictureLoaded(Slot slot, const ui::Image& picture);
    void present(const ui::Image& picture);
    void imageClicked();
    void closedByUser();
    void willRotate();
    void didRotate();
    // Off the screen for good: no more observations or loads.
    void leave();

    // Library queue: counted, then `identifier` reported; without one, nothing reported.
    void finishWith(const std::optional<std::string>& identifier);

    std::array<std::optional<std::string>, 2> urls_;
    std::optional<std::string> actionURL_;
    std::optional<std::string> actionIdentifier_;
    std::optional<std::string> dismissIdentifier_;

    // Main thread.
    std::array<ui::Image, 2> pictures_;
    std::array<bool, 2> loading_{};
    std::array<bool, 2> failed_{};
    std::array<platform::Cancelable, 2> loads_;
    // On the screen, or on its way there.
    bool active_ = false;
    ui::InterfaceOrientation deviceOrientation_ = ui::InterfaceOrientation::Unknown;
    std::weak_ptr<ui::ImageView> imageView_;
    platform::NotificationCenter::Token closedObservation_;
    platform::NotificationCenter::Token willRotateObservation_;
    platform::NotificationCenter::Token didRotateObservation_;
};
