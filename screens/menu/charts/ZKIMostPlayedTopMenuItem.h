#pragma once
// "Most played on radios": the songs most played on radio, from the service's charts (ZKIChartMenuItem.h).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the client throws when a request
// cannot be started.

#include <optional>
#include <string>

#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "services/ZKXOBTopsDataProvider.h"

class ZKIMostPlayedTopMenuItem : public ZKIChartMenuItem {
public:
    ZKIMostPlayedTopMenuItem()
        : ZKIChartMenuItem(
              "Most played on radios", "MENU_TOPS - MOST PLAYED ON RADIOS",
              [](const std::optional<std::string>& code, SongsBlock onCompletion, ErrorBlock onError) {
                  ZKXOBTopsDataProvider::sharedInstance()->getMostPlayedOnRadio(code, std::move(onCompletion),
                                                                                std::move(onError));
              }) {}
};
