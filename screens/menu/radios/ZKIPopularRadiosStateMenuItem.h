#pragma once
// The most popular stations of a state, at most 300 in the catalogue's order: "Most popular -
// <state>". The catalogue answers on the main queue after subMenusWithCompletionBlock() returned; an
// item gone by then hands the completion no rows. The rows take this item's subtitleHidden.
//
// Made with std::make_shared (the load refers to it weakly). Main thread only. Nothing here throws
// but std::bad_alloc.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "ZKXDataProvider/entities/ENTState.h"
#include "screens/menu/ZKIMenuItem.h"

class ZKIPopularRadiosStateMenuItem : public ZKIMenuItem {
public:
    static constexpr std::int64_t kStationLimit = 300;

    // "initWithCountry:", which takes the state.
    explicit ZKIPopularRadiosStateMenuItem(std::shared_ptr<ENTState> state);

    const std::shared_ptr<ENTState>& state() const { return state_; }
    void setState(std::shared_ptr<ENTState> state) { state_ = std::move(state); }

    void subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) override;
    // "%@ - %@" with "Most popular" and the state's name.
    std::optional<std::string> contentDescription() const override;
    std::optional<std::string> screenName() const override { return "MENU_MOST_POPULAR_BY_STATE"; }

private:
    std::shared_ptr<ENTState> state_;
};
