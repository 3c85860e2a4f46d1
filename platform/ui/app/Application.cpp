/*
 * Takes one shared application object through launch, activity, background and termination, and
 * hands outside events to its delegate. The launched and terminated flags and the state decide
 * whether an entry point acts or returns at once; optional deliveries also need a delegate that
 * names the selector. State changes come before the delegate call they belong to, so the delegate
 * sees the new state. Methods that run delegate code from these entry points first take a shared
 * pointer to the application, because that code may drop the shared slot.
 */
#include "platform/ui/app/Application.h"

#include "platform/Log.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controllers/Storyboard.h"
#include "platform/ui/views/MainThread.h"
#include "platform/ui/views/Window.h"

namespace ui {

namespace {

std::shared_ptr<Application>& sharedSlot() {
    // Allocated and not deleted, so static destruction at exit does not destroy the application;
    // release() empties the slot.
    static auto* application = new std::shared_ptr<Application>;
    return *application;
}

void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(name);
}

}  // namespace

Application::~Application() = default;

std::shared_ptr<Application> Application::shared() {
    assertMainThread();
    return sharedSlot();
}

void Application::start(std::shared_ptr<Application> application, std::shared_ptr<AppDelegate> delegate,
                        const LaunchSettings& settings) {
    assertMainThread();
    application->delegate_ = std::move(delegate);
    // The delegate and the slot are set before the launch, so code that runs during it can already
    // use shared().
    sharedSlot() = application;
    application->launch(settings);
}

void Application::release() {
    // Drops the slot's reference only; the application lives on while another holder, such as a
    // running method's `self`, keeps it.
    sharedSlot().reset();
}

std::shared_ptr<Window> Application::keyWindow() {
    return Window::keyWindow();
}

void Application::setStatusBarHidden(bool hidden) {
    assertMainThread();
    // An unchanged value returns early and spares every window a layout pass.
    if (hidden == statusBarHidden_) return;
    statusBarHidden_ = hidden;
    // The root screens move to the new application frame.
    for (const auto& window : Window::allWindows()) window->setNeedsLayout();
}

void Application::setStatusBarStyle(StatusBarStyle style) {
    assertMainThread();
    statusBarStyle_ = style;
}

bool Application::delegateResponds(std::string_view selector) const {
    return delegate_ && delegate_->respondsToSelector(selector);
}

void Application::launch(const LaunchSettings& settings) {
    auto self = shared_from_this();
    state_ = ApplicationState::Inactive;
    const LaunchOptions& options = settings.options;
    // Done before the first delegate call, so the delegate finds its window in place. A window it
    // already has is kept and the storyboard is not loaded.
    if (delegate_ && !settings.mainStoryboard.empty() && !delegate_->window()) {
        auto window = std::make_shared<Window>();
        window->setRootViewController(Storyboard::named(settings.mainStoryboard)->instantiateInitial());
        delegate_->setWindow(std::move(window));
    }
    bool proceed = true;
    if (delegate_) proceed = delegate_->applicationWillFinishLaunching(*this, options);
    // The call stands left of &&, so didFinishLaunching runs even when the first operation
    // answered false.
    if (delegate_) proceed = delegate_->applicationDidFinishLaunching(*this, options) && proceed;
    post(platform::kApplicationDidFinishLaunchingNotification);
    // Until this is set, deliveries and lifecycle moves return at once, including those tried from
    // the two launch operations or from observers of the notification above.
    launched_ = true;
    // The window is read again because the delegate may have set one during the launch; one it has
    // already shown is left as it is.
    if (delegate_ && delegate_->window() && delegate_->window()->isHidden())
        delegate_->window()->makeKeyAndVisible();
    becomeActive();

    // A false answer holds back only the deliveries below; the application is active by now all
    // the same.
    if (!proceed) return;
    if (options.url) {
        OpenURLOptions openOptions;
        openOptions.sourceApplication = options.sourceApplication;
        deliverOpenURL(*options.url, openOptions);
    }
    if (options.userActivity) deliverUserActivity(*options.userActivity);
    if (options.shortcutItem) deliverShortcut(*options.shortcutItem);
}

void Application::becomeActive() {
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(platform::kApplicationDidBecomeActiveNotification);
}

void Application::enterBackground() {
    assertMainThread();
    // The state is Inactive while willResignActive runs, so a nested call from there returns here
    // instead of repeating the step.
    if (!launched_ || terminated_ || state_ != ApplicationState::Active) return;
    auto self = shared_from_this();
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(platform::kApplicationWillResignActiveNotification);
    // Changed between the two steps: the delegate sees Inactive in willResignActive and Background
    // in didEnterBackground.
    state_ = ApplicationState::Background;
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(platform::kApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground() {
    assertMainThread();
    if (!launched_ || terminated_ || state_ != ApplicationState::Background) return;
    auto self = shared_from_this();
    // Inactive during willEnterForeground; becomeActive() then makes it Active before the second
    // delegate call.
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(platform::kApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate() {
    assertMainThread();
    if (!launched_ || terminated_) return;
    auto self = shared_from_this();
    // Set before the delegate call, so a nested terminate() returns at once and deliveries are
    // already refused.
    terminated_ = true;
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(platform::kApplicationWillTerminateNotification);
    // Comes last, after the delegate and the observers have had their turn.
    if (runningMain_) platform::RunLoop::stop();
}

// Deliveries.

bool Application::deliverOpenURL(const std::string& url, const OpenURLOptions& options) {
    assertMainThread();
    if (!delivering()) return false;
    auto self = shared_from_this();
    // At most one of the two operations gets a link, even when the delegate names both. The legacy
    // one takes the source application and annotation as separate arguments.
    if (Device::systemVersionAtLeast(9) && delegateResponds("application:openURL:options:")) {
        return delegate_->applicationOpenURL(*this, url, options);
    }
    if (delegateResponds("application:openURL:sourceApplication:annotation:")) {
        return delegate_->applicationOpenURLFromSourceApplication(*this, url, options.sourceApplication,
                                                                  options.annotation);
    }
    return false;
}

bool Application::deliverUserActivity(const UserActivity& activity) {
    assertMainThread();
    if (!delivering() || !delegateResponds("application:continueUserActivity:restorationHandler:"))
        return false;
    auto self = shared_from_this();
    return delegate_->applicationContinueUserActivity(*this, activity);
}

std::optional<ShortcutItem> Application::shortcutItem(std::string_view type) const {
    // With several items of the same type, the first one wins.
    for (const auto& item : shortcutItems_)
        if (item.type == type) return item;
    return std::nullopt;
}

void Application::deliverShortcut(const ShortcutItem& item, std::function<void(bool)> completion) {
    assertMainThread();
    // Calling an empty std::function throws, so a function that does nothing takes its place, both
    // for the refusal below and for the delegate.
    if (!completion) completion = [](bool) {};
    if (!delivering() || !delegateResponds("application:performActionForShortcutItem:completionHandler:")) {
        return completion(false);
    }
    auto self = shared_from_this();
    // From here on the delegate is the one to call the completion; the default implementation
    // answers false.
    delegate_->applicationPerformActionForShortcutItem(*this, item, std::move(completion));
}

void Application::deliverLocalNotification(const LocalNotification& notification) {
    assertMainThread();
    if (!delivering() || !delegateResponds("application:didReceiveLocalNotification:")) return;
    auto self = shared_from_this();
    delegate_->applicationDidReceiveLocalNotification(*this, notification);
}

void Application::deliverDeviceToken(const std::vector<std::uint8_t>& token) {
    assertMainThread();
    if (!delivering() || !delegateResponds("application:didRegisterForRemoteNotificationsWithDeviceToken:"))
        return;
    auto self = shared_from_this();
    delegate_->applicationDidRegisterForRemoteNotifications(*this, token);
}

void Application::deliverRegistrationError(const platform::Error& error) {
    assertMainThread();
    if (!delivering() || !delegateResponds("application:didFailToRegisterForRemoteNotificationsWithError:"))
        return;
    auto self = shared_from_this();
    delegate_->applicationDidFailToRegisterForRemoteNotifications(*this, error);
}

void Application::deliverBackgroundFetch(std::function<void(BackgroundFetchResult)> completion) {
    assertMainThread();
    if (!completion) completion = [](BackgroundFetchResult) {};
    if (!delivering() || !delegateResponds("application:performFetchWithCompletionHandler:")) {
        // An undelivered fetch still completes, before this method returns.
        return completion(BackgroundFetchResult::NoData);
    }
    auto self = shared_from_this();
    delegate_->applicationPerformFetch(*this, std::move(completion));
}

void Application::deliverRemoteControl(const RemoteControlEvent& event) {
    assertMainThread();
    // Does not use delivering(): the event goes to the application's own virtual method, so no
    // delegate is needed.
    if (!launched_ || terminated_ || !receivingRemoteControl_) return;
    auto self = shared_from_this();
    remoteControlReceived(event);
}

// Services.

Application::BackgroundTaskId Application::beginBackgroundTask(std::function<void()>) {
    assertMainThread();
    // Ids count up from 1, which keeps 0 free for kInvalidBackgroundTask.
    const BackgroundTaskId task = nextTask_++;
    backgroundTasks_.insert(task);
    return task;
}

void Application::endBackgroundTask(BackgroundTaskId task) {
    assertMainThread();
    // Ending a task twice, or ending the invalid id, erases nothing and is only logged.
    if (backgroundTasks_.erase(task) == 0) {
        platform::log("ui: background task %llu was not running", static_cast<unsigned long long>(task));
    }
}

bool Application::isInBackground() {
    const auto application = shared();
    // The pointer is null before start() and after release(), and the answer is then false.
    return application && application->state() == ApplicationState::Background;
}

bool Application::openURL(const std::string& url) {
    assertMainThread();
    // Without an opener the caller gets false, and the log line leaves the address out.
    if (!urlOpener_) {
        platform::log("ui: nothing opens addresses in this run; the address stays closed");
        return false;
    }
    return urlOpener_(url);
}

}  // namespace ui
