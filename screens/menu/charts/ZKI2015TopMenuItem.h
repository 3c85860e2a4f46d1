#pragma once
// "Last year Top": last year's top of the service's charts (ZKIChartMenuItem.h).
//
// Main thread only. Nothing here throws but std::bad_alloc and what the client throws when a request
// cannot be started.

#include <optional>
#include <string>

#include "screens/menu/charts/ZKIChartMenuItem.h"
#include "services/ZKXOBTopsDataProvider.h"

class ZKI2015TopMenuItem : public ZKIChartMenuItem {
public:
    ZKI2015TopMenuItem()
        : ZKIChartMenuItem(
              "Last year Top", "MENU_TOPS - 2015",
              [](const std::optional<std::string>& code, SongsBlock onCompletion, ErrorBlock onError) {
                  ZKXOBTopsDataProvider::sharedInstance()->getLastYearTop(code, std::move(onCompletion),
                                                                          std::move(onError));
              }) {}
};
