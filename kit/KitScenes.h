#pragma once
// The scenes and nibs of the view kit: the sheet frame "ZKIFormSheetViewController" of the storyboard
// "Settings" (ZKIFormSheetViewController.h) and the nibs of the pop-ups ("ZKIPopupView",
// "ZKIAppRaterPopupView") and of the message views ("ZKIPleaseWaitView", "ZKIErrorView",
// "ZKIEmptyTableView") and of the play button ("ZKIGlobalPlayButton"). The executable (or a test) calls
// registerKitScenes() once before anything instantiates them.
//
// Main thread only.

namespace kit {

void registerKitScenes();

}  // namespace kit
