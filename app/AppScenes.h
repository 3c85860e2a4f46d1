#pragma once
// The shell's scenes: the main storyboards "Main_iPhone" and "Main_iPad", whose initial scene is the
// main content controller (ZKIUniversalMainViewController.h) with the scenes it embeds and presents,
// until the phone's and the tablet's own main screens exist. The executable (or a test) calls
// registerAppScenes() once before the launch.
//
// Main thread only.

#include <string>

namespace app {

void registerAppScenes();
// The main storyboard of the current device's idiom.
std::string mainStoryboardName();

}  // namespace app
