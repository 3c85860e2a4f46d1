#pragma once
// The card of the two rating pop-ups: a picture, a question and the buttons "Yes" and "No" on a white
// box in the middle of the card. Type Enjoy asks "Do you enjoy using this app?" under the picture
// "popup_apprater_like"; type Rate asks "Can you please rate it?" under "popup_apprater_rate". The
// texts are localised. The box is 280 x 280 points on a phone and 360 x 340 on a tablet, whatever the
// card's size; the card itself is clear.
//
// A button tells the delegate (held weakly), when it implements the operation; the card does nothing
// else.
//
// The content comes from the nib "ZKIAppRaterPopupView" (registerScenes(), called by
// registerKitScenes()). Test ids, with <name> "enjoy" or "rate" by type: "<name>.card",
// "<name>.box", "<name>.image", "<name>.label", "<name>.yes", "<name>.no".
//
// Made with create(). Main thread only. Nothing throws but std::bad_alloc and what the nib registry
// throws when the nib is not registered.

#include <memory>
#include <string>

#include "kit/ZKIAppRaterPopupViewDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "platform/ui/views/Label.h"

class ZKIAppRaterPopupView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKIAppRaterPopupView";

    enum Type { Enjoy = 0, Rate = 1 };

    // For create() only.
    ZKIAppRaterPopupView(const ui::Rect& frame, platform::WeakDelegate<ZKIAppRaterPopupViewDelegate> delegate,
                         Type type);
    static std::shared_ptr<ZKIAppRaterPopupView> create(
        const ui::Rect& frame, platform::WeakDelegate<ZKIAppRaterPopupViewDelegate> delegate, Type type);

    static void registerScenes();
    // The size of the white box on the current device's idiom.
    static ui::Size boxSize();
    // "enjoy" or "rate".
    static std::string name(Type type);

    Type type() const { return type_; }
    const std::shared_ptr<ui::View>& customView() const { return customView_; }
    std::shared_ptr<ui::ImageView> mainImageView() const { return mainImageView_.lock(); }
    std::shared_ptr<ui::Label> mainLabel() const { return mainLabel_.lock(); }
    std::shared_ptr<ui::Button> yesButton() const { return yesButton_.lock(); }
    std::shared_ptr<ui::Button> noButton() const { return noButton_.lock(); }

    void yesButtonAction();
    void noButtonAction();

private:
    void setup();

    platform::WeakDelegate<ZKIAppRaterPopupViewDelegate> delegate_;
    Type type_;
    std::shared_ptr<ui::View> customView_;
    std::weak_ptr<ui::ImageView> mainImageView_;
    std::weak_ptr<ui::Label> mainLabel_;
    std::weak_ptr<ui::Button> yesButton_;
    std::weak_ptr<ui::Button> noButton_;
};
