/*
 * Registers the alarm editor's scenes in the storyboard "Settings" and presents the sheet built
 * from them. The sheet's scene finds its first screen by identifier, and the editor's segues name
 * the pickers the same way, so registerScenes() has to run before openCustomFormSheet().
 */
#include "screens/alarm/ZKIAlarmViewController.h"

#include <utility>

#include "kit/ZKIFormSheetViewController.h"
#include "platform/ui/controllers/Storyboard.h"
#include "screens/alarm/ZKIAlarmDetailTableViewController.h"
#include "screens/alarm/ZKIAlarmRadioTableViewController.h"
#include "screens/alarm/ZKIAlarmRepeatTableViewController.h"
#include "screens/alarm/ZKIAlarmTimeViewController.h"

void ZKIAlarmViewController::registerScenes() {
    using Editor = ZKIAlarmDetailTableViewController;
    using Segue = ui::SegueDescription;
    ui::Storyboard::registerScene(
        "Settings", Editor::kSceneIdentifier,
        {.make = [] { return std::make_shared<Editor>(); },
         .loadView = nullptr,
         .segues = {Segue::push(Editor::kTimeSegue, ZKIAlarmTimeViewController::kSceneIdentifier),
                    Segue::push(Editor::kRepeatSegue, ZKIAlarmRepeatTableViewController::kSceneIdentifier),
                    Segue::push(Editor::kRadioSegue, ZKIAlarmRadioTableViewController::kSceneIdentifier)},
         .initial = false});
    ui::Storyboard::registerControllerScene<ZKIAlarmTimeViewController>(
        "Settings", ZKIAlarmTimeViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIAlarmRepeatTableViewController>(
        "Settings", ZKIAlarmRepeatTableViewController::kSceneIdentifier);
    ui::Storyboard::registerControllerScene<ZKIAlarmRadioTableViewController>(
        "Settings", ZKIAlarmRadioTableViewController::kSceneIdentifier);
    ui::Storyboard::registerScene(
        "Settings", kSceneIdentifier,
        {.make =
             [] {
                 // The editor is looked up inside the maker, when the sheet's scene is made, so
                 // the order of the registrations in this function does not matter to it.
                 auto navigation = std::make_shared<ZKIAlarmViewController>();
                 navigation->setViewControllers(
                     {ui::Storyboard::named("Settings")->instantiate(Editor::kSceneIdentifier)});
                 return navigation;
             },
         .loadView = nullptr,
         .segues = {},
         .initial = false});
}

void ZKIAlarmViewController::loadView() {
    // The base call comes first because it makes the view that the next line marks without a null
    // check.
    ui::NavigationController::loadView();
    viewIfLoaded()->setTestId("alarm");
}

std::shared_ptr<ui::FormSheet> ZKIAlarmViewController::openCustomFormSheet(std::function<void()> completion) {
    auto sheet = ZKIFormSheetViewController::formSheetFromViewControllerIdentifier(kSceneIdentifier,
                                                                                   "Settings", kSize);
    // An empty `completion` is not wrapped, since calling it at dismissal would throw
    // std::bad_function_call. The handler is set before present(), so it is in place for the whole
    // time the sheet is shown.
    if (completion)
        sheet->didDismissHandler = [completion = std::move(completion)](ui::FormSheet&) { completion(); };
    sheet->present(nullptr, true);
    return sheet;
}
