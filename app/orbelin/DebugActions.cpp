/*
 * Gives test scripts named actions and values that drive the running app and read its state.
 * registerDebugActions ties each name to a small closure; the closures reach the app through its
 * shared managers or by walking down from the key window's root screen, and look the state up anew
 * at each call. Arguments and results travel as strings, and a request that cannot be met raises
 * ui::ScriptError. The three functions outside the anonymous namespace report with a bool instead,
 * which the rating actions turn into such an error.
 */
#include "app/orbelin/DebugActions.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"
#include "app/launch/ZKIAppDelegate.h"
#include "app/navigation/ZKIUniversalMainViewController.h"
#include "app/navigation/phone/ZKIViewController.h"
#include "app/orbelin/InterstitialTrial.h"
#include "app/tips/ZKITutorialManager.h"
#include "kit/OrbelinColors.h"
#include "kit/ZKIAlarmManager.h"
#include "kit/ZKITasksManager.h"
#include "platform/notifications/UserNotificationCenter.h"
#include "platform/runloop/Clock.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "playback/ZKUSoundManager.h"
#include "screens/account/ZKILoginOrRegisterViewController.h"
#include "screens/account/ZKIRegisterViewController.h"
#include "screens/home/ZKIGridViewController.h"
#include "screens/menu/ZKILeftMenu.h"
#include "services/ZKUDefaults.h"

namespace orbelin {

namespace {

// Every bad input ends as a value the range check refuses: a wrong number of arguments leaves -1,
// and text that is no number, overflows or has a tail is reset to -1. For "3x" the parse yields 3
// but stops before the x, so it is refused as well.
int taskType(const std::vector<std::string>& arguments) {
    int type = -1;
    if (arguments.size() == 1) {
        const auto& text = arguments[0];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
        if (error != std::errc() || end != text.data() + text.size()) type = -1;
    }
    if (type < 0 || type >= ZKITasksManager::kTaskCount) {
        throw ui::ScriptError("tasks.complete takes one task type, 0 to " +
                              std::to_string(ZKITasksManager::kTaskCount - 1));
    }
    return type;
}

// Works as taskType does, with 0 as the refused value. The upper limit of 1440 minutes is one day:
// the alarm stores just an hour and a minute, so a larger count would only name the same clock
// times again.
int minutesAhead(const std::vector<std::string>& arguments) {
    int minutes = 0;
    if (arguments.size() == 1) {
        const auto& text = arguments[0];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), minutes);
        if (error != std::errc() || end != text.data() + text.size()) minutes = 0;
    }
    if (minutes < 1 || minutes > 1440) throw ui::ScriptError("alarm.setInMinutes takes minutes, 1 to 1440");
    return minutes;
}

// The one-shot alarm at the minute `minutes` from now, keeping the alarm's radio.
void setAlarmInMinutes(int minutes) {
    auto alarm = ZKIAlarmManager::currentAlarm();
    if (!alarm) alarm = std::make_shared<ENTAlarm>();
    const auto at = platform::Clock::current()->wallNow() + std::chrono::minutes(minutes);
    // The hour and minute are taken in local time and the seconds are dropped, so the alarm can be
    // due sooner than asked: at 10:00:40 one minute ahead is 10:01:40, stored as 10:01, 20 seconds
    // away. Past midnight the hour wraps: 23:50 plus 20 minutes gives 0:10.
    const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
    std::tm local{};
    localtime_r(&seconds, &local);
    alarm->hour = local.tm_hour;
    alarm->minute = local.tm_min;
    alarm->repeatDays = "0000000";
    alarm->active = true;
    ZKIAlarmManager::registerAlarm(alarm);
    // An empty result means the alarm was saved; otherwise it holds the error's text. The alarm
    // has been registered by then, so this error does not mean that nothing changed.
    if (const auto error = ZKIAlarmManager::saveAlarm(alarm))
        throw ui::ScriptError("the alarm could not be saved: " + *error);
}

std::string pendingNotifications() {
    auto requests = platform::UserNotificationCenter::current()->pendingNotificationRequests();
    // Soonest first. The sort is stable, so requests with the same fire date stay in the order the
    // notification center gave them, and a script can compare the text.
    std::stable_sort(requests.begin(), requests.end(),
                     [](const auto& a, const auto& b) { return a.fireDate < b.fireDate; });
    const auto now = platform::Clock::current()->wallNow();
    std::string lines;
    for (const auto& request : requests) {
        if (!lines.empty()) lines += '\n';
        lines += request.identifier + " in " +
                 ui::Script::formatNumber(std::chrono::duration<double>(request.fireDate - now).count()) +
                 " s";
    }
    return lines;
}

// The player's status as a word: loading, buffering, playing, stopped, finished or error.
std::string playerStateName() {
    switch (ZKUSoundManager::sharedInstance()->currentPlayerStatus()) {
        case ZKXStreamManager::kStatusLoading:
            return "loading";
        case ZKXStreamManager::kStatusBuffering:
            return "buffering";
        case ZKXStreamManager::kStatusPlaying:
            return "playing";
        case ZKXStreamManager::kStatusStreamFinished:
            return "finished";
        case ZKXStreamManager::kStatusError:
            return "error";
        default:
            return "stopped";
    }
}

// The phone's slide-out container, when it is the root screen.
std::shared_ptr<ZKIViewController> phoneRoot() {
    // A missing window, a missing root and a root of another type all come out as null and end in
    // the same script error. Callers can therefore use the result without a check.
    const auto window = ui::Application::keyWindow();
    const auto root =
        window ? std::dynamic_pointer_cast<ZKIViewController>(window->rootViewController()) : nullptr;
    if (!root) throw ui::ScriptError("the phone's menu is not on screen");
    return root;
}

// The first home screen among `controller` and the screens it holds.
std::shared_ptr<ZKIGridViewController> findHome(const std::shared_ptr<ui::ViewController>& controller) {
    if (!controller) return nullptr;
    if (auto home = std::dynamic_pointer_cast<ZKIGridViewController>(controller)) return home;
    // Depth first, so a home screen nested in the first child is found before one that is the
    // second child itself. Only contained children are followed, not screens presented over them.
    for (const auto& child : controller->children())
        if (auto home = findHome(child)) return home;
    return nullptr;
}

std::shared_ptr<ZKIGridViewController> homeScreen() {
    const auto window = ui::Application::keyWindow();
    auto home = findHome(window ? window->rootViewController() : nullptr);
    if (!home) throw ui::ScriptError("the home screen is not on screen");
    return home;
}

// The children of `item` as it loads them, sections flattened; waits for children that come later,
// at most 10 s on the run's clock.
std::vector<std::shared_ptr<ZKIMenuItem>> childrenOf(ui::Runtime& runtime, ZKIMenuItem& item) {
    // Two optionals tell three states apart: no answer yet, an answer and a failure. An item
    // without rows answers with an empty list, which still ends the wait.
    std::optional<std::vector<std::shared_ptr<ZKIMenuItem>>> children;
    std::optional<std::string> failure;
    item.subMenusWithCompletionBlock(
        [&children](const ZKIMenuItem::SubMenus& subMenus) {
            children.emplace();
            for (const auto& subMenu : subMenus) {
                if (const auto* one = std::get_if<std::shared_ptr<ZKIMenuItem>>(&subMenu)) {
                    children->push_back(*one);
                } else {
                    const auto& section = std::get<ZKIMenuItem::Section>(subMenu);
                    children->insert(children->end(), section.begin(), section.end());
                }
            }
        },
        [&failure](const platform::Error& error) { failure = error.localizedDescription(); });
    const auto answered = [&] { return children || failure; };
    if (!runtime.waitUntil(answered, 10))
        throw ui::ScriptError("'" + item.menuItemName() + "' did not load its rows");
    // Checked after the wait, as a failure ends it too. A failure wins even if rows came as well,
    // and past this line the children are known to be set.
    if (failure) throw ui::ScriptError("'" + item.menuItemName() + "' failed: " + *failure);
    return *children;
}

// The rows of the item at the path of names (from the root menu's, separated by " > "), one name a
// line.
std::string menuChildren(ui::Runtime& runtime, const std::vector<std::string>& arguments) {
    std::string path;
    // A name with spaces may arrive as several arguments, so the words are joined again with
    // single spaces: Top, Hits, > and Rock become "Top Hits > Rock".
    for (const auto& word : arguments) path += (path.empty() ? "" : " ") + word;
    std::shared_ptr<ZKIMenuItem> item = std::make_shared<ZKILeftMenu>();
    std::size_t start = 0;
    // Walks down one name per round. For "A > BC" the first separator is at 1, which gives "A" and
    // a start of 4; no other follows, so the end is the length, 6, which gives "BC", and the start
    // of 9 ends the loop. An empty path skips the loop and lists the root's rows.
    while (start < path.size()) {
        const auto end = std::min(path.find(" > ", start), path.size());
        const auto name = path.substr(start, end - start);
        const auto rows = childrenOf(runtime, *item);
        // Names must match exactly, including case; among rows of the same name the first is
        // taken.
        const auto found = std::find_if(rows.begin(), rows.end(),
                                        [&name](const auto& row) { return row->menuItemName() == name; });
        if (found == rows.end())
            throw ui::ScriptError("'" + item->menuItemName() + "' has no row named '" + name + "'");
        // Copying the pointer keeps the chosen row alive after this round's list of rows is gone.
        item = *found;
        start = end + 3;
    }
    std::string lines;
    // The last item is loaded here, outside the loop, so a path of two names takes three loads,
    // each with its own time limit.
    for (const auto& row : childrenOf(runtime, *item))
        lines += (lines.empty() ? "" : "\n") + row->menuItemName();
    return lines;
}

}  // namespace

// The name is checked before anything is dismissed, so an unknown one returns false and leaves the
// screen as it was. The host need not be a view controller: the cast then gives null and the
// dismissal is skipped.
bool showRatingPopup(std::string_view name) {
    const auto host = AppRaterManager::sharedInstance()->delegate();
    if (!host || (name != "enjoy" && name != "rate")) return false;
    // At the prompt's moment the user is on the main screen: what is presented over it goes first.
    if (const auto main = std::dynamic_pointer_cast<ui::ViewController>(host);
        main && main->presentedViewController())
        main->dismiss(false);
    if (name == "enjoy") {
        host->showEnjoyView();
    } else {
        host->showAppRaterView();
    }
    return true;
}

// Stricter than showRatingPopup: the rater's delegate must be the universal main screen itself,
// because the login panel is presented over it and the invitation is one of its segues. Any other
// host, or an unknown name, returns false with nothing dismissed.
bool showSignInScreen(std::string_view name) {
    const auto main = std::dynamic_pointer_cast<ZKIUniversalMainViewController>(
        AppRaterManager::sharedInstance()->delegate());
    if (!main || (name != "login" && name != "register" && name != "invitation")) return false;
    if (main->presentedViewController()) main->dismiss(false);
    if (name == "login") {
        ZKILoginOrRegisterViewController::presentLoginPanel(main);
    } else if (name == "register") {
        ZKIRegisterViewController::presentRegisterPanel();
    } else {
        main->performSegue(ZKIUniversalMainViewController::kLoginAlertSegue);
    }
    return true;
}

bool ringAlarm() {
    const auto application = ui::Application::shared();
    const auto delegate =
        application ? std::dynamic_pointer_cast<ZKIAppDelegate>(application->delegate()) : nullptr;
    // A delegate implies an application, so the second test can use the pointer. The radio is set
    // up before the alert is shown, and the alert gets the notification text for the current time.
    if (!delegate || application->isTerminated()) return false;
    delegate->initApplicationWithRadio();
    delegate->alarmAlertView(ZKIAlarmManager::notificationBody(platform::Clock::current()->wallNow()));
    return true;
}

// The names given here are what scripts call, so renaming one breaks the scripts that use it.
// Actions with nothing to report answer an empty string.
void registerDebugActions(ui::Script& script) {
    script.registerAction("tasks.complete", [](const std::vector<std::string>& arguments) {
        ZKITasksManager::sharedManager()->completeTask(taskType(arguments));
        return std::string();
    });
    script.registerValue("tasks.completed", [] {
        std::string types;
        for (const int type : ZKITasksManager::sharedManager()->completedTasks())
            types += (types.empty() ? "" : ",") + std::to_string(type);
        return types;
    });
    // Each closure copies a pointer to a string literal, which outlives the loop and its temporary
    // list. Both pop-up names are ones showRatingPopup knows, so a false can only mean that there
    // is no host, as the error says.
    for (const auto& [action, popup] :
         {std::pair{"rater.showEnjoy", "enjoy"}, std::pair{"rater.showRate", "rate"}}) {
        script.registerAction(action, [popup](const std::vector<std::string>&) {
            if (!showRatingPopup(popup))
                throw ui::ScriptError("there is no main screen to show the pop-up over");
            return std::string();
        });
    }
    script.registerValue(std::string("settings.") + AppRater::kAppRaterStateKey,
                         [] { return std::to_string(AppRater::appRaterState()); });
    script.registerValue(std::string("settings.") + AppRater::kLastAppRaterSessionKey,
                         [] { return std::to_string(AppRater::lastAppRaterSession()); });
    script.registerValue(std::string("settings.") + ZKUDefaults::kSessionNumberKey,
                         [] { return std::to_string(ZKUDefaults::getSessionsNumber()); });
    script.registerValue(std::string("settings.") + ZKUDefaults::kSleepTimeKey,
                         [] { return std::to_string(ZKUDefaults::sleepTime()); });
    // Sets both the sound manager's playing flag and the stream manager's status, as they are
    // separate calls on separate objects. Nothing here opens a stream.
    script.registerAction("player.reportPlaying", [](const std::vector<std::string>&) {
        ZKUSoundManager::sharedInstance()->setPlaying(true);
        ZKXStreamManager::sharedInstance()->setCurrentPlayerStatus(ZKXStreamManager::kStatusPlaying);
        return std::string();
    });
    script.registerValue("player.status", [] {
        return std::to_string(ZKUSoundManager::sharedInstance()->currentPlayerStatus());
    });
    script.registerValue("player.state", [] { return playerStateName(); });
    script.registerValue("player.song", [] {
        return ZKXStreamManager::sharedInstance()->lastMetaInfo().value_or(std::string());
    });
    script.registerValue("leftMenu.rowHeight",
                         [] { return ui::Script::formatNumber(phoneRoot()->leftVC()->heightCell()); });
    script.registerValue("leftMenu.isShowing",
                         [] { return phoneRoot()->leftIsShowing() ? "true" : "false"; });
    script.registerValue("leftMenu.items", [] {
        std::string titles;
        for (const auto& item : phoneRoot()->leftVC()->menuItems())
            titles += (titles.empty() ? "" : ", ") + item->menuItemName();
        return titles;
    });
    script.registerValue("container.current", [] {
        const auto container = phoneRoot()->rightVC()->containerViewController();
        return container ? container->currentSegueIdentifier() : std::string();
    });
    script.registerValue("tips.anchor", [] {
        // The anchor is the one the screen of the last page view answers for the tip shown.
        const auto tips = ZKITutorialManager::sharedInstance();
        const auto screen = tips->delegate();
        // The condition covers the whole "showing and has a screen" test, so the screen is asked
        // only when both hold. No tip, no screen or no anchor each read as an empty string.
        const auto anchor = tips->isShowing() && screen ? screen->viewForAnchor(tips->actionType()) : nullptr;
        return anchor ? anchor->testId() : std::string();
    });
    script.registerValue("home.tabBar.titles", [] {
        std::string titles;
        for (const auto& title : homeScreen()->tabTitles()) titles += (titles.empty() ? "" : ", ") + title;
        return titles;
    });
    script.registerValue("home.tabBar.selected", [] {
        const auto home = homeScreen();
        const auto& titles = home->tabTitles();
        // The cast turns a negative index into a very large number, so the single comparison below
        // catches both ends: -1 or an index past the last title reads as an empty string.
        const auto selected = static_cast<std::size_t>(home->selectedIndex());
        return selected < titles.size() ? titles[selected] : std::string();
    });
    script.registerAction("alarm.setInMinutes", [](const std::vector<std::string>& arguments) {
        // The arguments are checked first, so a bad count throws before the alarm is touched.
        setAlarmInMinutes(minutesAhead(arguments));
        return std::string();
    });
    script.registerValue("notifications.pending", pendingNotifications);
    // A slot shared by the two closures below: the action fills it and the value reads it. It
    // lives as long as either closure does, well past this function's return, and is empty until a
    // first trial starts.
    auto trial = std::make_shared<std::shared_ptr<InterstitialTrial>>();
    script.registerAction("ads.interstitial", [trial](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1) throw ui::ScriptError("ads.interstitial takes one network name");
        // The result goes into a local first, so a trial that cannot start throws and leaves the
        // earlier one in the slot.
        auto started = InterstitialTrial::start(arguments[0]);
        if (!started) {
            throw ui::ScriptError("no interstitial for '" + arguments[0] +
                                  "': no adapter serves that name, or the ads have not started");
        }
        // The one before is done with: its ad goes away.
        *trial = std::move(started);
        return std::string();
    });
    script.registerValue("ads.interstitialStates", [trial] { return *trial ? (*trial)->states() : ""; });
    script.registerAction("menu.children",
                          [&runtime = script.runtime()](const std::vector<std::string>& arguments) {
                              return menuChildren(runtime, arguments);
                          });
    script.registerAction("viewkit.palette",
                          [](const std::vector<std::string>&) { return OrbelinColors::describePalette(); });
}

}  // namespace orbelin
