#pragma once
// The shell's scenes: the main storyboards "Main_iPhone" and "Main_iPad", whose initial scene is
// for now a placeholder root ("root.title" on the application's background) until the main screen
// exists. The executable (or a test) calls registerAppScenes() once before the launch.
//
// Main thread only.

#include <string>

namespace app {

void registerAppScenes();
// The main storyboard of the current device's idiom.
std::string mainStoryboardName();

}  // namespace app
