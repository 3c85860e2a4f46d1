#pragma once
// The debug actions that scripts of `orbelin ui` reach with `call NAME ARGS` (and the values they
// `print`), for acceptance checks and people trying the application without its screens:
//
//   call tasks.complete N   completes task N (0 to 8) as the application would
//   print tasks.completed   the completed task types, ascending, separated by ','
//   call viewkit.palette    the palette's colours, one "name red, green, blue, alpha" line each
//   print leftMenu.rowHeight   the phone menu's row height
//   print leftMenu.isShowing   whether the phone menu is open ("true" or "false")
//   call interface.openRecents, call interface.openFavorites
//                           the recents and favourites shortcuts as a link hands them to the phone menu
//
// Main thread only. A bad argument throws ui::test::ScriptError.

#include "platform/ui/test/Script.h"

namespace orbelin {

void registerDebugActions(ui::test::Script& script);

}  // namespace orbelin
