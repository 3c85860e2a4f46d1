#pragma once
// The row of a station. Its subtitle is worked out on every read: empty when the row's subtitle is
// hidden (the popular lists hide it), else the station's city-and-frequency label; a subtitle stored
// in the field is never shown.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the station's label lookup
// throws.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ZKXDataProvider/entities/ENTRadio.h"
#include "screens/menu/ZKIStreamableMenuItem.h"

class ZKIRadioItem : public ZKIStreamableMenuItem {
public:
    explicit ZKIRadioItem(std::shared_ptr<ENTRadio> radio) : ZKIStreamableMenuItem(std::move(radio)) {}

    static std::shared_ptr<ZKIRadioItem> radioItemWithRadio(std::shared_ptr<ENTRadio> radio) {
        return std::make_shared<ZKIRadioItem>(std::move(radio));
    }
    // "subMenusWithRadios:": one row per station, in the stations' order, each given `subtitleHidden`.
    static SubMenus subMenusWithRadios(const std::vector<std::shared_ptr<ENTRadio>>& radios,
                                       bool subtitleHidden = false);

    int accessoryKind() const override { return kFavoriteToggle; }
    std::optional<std::string> menuItemSubTitle() const override;
};
