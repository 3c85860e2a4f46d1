#pragma once
// The stations of one state, in the catalogue's order, named after the state. Answers before
// subMenusWithCompletionBlock() returns.
//
// Main thread only. Nothing here throws but std::bad_alloc and what the catalogue's lookups throw.

#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTState.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIRadiosStateMenuItem : public ZKIMenuItem {
public:
    explicit ZKIRadiosStateMenuItem(std::shared_ptr<ENTState> state);
    // "createRadiosStateMenuItemWithState:"
    static std::shared_ptr<ZKIRadiosStateMenuItem> createRadiosStateMenuItemWithState(
        std::shared_ptr<ENTState> state) {
        return std::make_shared<ZKIRadiosStateMenuItem>(std::move(state));
    }

    const std::shared_ptr<ENTState>& state() const { return state_; }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // The rows are read a page at a time.
    void rowsWithCompletionBlock(RowsBlock completion, ErrorBlock onError) override;
    // "State/Region - %@" with the state's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_STATE"; }

private:
    std::shared_ptr<ENTState> state_;
};
