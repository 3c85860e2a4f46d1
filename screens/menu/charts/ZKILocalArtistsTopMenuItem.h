#pragma once
// "Local artists Top": the local artists' top of the service's charts (ZKIChartMenuItem.h).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the client throws when a request
// cannot be started.

#include <optional>
#include <string>

#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "services/ZKXOBTopsDataProvider.h"

class ZKILocalArtistsTopMenuItem : public ZKIChartMenuItem {
public:
    ZKILocalArtistsTopMenuItem()
        : ZKIChartMenuItem(
              "Local artists Top", "MENU_TOPS - LOCAL ARTISTS",
              [](const std::optional<std::string>& code, SongsBlock onCompletion, ErrorBlock onError) {
                  ZKXOBTopsDataProvider::sharedInstance()->getLocalArtistsTop(code, std::move(onCompletion),
                                                                              std::move(onError));
              }) {}
};
