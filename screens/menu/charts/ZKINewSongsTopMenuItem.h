#pragma once
// "New songs on Top": the new songs of the service's charts (ZKIChartMenuItem.h).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the client throws when a request
// cannot be started.

#include <optional>
#include <string>

#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "services/ZKXOBTopsDataProvider.h"

class ZKINewSongsTopMenuItem : public ZKIChartMenuItem {
public:
    ZKINewSongsTopMenuItem()
        : ZKIChartMenuItem(
              "New songs on Top", "MENU_TOPS - NEW SONGS",
              [](const std::optional<std::string>& code, SongsBlock onCompletion, ErrorBlock onError) {
                  ZKXOBTopsDataProvider::sharedInstance()->getNewSongsTop(code, std::move(onCompletion),
                                                                          std::move(onError));
              }) {}
};
