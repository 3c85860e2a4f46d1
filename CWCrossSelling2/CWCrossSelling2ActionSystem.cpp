/*
 * Builds an alert from a message's settings and turns the button pressed into a finish. The
 * constructor orders the buttons once; each show() takes a snapshot of those to display, whose
 * positions are the alert's button indexes. The snapshot belongs to the library queue and the
 * alert to the main thread, so show() and invalidate() post blocks to the main thread and a press
 * is posted back. An empty snapshot means the alert was answered or withdrawn.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionSystem.h"

#include <algorithm>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2LinkOpener.h"
#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/SharedFrom.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/text/JsonInteger.h"

namespace {

// What the platform's alert answers when it is closed by the program rather than by a button.
constexpr int kDismissIndex = 20;

}  // namespace

CWCrossSelling2ActionSystem::CWCrossSelling2ActionSystem(nlohmann::json settings)
    : CWCrossSelling2Action(std::move(settings)) {
    message_ = textSetting("message");
    // Reads the stored settings through this, because the parameter of the same name has been
    // moved from.
    const auto entries = this->settings().find("buttons");
    if (entries == this->settings().end() || !entries->is_object()) return;
    std::optional<Button> remindLater;
    for (const auto& [key, buttonSettings] : entries->items()) {
        auto button = Button::buttonWithKey(key, buttonSettings);
        if (!button) continue;
        if (button->type == Button::kRemindLater) {
            remindLater = std::move(button);
        } else {
            buttons_.push_back(std::move(*button));
        }
    }
    // The sort is stable, so buttons of equal type stay in the order they were read. The
    // remind-later button is held out and added afterwards, so it comes last whatever its type
    // number is.
    std::stable_sort(buttons_.begin(), buttons_.end(),
                     [](const Button& a, const Button& b) { return a.type < b.type; });
    if (remindLater) buttons_.push_back(std::move(*remindLater));
}

std::shared_ptr<CWCrossSelling2ActionSystem> CWCrossSelling2ActionSystem::systemActionWithSettings(
    const nlohmann::json& settings) {
    auto message = std::make_shared<CWCrossSelling2ActionSystem>(settings);
    if (!message->title() || !message->message_) return nullptr;
    return message;
}

std::vector<std::optional<CWCrossSelling2ActionSystem::Button>> CWCrossSelling2ActionSystem::alertButtons()
    const {
    std::vector<std::optional<Button>> shown;
    // Kept buttons cancel A, cancel B, other C and remind-later D give A, C, D at indexes 0, 1, 2;
    // once the user has asked for a reminder, only A and C remain.
    auto cancel = std::find_if(buttons_.begin(), buttons_.end(),
                               [](const Button& button) { return button.type == Button::kCancel; });
    if (cancel != buttons_.end()) shown.push_back(*cancel);
    for (const auto& button : buttons_) {
        if (button.type == Button::kCancel) continue;
        if (button.type == Button::kRemindLater && alreadyRemindedLater_) continue;
        shown.push_back(button);
    }
    if (shown.empty()) shown.push_back(std::nullopt);
    return shown;
}

std::weak_ptr<CWCrossSelling2ActionSystem> CWCrossSelling2ActionSystem::weakSelf() {
    return platform::sharedFrom(this);
}

void CWCrossSelling2ActionSystem::show() {
    // These positions must match the order in which the alert below gets its buttons, since a
    // press comes back as a bare index.
    shownButtons_ = alertButtons();
    std::optional<std::string> cancelTitle;
    std::vector<std::string> titles;
    for (const auto& button : shownButtons_) {
        const std::string title = button ? button->text.value_or("") : kFallbackButtonTitle;
        if (!button || button->type == Button::kCancel) {
            cancelTitle = title;
        } else {
            titles.push_back(title);
        }
    }
    // The texts travel inside the block, so that the main thread does not read fields that belong
    // to the library queue.
    platform::Queue::main().async([weak = weakSelf(), title = this->title().value_or(""),
                                   text = message_.value_or(""), cancelTitle = std::move(cancelTitle),
                                   titles = std::move(titles)] {
        auto message = weak.lock();
        if (!message) return;
        auto alert = std::make_shared<ui::AlertView>(title, text, weak, cancelTitle);
        for (const auto& buttonTitle : titles) alert->addButton(buttonTitle);
        message->alertView_ = alert;
        alert->show();
    });
}

bool CWCrossSelling2ActionSystem::respondsToSelector(std::string_view selector) const {
    return selector == "alertView:clickedButtonAtIndex:";
}

void CWCrossSelling2ActionSystem::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    CWCrossSelling2QueueManager::sharedInstance()->executeBlockInCWCSQueue(platform::bindWeak(
        weakSelf(), [index](CWCrossSelling2ActionSystem& message) { message.buttonPressed(index); }));
}

void CWCrossSelling2ActionSystem::buttonPressed(int index) {
    // The list is empty after a first press or after invalidate(), so a late or second press ends
    // here and reports nothing.
    if (index < 0 || static_cast<std::size_t>(index) >= shownButtons_.size()) return;
    const auto button = shownButtons_[static_cast<std::size_t>(index)];
    shownButtons_.clear();
    if (button && button->type == Button::kRemindLater) return reportFinishedByDelaying(button->identifier);
    reportFinished(button ? button->identifier : std::nullopt);
    if (button && button->actionURL) CWCrossSelling2LinkOpener::open(*button->actionURL);
}

void CWCrossSelling2ActionSystem::finishedExecutingByDelaying() {
    CWCrossSelling2Action::finishedExecutingByDelaying();
    alreadyRemindedLater_ = true;
}

void CWCrossSelling2ActionSystem::invalidate() {
    CWCrossSelling2Action::invalidate();
    // Emptied before the alert is told to close, so a press handled afterwards finds no button.
    // The main queue runs its blocks in order, so an alert that show() has just asked for is made
    // before this block closes it.
    shownButtons_.clear();
    platform::Queue::main().async(platform::bindWeak(weakSelf(), [](CWCrossSelling2ActionSystem& message) {
        if (auto alert = message.alertView_.lock()) alert->dismissWithClickedButtonIndex(kDismissIndex, true);
        message.alertView_.reset();
    }));
}

void CWCrossSelling2ActionSystem::addArchivedValues(nlohmann::json& values) const {
    values["alreadyRemindedLater"] = alreadyRemindedLater_;
}

void CWCrossSelling2ActionSystem::restoreKindValues(const nlohmann::json& values) {
    // Without the key the flag keeps its value. A number other than 0 reads as true; a value that
    // yields no integer reads as false.
    auto flag = values.find("alreadyRemindedLater");
    if (flag == values.end()) return;
    // Written as a boolean, or as a number by other writers of the file.
    alreadyRemindedLater_ =
        flag->is_boolean() ? flag->get<bool>() : platform::integerValue(*flag).value_or(0) != 0;
}
