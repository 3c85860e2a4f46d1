#pragma once
// The cross-selling library's modal presenter: it shows a view above the whole application, in a
// window of its own, over a dimmed background, inside a frame with a rounded, bordered and shadowed
// backdrop and a round close button at its top-left corner. The frame is the content's size grown by
// kContentMargin on every side, centred on the screen, its origin rounded to whole points.
//
//     auto presenter = CWCS2Dimshade::sharedInstance();
//     presenter->setDelegate(message);
//     presenter->setShowCloseButton(true);
//     presenter->showWithContentView(card, CWCS2Dimshade::Animated::Yes);
//
// A show while something is shown replaces it at once, without animation and without a delegate
// call. The user closes the presenter with the close button, or with a tap on the dimmed background
// while tapOutsideToDismiss: the delegate hears onClose, `closed` becomes true (its observers hear
// it), and it hides, animated while animateWhenDismissed. A hide ends, after its animation, with
// the clean-up, the caller's completion and the delegate's onModalWindowDismissed; a hide that a
// new show overtook ends with the completion alone. While it hides, the user cannot close it again,
// and a second hide only adds its completion. `closed` keeps its value while hidden.
//
// Animations: coming in, the background fades in over 0.3 s while the frame grows from 0.4 to 1.1
// times its size and fades in over 0.2 s, then settles at 1.0 in 0.1 s; going, the background fades
// out over 0.3 s while the frame grows to 1.1 in 0.1 s, then shrinks to 0.4 and fades out in 0.2 s.
//
// The key window: the one that was key when the show began (the application delegate's window when
// there was none) becomes key again when the presenter's window goes.
//
// The delegate is held weakly, so one gone while the presenter is shown is not called. The shared
// instance lives for the process; tests install their own with ScopedSharedInstanceForTesting, whose
// end takes its window away. Test ids: "dimshade.styleView", "dimshade.containerView",
// "dimshade.closeButton".
//
// Main thread only (asserted in debug builds). Throws std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "CWCrossSelling2/CWCS2DimshadeDelegate.h"
#include "CWCrossSelling2/CWCS2DimshadeGradientView.h"
#include "platform/SharedInstance.h"
#include "platform/WeakDelegate.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/views/Color.h"
#include "platform/ui/views/Geometry.h"

namespace ui {
class View;
class ViewController;
class Window;
}  // namespace ui

class CWCS2DimshadeCloseButton;
class CWCS2DimshadeContainerView;
class CWCS2DimshadeViewController;

class CWCS2Dimshade : public std::enable_shared_from_this<CWCS2Dimshade> {
public:
    enum class Animated { No, Yes };

    static constexpr double kContentMargin = 17;

    CWCS2Dimshade();
    ~CWCS2Dimshade();
    CWCS2Dimshade(const CWCS2Dimshade&) = delete;
    CWCS2Dimshade& operator=(const CWCS2Dimshade&) = delete;

    static std::shared_ptr<CWCS2Dimshade> sharedInstance();

    // The size content may take so that its frame, centred on the screen, keeps `margin` points from
    // the screen's edges and stays clear of the status bar: the screen for the interface's orientation
    // less `margin` on every side and, while the status bar shows, less its height at the top and,
    // the frame being centred, at the bottom.
    static ui::Size spaceForContent(double margin);
    using ScopedSharedInstanceForTesting = platform::SharedInstance<CWCS2Dimshade>::ScopedReplacement;

    void showWithContentView(const std::shared_ptr<ui::View>& content, Animated animated = Animated::Yes);
    // Keeps the controller while its view is shown.
    void showWithContentViewController(const std::shared_ptr<ui::ViewController>& controller,
                                       Animated animated = Animated::Yes);
    void hide(Animated animated = Animated::Yes, std::function<void()> completion = nullptr);

    // The user's closes: the close button's, and the dimmed background's tap.
    void closeAction();
    void tapCloseAction();
    // Takes the window away at once: no animation, no delegate call.
    void cleanup();

    bool closed() const noexcept { return closed_; }
    // Calls `observer` with the new value whenever `closed` changes, until the token goes.
    platform::NotificationCenter::Token observeClosed(std::function<void(bool closed)> observer);

    void setDelegate(std::weak_ptr<CWCS2DimshadeDelegate> delegate) { delegate_ = std::move(delegate); }
    std::shared_ptr<CWCS2DimshadeDelegate> delegate() const { return delegate_.lock(); }

    bool showCloseButton() const noexcept { return showCloseButton_; }
    // The shown close button follows at once.
    void setShowCloseButton(bool show);
    ui::Color modalBackgroundColor() const noexcept { return modalBackgroundColor_; }
    // The shown frame's backdrop follows at once.
    void setModalBackgroundColor(ui::Color color);
    bool tapOutsideToDismiss() const noexcept { return tapOutsideToDismiss_; }
    void setTapOutsideToDismiss(bool dismiss) noexcept { tapOutsideToDismiss_ = dismiss; }
    bool animateWhenDismissed() const noexcept { return animateWhenDismissed_; }
    void setAnimateWhenDismissed(bool animate) noexcept { animateWhenDismissed_ = animate; }
    // For the next show.
    CWCS2DimshadeGradientView::Style backgroundDisplayStyle() const noexcept {
        return backgroundDisplayStyle_;
    }
    void setBackgroundDisplayStyle(CWCS2DimshadeGradientView::Style style) noexcept {
        backgroundDisplayStyle_ = style;
    }

    // What is shown, while it is.
    const std::shared_ptr<ui::Window>& window() const noexcept { return window_; }
    const std::shared_ptr<ui::ViewController>& contentViewController() const noexcept {
        return contentViewController_;
    }
    std::shared_ptr<CWCS2DimshadeViewController> viewController() const { return viewController_.lock(); }
    std::shared_ptr<CWCS2DimshadeContainerView> containerView() const { return containerView_.lock(); }
    std::shared_ptr<CWCS2DimshadeCloseButton> closeButton() const { return closeButton_.lock(); }
    bool isHiding() const noexcept { return hiding_; }
    // Whether `content` is what it shows now (and not on its way out).
    bool isShowing(const ui::View& content) const;

private:
    static constexpr const char* kClosedNotification = "closed";

    void setClosed(bool closed);
    // The window comes on the screen, animated or not, unless the show `generation` was overtaken.
    void present(std::uint64_t generation, Animated animated);
    void settle(std::uint64_t generation);
    void closeByUser();
    void finishHiding(std::uint64_t generation);
    // Runs the completions of the hide that ended or was overtaken.
    void runHideCompletions();

    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<ui::ViewController> contentViewController_;
    std::weak_ptr<CWCS2DimshadeViewController> viewController_;
    std::weak_ptr<CWCS2DimshadeContainerView> containerView_;
    std::weak_ptr<CWCS2DimshadeCloseButton> closeButton_;
    std::weak_ptr<ui::Window> previousKeyWindow_;
    platform::WeakDelegate<CWCS2DimshadeDelegate> delegate_;
    bool tapOutsideToDismiss_ = true;
    bool animateWhenDismissed_ = true;
    bool showCloseButton_ = true;
    ui::Color modalBackgroundColor_{0, 0, 0, 0.5};
    CWCS2DimshadeGradientView::Style backgroundDisplayStyle_ =
        CWCS2DimshadeGradientView::Style::RadialGradient;
    bool closed_ = false;

    // One per show and clean-up: what was queued or animated for an earlier one does nothing.
    std::uint64_t generation_ = 0;
    bool hiding_ = false;
    std::vector<std::function<void()>> hideCompletions_;
    platform::NotificationCenter::Token tapObserver_;
    platform::NotificationCenter closedObservers_;
};
