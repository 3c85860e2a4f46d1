#pragma once
// The shell's scenes: the main storyboards "Main_iPhone", whose initial scene is the phone's slide-out
// container (ZKIViewController.h) with the menu and the phone's main screen, and "Main_iPad", whose
// initial scene is the tablet's main screen (ZKIMainViewController_iPad.h) with its menu and panel;
// each with the scenes they embed and present, the browsing screens' among them
// (screens/ScreenScenes.h), and the view kit's (registerKitScenes()). The executable (or a test) calls
// registerAppScenes() once before the launch.
//
// Main thread only.

#include <string>

namespace app {

void registerAppScenes();
// The main storyboard of the current device's idiom.
std::string mainStoryboardName();

}  // namespace app
