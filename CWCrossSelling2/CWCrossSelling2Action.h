#pragma once
// One in-app message of the cross-selling service: its settings as the service sent them, the
// trigger that says when it is shown, how often it has been shown, and the state the message manager
// keeps of it. The kinds of message (CWCrossSelling2ActionFactory.h) derive from it: each shows
// itself and, once the user is done, reports the button through reportFinished() or
// reportFinishedByDelaying(), or tells the manager with reportEndedWithoutReport() that it left the
// screen with nothing to report.
//
// Settings read here (the kinds read their own besides), numbers whole or as decimal texts:
//
//   "id"            the message's number; with its type and trigger type it tells messages apart
//   "title"         text
//   "type"          the kind (the factory's table)
//   "trigger_type"  1: shown at once; 2: shown "delay_t" seconds later; 3: shown "delay_t" seconds
//                   later, then again "repeat_t" seconds after each time the user finished it, until
//                   it has been counted more than "repeat_n" times
//   "delay_t"       seconds, 0 or more (-1 when absent)
//   "repeat_t"      seconds; 0 or less: not shown again before the library's next start (0 when absent)
//   "repeat_n"      0 when absent
//
// A message whose trigger can never fire (another trigger type, or 2 and 3 without a delay from 0
// to kMaximumDelaySeconds) has no valid trigger; the message manager refuses it.
//
// The archived form (the pending-message file) holds "settings", "timesExecuted" and what a kind
// adds; reading it back makes the message from its settings again.
//
// Library queue only (CWCrossSelling2QueueManager.h); a kind hands its drawing to the main queue
// itself. Throws std::bad_alloc.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "CWCrossSelling2/CWCrossSelling2ActionDelegate.h"
#include "platform/WeakDelegate.h"
#include "platform/runloop/Cancelable.h"
#include "platform/storage/KeyedArchive.h"

class CWCrossSelling2Action : public std::enable_shared_from_this<CWCrossSelling2Action> {
public:
    enum TriggerType : int { kTriggerAtOnce = 1, kTriggerAfterDelay = 2, kTriggerRepeating = 3 };
    static constexpr long kNoDelay = -1;
    // About 68 years: longer delays are no delay a timer can keep.
    static constexpr long kMaximumDelaySeconds = INT32_MAX;

    explicit CWCrossSelling2Action(nlohmann::json settings);
    virtual ~CWCrossSelling2Action();
    CWCrossSelling2Action(const CWCrossSelling2Action&) = delete;
    CWCrossSelling2Action& operator=(const CWCrossSelling2Action&) = delete;

    // The kind's number as the tracking ping reports it: 5 image, 2 web page, 1 alert.
    virtual int type() const = 0;

    const nlohmann::json& settings() const noexcept { return settings_; }
    const std::optional<std::int64_t>& identifier() const noexcept { return identifier_; }
    const std::optional<std::string>& title() const noexcept { return title_; }
    int triggerType() const noexcept { return triggerType_; }
    long triggerDelay() const noexcept { return triggerDelay_; }
    long triggerRepeatDelay() const noexcept { return triggerRepeatDelay_; }
    long triggerRepeatN() const noexcept { return triggerRepeatN_; }
    unsigned timesExecuted() const noexcept { return timesExecuted_; }
    bool isExecuting() const noexcept { return executing_; }
    bool isScheduled() const noexcept { return scheduled_; }
    bool isValid() const noexcept { return valid_; }
    bool hasValidTrigger() const noexcept;

    void setDelegate(std::weak_ptr<CWCrossSelling2ActionDelegate> delegate) {
        delegate_ = std::move(delegate);
    }
    std::shared_ptr<CWCrossSelling2ActionDelegate> delegate() const { return delegate_.lock(); }

    // Same class (or a subclass of the receiver's), same type, identifier and trigger type.
    bool isEqual(const CWCrossSelling2Action& other) const;

    // Shows the message: executing, no longer scheduled, then the kind shows itself.
    void execute();
    // Scheduled; once `seconds` have passed on the process clock (a main-queue timer), `due` runs on
    // the library's queue, unless the message was invalidated or the schedule cancelled meanwhile.
    void executeAfterDelay(long seconds, std::function<void()> due);
    // Ends a running schedule: the timer does nothing.
    void cancelSchedule();
    // Not shown any more, and counted once more.
    virtual void finishedExecuting();
    // Not shown any more, to be shown again; not counted.
    virtual void finishedExecutingByDelaying();
    // Out of the running: its schedule ends and no timer shows it. A kind on the screen takes itself
    // off (without a report).
    virtual void invalidate();
    // Back in the running (the message manager enabled again).
    void revalidate() noexcept { valid_ = true; }

    platform::KeyedArchive::Object archived() const;
    // Sets what the archive holds besides the settings (the count, the kind's own values).
    void restoreArchivedValues(const nlohmann::json& values);

protected:
    // The setting `key` when it is a text.
    std::optional<std::string> textSetting(const char* key) const;

    // The kind shows itself (on the main queue; this runs on the library's).
    virtual void show() = 0;
    // The class name the archive records.
    virtual const char* archiveClassName() const = 0;
    virtual void addArchivedValues(nlohmann::json& values) const {}
    virtual void restoreKindValues(const nlohmann::json& values) {}

    // The user is done: counted, then `button` reported.
    void reportFinished(const std::optional<std::string>& button);
    // The user asked to be reminded later: not counted, then `button` reported.
    void reportFinishedByDelaying(const std::optional<std::string>& button);
    // Off the screen with nothing to report: no longer executing; the manager keeps it for later.
    void reportEndedWithoutReport();

private:
    friend class CWCrossSelling2ActionManagerImp;

    nlohmann::json settings_;
    std::optional<std::int64_t> identifier_;
    std::optional<std::string> title_;
    int triggerType_ = 0;
    long triggerDelay_ = kNoDelay;
    long triggerRepeatDelay_ = 0;
    long triggerRepeatN_ = 0;
    unsigned timesExecuted_ = 0;
    bool executing_ = false;
    bool scheduled_ = false;
    bool valid_ = true;
    // The message manager's mark: a repeat without an interval (or a reminder for later) waits for
    // the library's next start.
    bool waitsForNextStart_ = false;
    platform::Cancelable schedule_;
    platform::WeakDelegate<CWCrossSelling2ActionDelegate> delegate_;
};
