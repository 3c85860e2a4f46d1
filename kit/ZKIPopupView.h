#pragma once
// The modal pop-up: a dimmed layer over a whole screen with a card that slides up into the middle.
// While a pop-up is up the status bar is hidden and interstitial advertisements are held back
// (InterstitialPause); dismissing it gives both back. The dimming layer is a button that does
// nothing, so a tap beside the card closes nothing: only the card's own controls do.
//
//     auto popup = ZKIPopupView::make(PopUpPresenter::hostView()->bounds(), "demo");
//     popup->addCustomView(card, card->frame().size);   // just below the bottom edge
//     PopUpPresenter::present(popup);                   // over the main screen, as every pop-up
//     popup->show();                                    // 0.3 s: dims and centres the card
//
// replaceCustomViewFor() slides another pop-up in from the right in place of this one, which slides
// out to the left and goes; the screen stays dimmed and the status bar and the advertisements stay
// held until the new one is dismissed.
//
// The content comes from the nib "ZKIPopupView" (registerScenes(), called by registerKitScenes()).
// Test ids: "<name>" for the pop-up, "<name>.background" for the dimming layer.
//
// Made with make() (a subclass with make<Subclass>()), which loads the content once the pop-up is
// owned. Main thread only. Nothing throws but std::bad_alloc and what the nib
// registry throws when the nib is not registered.

#include <memory>
#include <string>
#include <utility>

#include "platform/ui/controls/Button.h"
#include "platform/ui/views/View.h"

class ZKIPopupView : public ui::View {
public:
    static constexpr const char* kNibName = "ZKIPopupView";
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kDimmedAlpha = 0.8;

    // For make() only.
    ZKIPopupView(const ui::Rect& frame, std::string name);

    // A pop-up of class T (this one or a subclass), `frame` big, with its content loaded.
    template <class T = ZKIPopupView, class... Args>
    static std::shared_ptr<T> make(Args&&... args) {
        auto popup = std::make_shared<T>(std::forward<Args>(args)...);
        static_cast<ZKIPopupView&>(*popup).setup();
        return popup;
    }

    static void registerScenes();

    std::shared_ptr<ui::Button> backgroundButton() const { return backgroundButton_.lock(); }
    const std::shared_ptr<ui::View>& view() const { return view_; }
    const std::shared_ptr<ui::View>& customView() const { return customView_; }

    // The card, `size` big, centred across and just below the bottom edge.
    void addCustomView(std::shared_ptr<ui::View> card, ui::Size size);
    void show();
    void dismiss();
    // `next` takes this pop-up's place and frame in its superview.
    void replaceCustomViewFor(const std::shared_ptr<ZKIPopupView>& next);

protected:
    // Loads the content; subclasses that override it call it first.
    virtual void setup();

private:
    std::string name_;
    std::weak_ptr<ui::Button> backgroundButton_;
    std::shared_ptr<ui::View> view_;
    std::shared_ptr<ui::View> customView_;
};
