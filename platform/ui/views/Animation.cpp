/*
 * Runs a caller's changes with an animation group on top of a stack, where currentAnimation()
 * finds it, then posts the group's completion on the main queue for the moment its transition
 * ends. A second stack holds open transactions, which gather the end times and views of the
 * animations scheduled meanwhile and post one completion of their own on commit. Both stacks are
 * shared state of the main thread, and begin() must be paired with commit().
 */
#include "platform/ui/views/Animation.h"

#include <algorithm>
#include <stdexcept>

#include "platform/runloop/Clock.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/views/AnimationGroup.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/View.h"

namespace ui {

namespace {

using platform::Clock;

// The groups whose changes are being made, innermost last; a null entry stands for a view
// transition's changes, which are not animated one by one.
std::vector<std::shared_ptr<detail::AnimationGroup>>& openGroups() {
    static std::vector<std::shared_ptr<detail::AnimationGroup>> groups;
    return groups;
}

struct OpenTransaction {
    std::function<void()> completion;
    // The latest end counted so far. It starts at the time of begin(), so a transaction without
    // animations is already due when it commits.
    Clock::TimePoint end;
    std::vector<std::weak_ptr<View>> views;
};

std::vector<OpenTransaction>& openTransactions() {
    static std::vector<OpenTransaction> transactions;
    return transactions;
}

std::uint64_t nextSequence = 0;

// Calls the completion unless every view the group changed is gone.
void complete(const std::shared_ptr<detail::AnimationGroup>& group, bool finished) {
    // Taken out and cleared before the call, so a group that gets here twice calls back once.
    auto completion = std::move(group->completion);
    group->completion = nullptr;
    if (!completion) return;
    // A group that changed no view still completes; only one whose views have all gone is dropped.
    const bool changedViews = !group->views.empty();
    const bool anyAlive = std::any_of(group->views.begin(), group->views.end(),
                                      [](const auto& view) { return !view.expired(); });
    if (changedViews && !anyAlive) return;
    completion(finished);
}

// What the group recorded is no longer running: the next snapshot draws its views without it.
void markEnded(detail::AnimationGroup& group) {
    group.ended = true;
    for (const auto& weak : group.views) {
        if (auto view = weak.lock()) view->setNeedsRedraw();
    }
}

void completeAt(const std::shared_ptr<detail::AnimationGroup>& group, Clock::TimePoint end) {
    group->pending = platform::Queue::main().after(end - Clock::current()->now(), [group] {
        markEnded(*group);
        complete(group, true);
    });
}

// Posts the group's completion for `end` and counts it in the open transactions.
void schedule(const std::shared_ptr<detail::AnimationGroup>& group, Clock::TimePoint end) {
    // Every open transaction is updated, not just the innermost. The views are held weakly, so a
    // transaction keeps none of them alive.
    for (auto& transaction : openTransactions()) {
        transaction.end = std::max(transaction.end, end);
        transaction.views.insert(transaction.views.end(), group->views.begin(), group->views.end());
    }
    completeAt(group, end);
}

// Runs `changes` with `group` (or, when null, no animation) as the innermost open group.
void runChanges(std::shared_ptr<detail::AnimationGroup> group, const std::function<void()>& changes) {
    auto& groups = openGroups();
    groups.push_back(std::move(group));
    // Pops even when the changes throw, so the stack is as it was before. The exception then
    // leaves run() before schedule(), which is why the completion is dropped.
    struct Pop {
        ~Pop() { openGroups().pop_back(); }
    } pop;
    if (changes) changes();
}

void run(Transition transition, const std::function<void()>& changes, AnimationCompletion completion) {
    assertMainThread();
    auto group = std::make_shared<detail::AnimationGroup>();
    // Numbered before the changes run, so an animation nested in them gets a higher number: outer
    // 1, inner 2.
    group->sequence = ++nextSequence;
    group->transition = transition;
    group->completion = std::move(completion);
    runChanges(group, changes);
    // The clock is read after the changes have run: at 2.0 s, a delay of 0.1 and a duration of 0.3
    // complete at 2.4 s.
    schedule(group, Clock::current()->now() + Clock::fromSeconds(transition.delay) +
                        Clock::fromSeconds(transition.duration));
}

}  // namespace

namespace detail {

void AnimationGroup::addView(View& view) {
    auto weak = view.weak_from_this();
    if (weak.expired()) return;  // still being made: not owned yet
    for (const auto& known : views) {
        // Neither orders before the other when both share one owner, so a view changed several
        // times is listed once. This also works for entries that have expired.
        if (!known.owner_before(weak) && !weak.owner_before(known)) return;
    }
    views.push_back(std::move(weak));
}

std::shared_ptr<AnimationGroup> currentAnimation() {
    const auto& groups = openGroups();
    // Null both outside any animation and inside a view transition's changes.
    return groups.empty() ? nullptr : groups.back();
}

void interrupt(const std::shared_ptr<AnimationGroup>& group) {
    if (group->ended) return;
    markEnded(*group);
    // Cancelled so that the timed completion does not also report finished = true. The one below
    // is queued rather than called, so the completion does not run in the middle of the change
    // that interrupted the group.
    group->pending.cancel();
    platform::Queue::main().async([group] { complete(group, false); });
}

}  // namespace detail

namespace {

Transition timed(const AnimationOptions& options) {
    Transition transition;
    transition.duration = options.duration;
    transition.delay = options.delay;
    transition.curve = options.curve;
    return transition;
}

}  // namespace

void animate(const AnimationOptions& options, const std::function<void()>& changes,
             AnimationCompletion completion) {
    run(timed(options), changes, std::move(completion));
}

void animate(double duration, const std::function<void()>& changes, AnimationCompletion completion) {
    AnimationOptions options;
    options.duration = duration;
    animate(options, changes, std::move(completion));
}

void animateSpring(const AnimationOptions& options, Spring spring, const std::function<void()>& changes,
                   AnimationCompletion completion) {
    Transition transition = timed(options);
    transition.spring = spring;
    run(transition, changes, std::move(completion));
}

void transition(View& container, double duration, ViewTransition kind, const std::function<void()>& changes,
                AnimationCompletion completion) {
    auto contained = [&] {
        // Must come before runChanges() pushes its null entry: here the innermost group is still
        // the one run() opened, which carries the view transition.
        container.noteAnimatedChange(AnimatedProperty::ViewTransition);
        runChanges(nullptr, changes);
    };
    Transition recorded;
    recorded.duration = duration;
    recorded.viewTransition = kind;
    run(recorded, contained, std::move(completion));
}

void Transaction::begin() {
    assertMainThread();
    openTransactions().push_back({nullptr, Clock::current()->now(), {}});
}

void Transaction::setCompletion(std::function<void()> completion) {
    assertMainThread();
    if (openTransactions().empty()) throw std::logic_error("Transaction::setCompletion without begin");
    // Applies to the innermost transaction; a later call replaces the earlier completion.
    openTransactions().back().completion = std::move(completion);
}

void Transaction::addAnimation(double seconds) {
    assertMainThread();
    const auto end = Clock::current()->now() + Clock::fromSeconds(seconds);
    // Only end times move, no views are added: at 5 s, 0.25 raises an end of 5.1 to 5.25 and
    // leaves 5.4 alone.
    for (auto& transaction : openTransactions()) transaction.end = std::max(transaction.end, end);
}

void Transaction::commit() {
    assertMainThread();
    auto& transactions = openTransactions();
    if (transactions.empty()) throw std::logic_error("Transaction::commit without begin");
    OpenTransaction transaction = std::move(transactions.back());
    // Popped first, so that the loop below reaches only the enclosing transactions. They are
    // updated before the early return, since they need the end and views even when this one has no
    // completion.
    transactions.pop_back();
    for (auto& outer : transactions) {
        outer.end = std::max(outer.end, transaction.end);
        outer.views.insert(outer.views.end(), transaction.views.begin(), transaction.views.end());
    }
    if (!transaction.completion) return;
    // This group is never opened, so no change is recorded in it; it only carries the completion
    // and the views that complete() checks.
    auto group = std::make_shared<detail::AnimationGroup>();
    group->views = std::move(transaction.views);
    group->completion = [completion = std::move(transaction.completion)](bool) { completion(); };
    completeAt(group, transaction.end);
}

}  // namespace ui
