#include "app/orbelin/DebugActions.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/ZKIViewController.h"
#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKITasksManager.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"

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
    script.registerAction("viewkit.palette",
                          [](const std::vector<std::string>&) { return OrbelinColors::describePalette(); });
}

}  // namespace orbelin
