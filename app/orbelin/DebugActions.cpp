#include "app/orbelin/DebugActions.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/AppRater.h"
#include "ads/AppRaterManager.h"
#include "app/ZKIViewController.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKITasksManager.h"
#include "app/orbelin/InterstitialTrial.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Window.h"
#include "services/ZKUDefaults.h"

namespace orbelin {

namespace {

int taskType(const std::vector<std::string>& arguments) {
    int type = -1;
    if (arguments.size() == 1) {
        const auto& text = arguments[0];
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), type);
        if (error != std::errc() || end != text.data() + text.size()) type = -1;
    }
    if (type < 0 || type >= ZKITasksManager::kTaskCount) {
        throw ui::test::ScriptError("tasks.complete takes one task type, 0 to " +
                                    std::to_string(ZKITasksManager::kTaskCount - 1));
    }
    return type;
}

// The phone's slide-out container, when it is the root screen.
std::shared_ptr<ZKIViewController> phoneRoot() {
    const auto window = ui::Application::keyWindow();
    const auto root =
        window ? std::dynamic_pointer_cast<ZKIViewController>(window->rootViewController()) : nullptr;
    if (!root) throw ui::test::ScriptError("the phone's menu is not on screen");
    return root;
}

}  // namespace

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

void registerDebugActions(ui::test::Script& script) {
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
    for (const auto& [action, popup] :
         {std::pair{"rater.showEnjoy", "enjoy"}, std::pair{"rater.showRate", "rate"}}) {
        script.registerAction(action, [popup](const std::vector<std::string>&) {
            if (!showRatingPopup(popup))
                throw ui::test::ScriptError("there is no main screen to show the pop-up over");
            return std::string();
        });
    }
    script.registerValue(std::string("settings.") + AppRater::kAppRaterStateKey,
                         [] { return std::to_string(AppRater::appRaterState()); });
    script.registerValue(std::string("settings.") + AppRater::kLastAppRaterSessionKey,
                         [] { return std::to_string(AppRater::lastAppRaterSession()); });
    script.registerValue(std::string("settings.") + ZKUDefaults::kSessionNumberKey,
                         [] { return std::to_string(ZKUDefaults::getSessionsNumber()); });
    script.registerValue("leftMenu.rowHeight",
                         [] { return ui::test::Script::formatNumber(phoneRoot()->leftVC()->heightCell()); });
    script.registerValue("leftMenu.isShowing",
                         [] { return phoneRoot()->leftIsShowing() ? "true" : "false"; });
    script.registerAction("interface.openRecents", [](const std::vector<std::string>&) {
        phoneRoot()->leftVC()->openRecentsDelegateHandler();
        return std::string();
    });
    script.registerAction("interface.openFavorites", [](const std::vector<std::string>&) {
        phoneRoot()->leftVC()->openFavoritesDelegateHandler();
        return std::string();
    });
    auto trial = std::make_shared<std::shared_ptr<InterstitialTrial>>();
    script.registerAction("ads.interstitial", [trial](const std::vector<std::string>& arguments) {
        if (arguments.size() != 1) throw ui::test::ScriptError("ads.interstitial takes one network name");
        auto started = InterstitialTrial::start(arguments[0]);
        if (!started) {
            throw ui::test::ScriptError("no interstitial for '" + arguments[0] +
                                        "': no adapter serves that name, or the ads have not started");
        }
        // The one before is done with: its ad goes away.
        *trial = std::move(started);
        return std::string();
    });
    script.registerValue("ads.interstitialStates", [trial] { return *trial ? (*trial)->states() : ""; });
    script.registerAction("viewkit.palette",
                          [](const std::vector<std::string>&) { return OrbelinColors::describePalette(); });
}

}  // namespace orbelin
