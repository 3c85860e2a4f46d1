/*
 * Asks the catalogue for the stations of one state and turns the answer into radio rows. The
 * answer arrives through a callback that holds the item weakly, and a missing state takes the same
 * asynchronous route with an empty list.
 */
#include "screens/menu/radios/ZKIPopularRadiosStateMenuItem.h"

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIRadioItem.h"

namespace {

std::string stateName(const std::shared_ptr<ENTState>& state) {
    return state ? state->name.value_or("") : std::string();
}

}  // namespace

ZKIPopularRadiosStateMenuItem::ZKIPopularRadiosStateMenuItem(std::shared_ptr<ENTState> state)
    : ZKIMenuItem(ui::L("%@ - %@", {ui::L("Most popular"), stateName(state)}), Filter::Shown),
      state_(std::move(state)) {}

void ZKIPopularRadiosStateMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock) {
    // With nobody to answer, the catalogue is not asked at all.
    if (!completion) return;
    if (!state_ || !state_->objectID) {
        // The catalogue answers nothing without a state: an empty list, on the main queue as always.
        platform::Queue::main().async([completion = std::move(completion)] { completion({}); });
        return;
    }
    const std::weak_ptr<ZKIMenuItem> weak = weak_from_this();
    ZKXDataProvider::radiosFromState(
        *state_->objectID, kStationLimit,
        [weak, completion = std::move(completion)](const ENTList<ENTRadio>& radios) {
            // The locked pointer keeps the item alive while its subtitleHidden is read and the
            // rows are built.
            const auto self = weak.lock();
            completion(self ? ZKIRadioItem::subMenusWithRadios(radios, self->subtitleHidden()) : SubMenus{});
        });
}

std::optional<std::string> ZKIPopularRadiosStateMenuItem::contentDescription() const {
    return ui::L("%@ - %@", {ui::L("Most popular"), stateName(state_)});
}
