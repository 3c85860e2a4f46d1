#pragma once
// The stations of one city, in the catalogue's order, named after the city. Answers before
// subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "screens/menu/ZKIMenuItem.h"

class ZKIRadiosCityMenuItem : public ZKIMenuItem {
public:
    ZKIRadiosCityMenuItem(std::int64_t cityID, std::string name);
    // "menuForCity:withName:"
    static std::shared_ptr<ZKIRadiosCityMenuItem> menuForCity(std::int64_t cityID, std::string name) {
        return std::make_shared<ZKIRadiosCityMenuItem>(cityID, std::move(name));
    }

    std::int64_t cityID() const { return cityID_; }
    const std::string& name() const { return name_; }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // The rows are read a page at a time.
    void rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError) override;
    // "Search by City in %@" with the city's name.
    std::optional<std::string> contentDescription() const override;

private:
    std::int64_t cityID_;
    std::string name_;
};
