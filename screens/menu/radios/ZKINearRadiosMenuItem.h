#pragma once
// "Search Near Me": the stations nearest to the device's position (ZKXLocationManager), nearest
// first. It holds no country of its own. The list screen opens it only once a position is known.
// Answers before subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <optional>
#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKINearRadiosMenuItem : public ZKIMenuItem {
public:
    ZKINearRadiosMenuItem();

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_NEAR_ME"; }
};
