#pragma once
// The stations of one radio list, in the list's order, named after the list (localised). Made plain
// it has an empty name and no list, and lists nothing. Answers before subMenusWithCompletionBlock()
// returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTRadioList.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIRadiosListMenuItem : public ZKIMenuItem {
public:
    // "init"
    ZKIRadiosListMenuItem();
    // "initWithRadioList:"
    explicit ZKIRadiosListMenuItem(std::shared_ptr<ENTRadioList> radioList);

    const std::shared_ptr<ENTRadioList>& radioList() const { return radioList_; }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // The list's name, localised.
    std::optional<std::string> contentDescription() const override;
    // "MENU_" and the list's name in capitals.
    std::optional<std::string> screenName() const override;

private:
    std::string listName() const;

    std::shared_ptr<ENTRadioList> radioList_;
};
