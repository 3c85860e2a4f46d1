#pragma once
// The cross-selling library's in-app messages: what a successful answer of the service brings, the
// queue of the messages not finished yet, kept in "pendingActions.plist" so that they outlive the
// process, and their showing, one at a time, each when its trigger says (CWCrossSelling2Action.h).
//
// An answer: "rm" first removes the first pending message with that id (nothing is reported for it);
// then every message of "iams" (an array) is taken unless an equal one is pending, or else the one
// of "iam" unless an equal one is pending or was finished in this process. Settings that make no
// message (no kind of that type, or without what the kind needs) or whose trigger can never fire
// are dropped; at most kMaximumPendingActions messages wait.
//
// Showing: every message an answer brings is executed or scheduled as it is taken, whatever else is
// on the screen or waiting: one to be shown at once is due now, the delay of any other starts. The
// presenter shows one message at a time, so a message whose time came while another one is on the
// screen waits for it to leave; those waiting are shown in the order their time came. The library's
// start, and the end of each message on the screen, take the first one in line alone (after a
// relaunch, a message behind it waits for its turn at the front).
// When the user finishes a message it goes, unless it repeats and has been counted no more than its
// "repeat_n" times: then it is shown again "repeat_t" seconds later, or, without an interval, after
// the library's next start. A message the user asked to be reminded of later waits for the library's
// next start, and so does one that left the screen with nothing to report (it could not be shown).
// Every finish goes to the delegate (the tracking ping) and the queue goes on with the next message.
//
// disable(): nothing is shown or scheduled until enable(); the running delays end and the message on
// the screen is invalidated (its kind takes it off). The messages stay queued, and enable() executes
// or schedules each of them again (those taken meanwhile too).
//
// The file is written whenever the queue, a count or a reminder changes; a message the file holds
// that no kind makes any more is left out.
//
// Library queue only (CWCrossSelling2QueueManager.h). Throws std::bad_alloc.

#include <cstddef>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ActionDelegate.h"
#include "CWCrossSelling2/CWCrossSelling2ActionManager.h"
#include "platform/WeakDelegate.h"

class CWCrossSelling2Action;

class CWCrossSelling2ActionManagerImp final
    : public CWCrossSelling2ActionManager,
      public CWCrossSelling2ActionDelegate,
      public std::enable_shared_from_this<CWCrossSelling2ActionManagerImp> {
public:
    static constexpr std::size_t kMaximumPendingActions = 100;

    enum class IgnoreIfAlreadyFinished { No, Yes };

    // A message manager with the pending messages of the file.
    static std::shared_ptr<CWCrossSelling2ActionManagerImp> actionManagerWithDelegate(
        std::weak_ptr<CWCrossSelling2ActionManagerDelegate> delegate);

    void parseActionsFromServerResponse(const nlohmann::json& answer) override;
    void start() override;
    void enable() override;
    void disable() override;
    std::shared_ptr<CWCrossSelling2ActionManagerDelegate> delegate() const override {
        return delegate_.lock();
    }

    void actionFinishedWithButtonIdentifier(CWCrossSelling2Action& action,
                                            const std::optional<std::string>& button) override;
    void actionFinishedAndDelayedWithButtonIdentifier(CWCrossSelling2Action& action,
                                                      const std::optional<std::string>& button) override;
    void actionEndedWithoutReport(CWCrossSelling2Action& action) override;

    // Takes one message's settings as said above; answers whether it joined the queue.
    bool parseActionFromDictionary(const nlohmann::json& settings, IgnoreIfAlreadyFinished ignore);
    // Unless the manager is disabled: shows the first message waiting for the screen when it is free,
    // and executes or schedules the first one in line.
    void executeNextPendingAction();
    // Nothing when it is on the screen, scheduled or waiting for the screen; else due now (trigger
    // type 1) or after its delay.
    void executeOrScheduleAction(const std::shared_ptr<CWCrossSelling2Action>& action);
    void processActionsRemovalFromResponse(const nlohmann::json& answer);
    void savePendingActions() const;
    void loadUnfinishedActions();

    const std::vector<std::shared_ptr<CWCrossSelling2Action>>& unfinishedActions() const noexcept {
        return unfinishedActions_;
    }
    const std::vector<std::shared_ptr<CWCrossSelling2Action>>& finishedActions() const noexcept {
        return finishedActions_;
    }
    bool shouldExecuteActionsImmediatelyAfterServerResponse() const noexcept { return shouldExecute_; }
    // The message on the screen, if any.
    const std::shared_ptr<CWCrossSelling2Action>& shownAction() const noexcept { return shownAction_; }

private:
    explicit CWCrossSelling2ActionManagerImp(std::weak_ptr<CWCrossSelling2ActionManagerDelegate> delegate);

    bool isPending(const CWCrossSelling2Action& action) const;
    bool isWaitingForScreen(const CWCrossSelling2Action& action) const;
    // Its time came: shown now, or once those on and waiting for the screen have left it.
    void executeActionNow(const std::shared_ptr<CWCrossSelling2Action>& action);
    void executeActionAfterDelay(const std::shared_ptr<CWCrossSelling2Action>& action, long seconds);
    void showNextWaitingAction();
    // The screen is free again: `action` is no longer the one shown.
    void leftTheScreen(const CWCrossSelling2Action& action);
    void reportFinish(const CWCrossSelling2Action& action, const std::optional<std::string>& button);

    platform::WeakDelegate<CWCrossSelling2ActionManagerDelegate> delegate_;
    std::vector<std::shared_ptr<CWCrossSelling2Action>> unfinishedActions_;
    std::vector<std::shared_ptr<CWCrossSelling2Action>> finishedActions_;
    std::shared_ptr<CWCrossSelling2Action> shownAction_;
    // Due, in the order their time came, while another message is on the screen.
    std::vector<std::shared_ptr<CWCrossSelling2Action>> waitingForScreen_;
    bool shouldExecute_ = true;
};
