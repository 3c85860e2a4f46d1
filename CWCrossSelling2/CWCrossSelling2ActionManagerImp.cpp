/*
 * Queues the service's messages and lets one at a time have the screen. Messages enter from an
 * answer or from the saved file into unfinishedActions_; once due they pass through
 * waitingForScreen_ into shownAction_, which stays set while the screen is taken. A message
 * reports its end through the delegate callbacks, which free the screen, update the queue and then
 * go on to the next message. Such a callback can arrive from inside execute(), so state is settled
 * before control is handed on.
 */
#include "CWCrossSelling2/CWCrossSelling2ActionManagerImp.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2Action.h"
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "CWCrossSelling2/CWCrossSelling2Log.h"
#include "platform/runloop/BindWeak.h"
#include "platform/storage/KeyedArchive.h"
#include "platform/text/JsonInteger.h"

namespace {

using nlohmann::json;
using Action = CWCrossSelling2Action;

// Whether the pending-message file can hold the message (a property list holds no text with NUL).
bool isArchivable(const Action& action) {
    // A trial encoding of this one message; the result is thrown away. The queue is archived as a
    // whole, so an entry that cannot be encoded must be kept out before it joins. Other exceptions
    // than invalid_argument pass through.
    try {
        platform::KeyedArchive::encodeArray({action.archived()});
        return true;
    } catch (const std::invalid_argument&) {
        return false;
    }
}

}  // namespace

CWCrossSelling2ActionManagerImp::CWCrossSelling2ActionManagerImp(
    std::weak_ptr<CWCrossSelling2ActionManagerDelegate> delegate)
    : delegate_(std::move(delegate)) {}

std::shared_ptr<CWCrossSelling2ActionManagerImp> CWCrossSelling2ActionManagerImp::actionManagerWithDelegate(
    std::weak_ptr<CWCrossSelling2ActionManagerDelegate> delegate) {
    std::shared_ptr<CWCrossSelling2ActionManagerImp> manager(
        new CWCrossSelling2ActionManagerImp(std::move(delegate)));
    // Loading waits until the shared_ptr exists, because loadUnfinishedActions() hands
    // weak_from_this() to the messages it makes, and inside the constructor that pointer would
    // still be empty.
    manager->loadUnfinishedActions();
    return manager;
}

void CWCrossSelling2ActionManagerImp::parseActionsFromServerResponse(const json& answer) {
    if (!answer.is_object()) return;
    // Removal goes first, so that new messages are checked for equals and for the limit against a
    // queue the removed one has already left.
    processActionsRemovalFromResponse(answer);
    // An array here, even an empty one, means that "iam" is not looked at; an "iams" of another
    // kind falls through to it.
    if (auto iams = answer.find("iams"); iams != answer.end() && iams->is_array()) {
        for (const auto& settings : *iams) parseActionFromDictionary(settings, IgnoreIfAlreadyFinished::No);
    } else if (auto iam = answer.find("iam"); iam != answer.end()) {
        parseActionFromDictionary(*iam, IgnoreIfAlreadyFinished::Yes);
    }
}

bool CWCrossSelling2ActionManagerImp::parseActionFromDictionary(const json& settings,
                                                                IgnoreIfAlreadyFinished ignore) {
    auto action = CWCrossSelling2ActionFactory::actionFromSettings(settings, weak_from_this());
    if (!action || !action->hasValidTrigger()) return false;
    auto equal = [&action](const auto& other) { return other->isEqual(*action); };
    if (std::any_of(unfinishedActions_.begin(), unfinishedActions_.end(), equal)) return false;
    if (ignore == IgnoreIfAlreadyFinished::Yes &&
        std::any_of(finishedActions_.begin(), finishedActions_.end(), equal))
        return false;
    if (unfinishedActions_.size() >= kMaximumPendingActions) {
        CWCS_LOG("Too many pending messages: message %s dropped",
                 action->identifier() ? std::to_string(*action->identifier()).c_str() : "without id");
        return false;
    }
    if (!isArchivable(*action)) return false;
    unfinishedActions_.push_back(action);
    savePendingActions();
    // Whatever else is on the screen or waiting for its time.
    if (shouldExecute_) executeOrScheduleAction(action);
    return true;
}

void CWCrossSelling2ActionManagerImp::processActionsRemovalFromResponse(const json& answer) {
    auto rm = answer.find("rm");
    if (rm == answer.end()) return;
    const auto identifier = platform::integerValue(*rm);
    if (!identifier) return;
    // Both sides are optional: the wanted id is present here, so a message without an id cannot
    // match.
    auto found =
        std::find_if(unfinishedActions_.begin(), unfinishedActions_.end(),
                     [&identifier](const auto& action) { return action->identifier() == identifier; });
    if (found == unfinishedActions_.end()) return;
    auto action = *found;
    unfinishedActions_.erase(found);
    std::erase(waitingForScreen_, action);
    action->invalidate();
    leftTheScreen(*action);
    savePendingActions();
    showNextWaitingAction();
}

void CWCrossSelling2ActionManagerImp::start() {
    for (const auto& action : unfinishedActions_) action->waitsForNextStart_ = false;
    executeNextPendingAction();
}

void CWCrossSelling2ActionManagerImp::enable() {
    shouldExecute_ = true;
    for (const auto& action : unfinishedActions_) action->revalidate();
    // Those taken while disabled were neither shown nor scheduled, and disable() ended the delays.
    const auto actions = unfinishedActions_;
    // The loop runs over a copy because a message that finishes inside execute() can be erased
    // from unfinishedActions_, which would break iteration over the live vector.
    for (const auto& action : actions) {
        if (!action->waitsForNextStart_) executeOrScheduleAction(action);
    }
}

void CWCrossSelling2ActionManagerImp::disable() {
    shouldExecute_ = false;
    waitingForScreen_.clear();
    for (const auto& action : unfinishedActions_) action->invalidate();
    if (auto shown = shownAction_) {
        shown->invalidate();
        leftTheScreen(*shown);
    }
}

void CWCrossSelling2ActionManagerImp::executeNextPendingAction() {
    if (!shouldExecute_) return;
    // Messages whose time has come get the free screen before the first in line; if that one is
    // due at once too, it joins the end of the waiting list.
    showNextWaitingAction();
    auto first = std::find_if(unfinishedActions_.begin(), unfinishedActions_.end(),
                              [](const auto& action) { return !action->waitsForNextStart_; });
    if (first != unfinishedActions_.end()) executeOrScheduleAction(*first);
}

void CWCrossSelling2ActionManagerImp::executeOrScheduleAction(const std::shared_ptr<Action>& action) {
    // Lets callers ask again for a message already under way: without this check the calls from
    // enable() and after each finish could start a running delay again or put a message in the
    // waiting list twice.
    if (action->isExecuting() || action->isScheduled() || isWaitingForScreen(*action)) return;
    if (action->triggerType() == Action::kTriggerAtOnce) {
        executeActionNow(action);
    } else {
        executeActionAfterDelay(action, action->triggerDelay());
    }
}

void CWCrossSelling2ActionManagerImp::executeActionAfterDelay(const std::shared_ptr<Action>& action,
                                                              long seconds) {
    // The pointers are weak, so that a running delay keeps neither the manager nor the message
    // alive. The pending check covers a message that left the queue before its time, for example
    // by "rm".
    action->executeAfterDelay(seconds, [weak = weak_from_this(), weakAction = std::weak_ptr(action)] {
        auto manager = weak.lock();
        auto due = weakAction.lock();
        if (manager && due && manager->isPending(*due)) manager->executeActionNow(due);
    });
}

void CWCrossSelling2ActionManagerImp::executeActionNow(const std::shared_ptr<Action>& action) {
    waitingForScreen_.push_back(action);
    showNextWaitingAction();
}

void CWCrossSelling2ActionManagerImp::showNextWaitingAction() {
    if (shownAction_ || waitingForScreen_.empty()) return;
    auto action = waitingForScreen_.front();
    waitingForScreen_.erase(waitingForScreen_.begin());
    shownAction_ = action;
    // The last step: a kind may report from inside execute().
    action->execute();
}

bool CWCrossSelling2ActionManagerImp::isWaitingForScreen(const Action& action) const {
    return std::any_of(waitingForScreen_.begin(), waitingForScreen_.end(),
                       [&action](const auto& waiting) { return waiting.get() == &action; });
}

void CWCrossSelling2ActionManagerImp::actionFinishedWithButtonIdentifier(
    CWCrossSelling2Action& action, const std::optional<std::string>& button) {
    auto finished = action.shared_from_this();
    // The end of a message already in finishedActions_ is ignored, so that it is not reported
    // twice.
    if (std::find(finishedActions_.begin(), finishedActions_.end(), finished) != finishedActions_.end())
        return;
    leftTheScreen(action);
    // With triggerRepeatN() of 2, a count of 1 or 2 lets the message come back and a count of 3
    // ends it.
    const bool repeats = action.triggerType() == Action::kTriggerRepeating &&
                         action.triggerRepeatN() >= static_cast<long>(action.timesExecuted());
    // A repeating message that has left the queue meanwhile is not brought back; it goes to the
    // finished list, where it blocks an equal "iam".
    if (repeats && isPending(action)) {
        if (action.triggerRepeatDelay() > 0 && action.isValid()) {
            executeActionAfterDelay(finished, action.triggerRepeatDelay());
        } else {
            // Without an interval, or when isValid() says no, it stays queued but is passed over
            // until start() lifts the flag.
            action.waitsForNextStart_ = true;
        }
    } else {
        std::erase(unfinishedActions_, finished);
        finishedActions_.push_back(finished);
    }
    // The count changed even when the queue did not: a relaunch must not show it more often.
    savePendingActions();
    reportFinish(action, button);
    executeNextPendingAction();
}

void CWCrossSelling2ActionManagerImp::actionFinishedAndDelayedWithButtonIdentifier(
    CWCrossSelling2Action& action, const std::optional<std::string>& button) {
    leftTheScreen(action);
    // Set before the queue goes on: executeNextPendingAction() skips flagged messages, and this
    // one may well be the first in line.
    action.waitsForNextStart_ = true;
    savePendingActions();
    reportFinish(action, button);
    executeNextPendingAction();
}

void CWCrossSelling2ActionManagerImp::actionEndedWithoutReport(CWCrossSelling2Action& action) {
    leftTheScreen(action);
    action.waitsForNextStart_ = true;
    // A count the user's close raised is kept.
    if (isPending(action)) savePendingActions();
    executeNextPendingAction();
}

bool CWCrossSelling2ActionManagerImp::isPending(const CWCrossSelling2Action& action) const {
    // Compares addresses rather than isEqual(): the question is whether this very object is
    // queued, not one like it.
    return std::any_of(unfinishedActions_.begin(), unfinishedActions_.end(),
                       [&action](const auto& pending) { return pending.get() == &action; });
}

void CWCrossSelling2ActionManagerImp::leftTheScreen(const CWCrossSelling2Action& action) {
    // Does nothing for a message that is not on the screen, so callers need not check, as when
    // "rm" removes one that was only waiting.
    if (shownAction_.get() != &action) return;
    shownAction_->executing_ = false;
    shownAction_.reset();
}

void CWCrossSelling2ActionManagerImp::reportFinish(const CWCrossSelling2Action& action,
                                                   const std::optional<std::string>& button) {
    const json identifier = action.identifier() ? json(*action.identifier()) : json();
    delegate_.call(&CWCrossSelling2ActionManagerDelegate::actionDidFinishWithType, action.type(), identifier,
                   button, action.triggerType());
}

void CWCrossSelling2ActionManagerImp::savePendingActions() const {
    std::vector<platform::KeyedArchive::Object> archived;
    for (const auto& action : unfinishedActions_) archived.push_back(action->archived());
    CWCrossSelling2Files::writeArchive(CWCrossSelling2Files::kPendingActions, archived);
}

void CWCrossSelling2ActionManagerImp::loadUnfinishedActions() {
    unfinishedActions_.clear();
    // Entries pass the same limit, trigger and equality checks as new ones. Loading only fills the
    // queue; nothing is shown or scheduled until a later call.
    for (const auto& object : CWCrossSelling2Files::readArchive(CWCrossSelling2Files::kPendingActions)) {
        if (unfinishedActions_.size() >= kMaximumPendingActions) break;
        auto action = CWCrossSelling2ActionFactory::actionFromArchived(object, weak_from_this());
        if (!action || !action->hasValidTrigger()) continue;
        auto equal = [&action](const auto& other) { return other->isEqual(*action); };
        if (std::any_of(unfinishedActions_.begin(), unfinishedActions_.end(), equal)) continue;
        unfinishedActions_.push_back(std::move(action));
    }
}
