/*
 * Reads the service's settings once, in the constructor, and from then on changes only the
 * message's run state and count. execute() starts a showing at once, while executeAfterDelay()
 * sets a timer that runs the caller's `due` on the library's queue. A kind ends its showing
 * through one of the report functions, which settle the flags and the count before the delegate is
 * called. Settings and count go into the archive and come back through restoreArchivedValues().
 */
#include "CWCrossSelling2/CWCrossSelling2Action.h"

#include <chrono>
#include <climits>
#include <typeinfo>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2QueueManager.h"
#include "platform/runloop/Queue.h"
#include "platform/text/JsonInteger.h"

namespace {

using nlohmann::json;

std::optional<std::int64_t> integerSetting(const json& settings, const char* key) {
    auto value = settings.find(key);
    return value == settings.end() ? std::nullopt : platform::integerValue(*value);
}

}  // namespace

CWCrossSelling2Action::CWCrossSelling2Action(json settings) : settings_(std::move(settings)) {
    if (!settings_.is_object()) settings_ = json::object();
    identifier_ = integerSetting(settings_, "id");
    title_ = textSetting("title");
    const auto trigger = integerSetting(settings_, "trigger_type").value_or(0);
    // The range is checked before the cast: 4294967297 would otherwise shrink to 1 and show the
    // message at once. The 0 used instead is no trigger type, so hasValidTrigger() answers no.
    triggerType_ = trigger >= INT_MIN && trigger <= INT_MAX ? static_cast<int>(trigger) : 0;
    // A delay no timer can keep is no delay: the trigger then never fires.
    const auto delay = integerSetting(settings_, "delay_t").value_or(kNoDelay);
    triggerDelay_ = delay >= 0 && delay <= kMaximumDelaySeconds ? delay : kNoDelay;
    // Only the upper end is cut: 3000000000 becomes 2147483647, while a negative value stays, as 0
    // or less means no repeat before the next start.
    triggerRepeatDelay_ =
        std::min<std::int64_t>(integerSetting(settings_, "repeat_t").value_or(0), kMaximumDelaySeconds);
    triggerRepeatN_ = integerSetting(settings_, "repeat_n").value_or(0);
}

CWCrossSelling2Action::~CWCrossSelling2Action() {
    schedule_.cancel();
}

std::optional<std::string> CWCrossSelling2Action::textSetting(const char* key) const {
    auto value = settings_.find(key);
    if (value == settings_.end() || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

bool CWCrossSelling2Action::hasValidTrigger() const noexcept {
    switch (triggerType_) {
        case kTriggerAtOnce:
            return true;
        case kTriggerAfterDelay:
        case kTriggerRepeating:
            return triggerDelay_ != kNoDelay;
        default:
            return false;
    }
}

bool CWCrossSelling2Action::isEqual(const CWCrossSelling2Action& other) const {
    // Title, delays and count play no part, so a message sent again with a new title still equals
    // the earlier one. Two messages without an "id" match when the rest does.
    return typeid(*this) == typeid(other) && type() == other.type() && identifier_ == other.identifier_ &&
           triggerType_ == other.triggerType_;
}

void CWCrossSelling2Action::execute() {
    cancelSchedule();
    // Set before show(), so that a kind reporting its end from within show() leaves the flag
    // false.
    executing_ = true;
    show();
}

void CWCrossSelling2Action::executeAfterDelay(long seconds, std::function<void()> due) {
    cancelSchedule();
    schedule_ = platform::Cancelable();
    scheduled_ = true;
    auto step = schedule_.wrap([weak = weak_from_this(), due = std::move(due)] {
        auto self = weak.lock();
        if (!self) return;
        // Cleared before `due` runs, so that `due` may schedule the message again without losing
        // the new mark.
        self->scheduled_ = false;
        if (!self->valid_) return;
        due();
    });
    // The timer runs on the main run loop; the message's state is the library queue's.
    platform::Queue::main().after(std::chrono::seconds(seconds),
                                  [queue = CWCrossSelling2QueueManager::sharedInstance(), step] {
                                      // The wrapped step is checked on the library's queue, so a
                                      // cancel made there after the timer fired still stops it.
                                      queue->executeBlockInCWCSQueue(step);
                                  });
}

void CWCrossSelling2Action::cancelSchedule() {
    schedule_.cancel();
    scheduled_ = false;
}

void CWCrossSelling2Action::finishedExecuting() {
    executing_ = false;
    ++timesExecuted_;
}

void CWCrossSelling2Action::finishedExecutingByDelaying() {
    executing_ = false;
}

void CWCrossSelling2Action::invalidate() {
    valid_ = false;
    cancelSchedule();
}

platform::KeyedArchive::Object CWCrossSelling2Action::archived() const {
    // The flags are not kept: a message read back is valid, neither executing nor scheduled.
    json values = {{"settings", settings_}, {"timesExecuted", timesExecuted_}};
    addArchivedValues(values);
    return {archiveClassName(), std::move(values)};
}

void CWCrossSelling2Action::restoreArchivedValues(const json& values) {
    auto count = values.find("timesExecuted");
    if (count != values.end()) {
        const auto times = platform::integerValue(*count).value_or(0);
        // A count out of range starts again at 0; cast unchecked, -1 would turn into 4294967295
        // showings.
        timesExecuted_ = times > 0 && times <= UINT_MAX ? static_cast<unsigned>(times) : 0;
    }
    restoreKindValues(values);
}

void CWCrossSelling2Action::reportFinished(const std::optional<std::string>& button) {
    // The manager may let go of the message while it hears of it.
    auto keep = shared_from_this();
    finishedExecuting();
    delegate_.call(&CWCrossSelling2ActionDelegate::actionFinishedWithButtonIdentifier, *this, button);
}

void CWCrossSelling2Action::reportFinishedByDelaying(const std::optional<std::string>& button) {
    auto keep = shared_from_this();
    finishedExecutingByDelaying();
    delegate_.call(&CWCrossSelling2ActionDelegate::actionFinishedAndDelayedWithButtonIdentifier, *this,
                   button);
}

void CWCrossSelling2Action::reportEndedWithoutReport() {
    auto keep = shared_from_this();
    // Set directly and not through the virtual finishedExecutingByDelaying(), so a kind's override
    // of that does not run here.
    executing_ = false;
    delegate_.call(&CWCrossSelling2ActionDelegate::actionEndedWithoutReport, *this);
}
