#include "app/orbelin/DebugActions.h"

#include <charconv>
#include <string>
#include <vector>

#include "app/kit/OrbelinColors.h"
#include "app/kit/ZKITasksManager.h"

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
    script.registerAction("viewkit.palette",
                          [](const std::vector<std::string>&) { return OrbelinColors::describePalette(); });
}

}  // namespace orbelin
