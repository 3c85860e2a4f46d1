#pragma once
// The scenes of the browsing screens, in the main storyboards "Main_iPhone" and "Main_iPad" where the
// content container embeds them: the home screen "ZKIGridViewController" (the phone's or the
// tablet's) and the list screen "ZKIListViewController" (a placeholder for now), and the settings
// page "SettingsVC", also in the storyboard "Settings" (a placeholder for now); and the nibs of the
// list rows and states ("ZKIMenuItemCell", "ZKITopDefaultCell", "ZKINetworkErrorView"). The shell's
// registration calls registerScreenScenes() before its own.
//
// Main thread only.

namespace screens {

// The settings page's scene identifier.
inline constexpr const char* kSettingsSceneIdentifier = "SettingsVC";

void registerScreenScenes();

}  // namespace screens
