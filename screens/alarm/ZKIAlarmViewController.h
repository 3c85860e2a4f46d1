#pragma once
// The alarm editor's sheet: a navigation stack whose first screen is the editor
// (ZKIAlarmDetailTableViewController), which pushes the time picker, the weekday list and the station
// list. The settings page's alarm row opens it with openCustomFormSheet().
//
// The scene "alarmViewController" of the storyboard "Settings"; registerScenes() registers it with
// the editor's and pickers' scenes. Test id: "alarm".
//
// Made with std::make_shared. Main thread only. Opening throws std::out_of_range while the scenes
// are not registered.

#include <functional>
#include <memory>

#include "platform/ui/controllers/FormSheet.h"
#include "platform/ui/controllers/NavigationController.h"

class ZKIAlarmViewController : public ui::NavigationController {
public:
    static constexpr const char* kSceneIdentifier = "alarmViewController";
    static constexpr ui::Size kSize{320, 303};

    static void registerScenes();

    // Presents the sheet (kSize below the sheet frame's close bar), animated; `completion` (when
    // given) runs once it has been dismissed.
    static std::shared_ptr<ui::FormSheet> openCustomFormSheet(std::function<void()> completion = nullptr);

    void loadView() override;
};
