#include "app/orbelin/DebugActions.h"

#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/AppRater.h"
#include "app/ZKIEnjoyPopupView.h"
#include "app/ZKIRatePopupView.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKITasksManager.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controllers/ViewController.h"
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

// Shows a pop-up of class Popup over the whole of the root screen, as the main content shows the
// rating prompt's pop-ups; false when there is no root screen.
template <class Popup>
bool showOverRootScreen() {
    const auto window = ui::Application::keyWindow();
    const auto root = window ? window->rootViewController() : nullptr;
    if (!root) return false;
    const auto screen = root->view();
    auto popup = Popup::make(screen->bounds());
    screen->addSubview(popup);
    popup->show();
    return true;
}

}  // namespace

bool showRatingPopup(std::string_view name) {
    if (name == "enjoy") return showOverRootScreen<ZKIEnjoyPopupView>();
    if (name == "rate") return showOverRootScreen<ZKIRatePopupView>();
    return false;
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
                throw ui::test::ScriptError("there is no root screen to show the pop-up over");
            return std::string();
        });
    }
    script.registerValue(std::string("settings.") + AppRater::kAppRaterStateKey,
                         [] { return std::to_string(AppRater::appRaterState()); });
    script.registerValue(std::string("settings.") + AppRater::kLastAppRaterSessionKey,
                         [] { return std::to_string(AppRater::lastAppRaterSession()); });
    script.registerValue(std::string("settings.") + ZKUDefaults::kSessionNumberKey,
                         [] { return std::to_string(ZKUDefaults::getSessionsNumber()); });
    script.registerAction("viewkit.palette",
                          [](const std::vector<std::string>&) { return OrbelinColors::describePalette(); });
}

}  // namespace orbelin
