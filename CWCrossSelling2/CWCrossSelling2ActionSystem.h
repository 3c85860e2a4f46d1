#pragma once
// The alert message (type 1, made for the types 1, 3 and 4): the platform's alert with the service's
// title, text and buttons. Settings, besides the common ones (CWCrossSelling2Action.h):
//
//   "title"    the alert's title
//   "message"  the alert's text
//   "buttons"  a dictionary of button settings by key (CWCrossSelling2ActionSystemButton.h)
//
// Settings without a title or a text make no message. The buttons are kept in this order: cancel
// buttons, then the others by type, ascending, then one remind-later button (the last of the
// dictionary's keys when there are several; the others are dropped). The alert shows the first
// cancel button as its cancel button (index 0), then every button that is not a cancel button in
// that order, without the remind-later button once the user has used it. The other cancel buttons
// are left out. An alert that would have no button gets an "OK" that finishes it without an
// identifier, so that the user can always answer it.
//
// A button pressed: remind later -> not counted, reported as a delayed finish; the message comes
// back after the library's next start without that button. Any other -> counted, its identifier
// reported, then its "action" opened (CWCrossSelling2LinkOpener.h).
//
// Invalidated while shown, the alert goes without a report. The archived form adds
// "alreadyRemindedLater". Library queue, except where said: the alert belongs to the main thread.
// Throws std::bad_alloc.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "CWCrossSelling2/CWCrossSelling2ActionSystemButton.h"
#include "platform/ui/controllers/AlertView.h"

class CWCrossSelling2ActionSystem final : public CWCrossSelling2Action, public ui::AlertViewDelegate {
public:
    using Button = CWCrossSelling2ActionSystemButton;

    static constexpr int kType = 1;
    static constexpr const char* kFallbackButtonTitle = "OK";

    // Use systemActionWithSettings.
    explicit CWCrossSelling2ActionSystem(nlohmann::json settings);
    // None when the settings lack the title or the text.
    static std::shared_ptr<CWCrossSelling2ActionSystem> systemActionWithSettings(
        const nlohmann::json& settings);

    int type() const override { return kType; }

    const std::optional<std::string>& message() const noexcept { return message_; }
    const std::vector<Button>& buttons() const noexcept { return buttons_; }
    bool alreadyRemindedLater() const noexcept { return alreadyRemindedLater_; }
    // The buttons of the alert as it shows now, by index; none for the fallback "OK".
    std::vector<std::optional<Button>> alertButtons() const;

    void finishedExecutingByDelaying() override;
    void invalidate() override;

    // Main thread.
    bool respondsToSelector(std::string_view selector) const override;
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) override;

protected:
    void show() override;
    const char* archiveClassName() const override { return "CWCrossSelling2ActionSystem"; }
    void addArchivedValues(nlohmann::json& values) const override;
    void restoreKindValues(const nlohmann::json& values) override;

private:
    std::weak_ptr<CWCrossSelling2ActionSystem> weakSelf();
    void buttonPressed(int index);

    std::optional<std::string> message_;
    std::vector<Button> buttons_;
    bool alreadyRemindedLater_ = false;
    // The buttons of the alert on the screen, by index.
    std::vector<std::optional<Button>> shownButtons_;

    // Main thread.
    std::weak_ptr<ui::AlertView> alertView_;
};
