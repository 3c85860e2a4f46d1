#pragma once
// An alert: a title, a message and buttons in a card over a dimmed screen, in the alert window (in
// front of every other window). Button indices: the cancel button, when there is one, is 0; the
// other titles follow in order, then the buttons added with addButton(). With two buttons they sit
// side by side, cancel first; with more they are stacked, cancel last.
//
// A tap on a button tells the delegate alertViewClickedButtonAtIndex, then the alert goes and the
// delegate hears alertViewDidDismissWithButtonIndex with the same index. dismissWithClickedButtonIndex
// dismisses without the click. Alerts shown while another is up wait behind it: the newest is in
// front; when it goes the one before shows again. The platform keeps a shown alert alive; the
// delegate is held weakly and one that is gone is not called.
//
// An alert comes in as on the platform, fading in from a little larger over kShowDuration (its dim
// with it when no other alert is up); it goes at once.
//
// Test ids: "alert" (the card), "alert.title", "alert.message", "alert.button.<index>", "alert.dim".
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Protocol.h"
#include "platform/WeakDelegate.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/Label.h"

namespace ui {

class AlertView;

class AlertViewDelegate : public platform::Protocol {
public:
    // "alertView:clickedButtonAtIndex:"
    virtual void alertViewClickedButtonAtIndex(AlertView& alert, int index) {}
    // "alertView:didDismissWithButtonIndex:"
    virtual void alertViewDidDismissWithButtonIndex(AlertView& alert, int index) {}
};

class AlertView : public View {
public:
    static constexpr double kWidth = 270;
    static constexpr double kButtonHeight = 44;
    static constexpr double kShowDuration = 0.2;

    AlertView(std::string title, std::string message, platform::WeakDelegate<AlertViewDelegate> delegate,
              std::optional<std::string> cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    const char* kind() const override { return "Alert"; }

    const std::string& title() const { return title_->text(); }
    const std::string& message() const { return message_->text(); }
    void setDelegate(platform::WeakDelegate<AlertViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The index of the new button.
    int addButton(std::string title);
    int numberOfButtons() const { return static_cast<int>(titles_.size()); }
    std::string buttonTitle(int index) const;
    // -1 when there is no cancel button.
    int cancelButtonIndex() const { return hasCancel_ ? 0 : -1; }

    // Showing a shown alert does nothing.
    void show();
    bool isVisible() const;
    void dismissWithClickedButtonIndex(int index, bool animated);

    // The alert in front, if any.
    static std::shared_ptr<AlertView> frontAlert();
    // Removes every alert at once, calling nothing: for the end of a run with alerts up.
    static void dismissAll();

private:
    void buttonTapped(int index);
    void build();

    platform::WeakDelegate<AlertViewDelegate> delegate_;
    std::shared_ptr<Label> title_;
    std::shared_ptr<Label> message_;
    std::vector<std::string> titles_;
    bool hasCancel_ = false;
};

}  // namespace ui
