#pragma once
// The scenes of the browsing screens, in the main storyboards "Main_iPhone" and "Main_iPad" where the
// content container embeds them: the home screen "ZKIGridViewController" (the phone's or the
// tablet's), the list screen "ZKIListViewController" and the settings page "SettingsVC", also in
// the storyboard "Settings"; the sign-in screens of the storyboard "Settings" (the sign-in and
// registration forms, the older sign-in form and the sign-in navigation "setting_nav_login_vc"); and
// the nibs of the list rows and states ("ZKIMenuItemCell", "ZKITopDefaultCell", "ZKINetworkErrorView",
// "ZKISearchNoResultsCell", "ZKILoadingTableViewCell") and of the account header and its account views; the
// country picker, the suggest-a-radio form, the web page sheet's nibs and the tasks screens
// (ZKIAchievementsViewController.h); the equaliser sheet and the alarm editor with its pickers (storyboard
// "Settings"); the onboarding. The shell's registration calls registerScreenScenes() before its own.
//
// Main thread only.

namespace screens {

void registerScreenScenes();

}  // namespace screens
