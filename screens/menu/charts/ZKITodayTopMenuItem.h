#pragma once
// "Today's Top": the public top-songs feed of the music store, genre 34, 50 songs (ZKIChartMenuItem.h).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the client throws when a request
// cannot be started.

#include <optional>
#include <string>

#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "services/ZKXItunesTopsDataProvider.h"

class ZKITodayTopMenuItem : public ZKIChartMenuItem {
public:
    static constexpr int kGenre = 34;
    static constexpr int kLimit = 50;

    ZKITodayTopMenuItem()
        : ZKIChartMenuItem(
              "Today's Top", "MENU_TOPS - TODAY",
              [](const std::optional<std::string>& code, SongsBlock onCompletion, ErrorBlock onError) {
                  ZKXItunesTopsDataProvider::sharedInstance()->kestarTopsForCountry(
                      code.value_or(""), kGenre, kLimit, std::move(onCompletion), std::move(onError));
              }) {}
};
