#pragma once
// "Tops": the five chart lists, in the order Today's Top, Last year Top, Most played on radios, New
// songs on Top, Local artists Top, each following the current country. Answers before
// subMenusWithCompletionBlock() returns; its own list has no promotion row.
//
// Main thread only. Nothing here throws but std::bad_alloc.

#include <optional>
#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKITopsMenuItem : public ZKIMenuItem {
public:
    ZKITopsMenuItem();

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "Songs selling the most today in %@" with the country's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_TOPS"; }
};
