#pragma once
// The debug actions that scripts of `orbelin ui` reach with `call NAME ARGS` (and the values they
// `print`), for acceptance checks and people trying the application without its screens:
//
//   call tasks.complete N   completes task N (0 to 8) as the application would
//   print tasks.completed   the completed task types, ascending, separated by ','
//   call viewkit.palette    the palette's colours, one "name red, green, blue, alpha" line each
//   call rater.showEnjoy    the rating prompt's "enjoy" pop-up, shown as at the prompt's moment: by
//                           the main screen, over it, once what it presents (the first launch's
//                           onboarding) is closed at once
//   call rater.showRate     the same with its "rate" pop-up
//   print settings.k_ad_App_Rater_State, settings.k_ad_Last_App_Rater_Session, settings.kSessionNumber
//                           the rating prompt's state and last session, the sessions counted
//   print settings.sleepTime   the sleep timer's stored choice (0 to 2, -1 for none)
//   call player.reportPlaying  the stream manager reports playing, as it does once a station's audio
//                              flows
//   print player.status        the sound manager's player status (0 stopped, 1 playing, 100 loading,
//                              200 buffering, -1 error)
//   print player.state         the same as a word: loading, buffering, playing, stopped, finished,
//                              error (`watch player.state` records the states a station goes through)
//   print player.song          the last song title the station's stream sent, as sent (empty before
//                              one came)
//   print leftMenu.rowHeight   the phone menu's row height
//   print leftMenu.isShowing   whether the phone menu is open ("true" or "false")
//   print leftMenu.items       the titles of the phone menu's rows, in order, separated by ", "
//   print container.current    the segue identifier of the content the phone's container shows
//   print tips.anchor          the test id of the view the first-use tip on screen points at (empty
//                              while none shows); the balloon itself is "balloon" (`print
//                              balloon.alpha`)
//   print home.tabBar.titles   the home screen's tab titles, in order, separated by ", "
//   print home.tabBar.selected the title of the home screen's selected tab
//   call alarm.setInMinutes N
//                           sets the alarm, on, to ring once N minutes from now (1 to 1440; at the
//                           start of that minute, and never sooner than 60 s) with the alarm's radio,
//                           as the alarm editor's Done does; a file that cannot be saved stops the
//                           script with the reason
//   print notifications.pending
//                           the pending notifications, soonest first, one "IDENTIFIER in S s" line
//                           each (S the seconds until it rings)
//   call ads.interstitial NETWORK
//                           an interstitial of NETWORK ("admob", "admob_2", "admob_3", "mopub",
//                           "facebook") loaded through its adapter with the application's ads host and
//                           shown once loaded (InterstitialTrial.h); the networks answer as
//                           `--ads-script` says, and none fills without it
//   print ads.interstitialStates   the states that interstitial's adapter went through ("0 1 3 4")
//   call menu.children [NAME > NAME ...]
//                           the names of the rows of the menu item reached from the root menu by
//                           the rows' names ("Radios > Search by Country > France"), one a line, as
//                           the item loads them; the root menu's own rows without a path
//
// Main thread only. A bad argument throws ui::ScriptError.

#include <string_view>

#include "platform/ui/runtime/Script.h"

namespace orbelin {

void registerDebugActions(ui::Script& script);

// Shows the rating prompt's pop-up `name` ("enjoy" or "rate") as `call rater.showEnjoy` does; false
// for another name or when no main screen is up (a gallery).
bool showRatingPopup(std::string_view name);

// Rings the alarm as its notification does when it comes due in the running application: the
// alarm's radio plays and the alarm alert shows. False when the application is not running.
bool ringAlarm();

// Shows a sign-in screen over the main screen (what it presents first closed): "login" the sign-in
// sheet, "register" the registration sheet, "invitation" the invitation to sign in. False for another
// name or when no main screen is up.
bool showSignInScreen(std::string_view name);

}  // namespace orbelin
