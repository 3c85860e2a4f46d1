/*
 * Loads a country's popular stations in two hops: the identifiers are looked up on a global queue,
 * then the rows are made and delivered on the main queue. The item itself is touched only on the
 * main thread; the background step works on a copied country code and a weak pointer.
 */
#include "screens/menu/radios/ZKIPopularRadiosMenuItem.h"

#include <vector>

#include "ZKXDataProvider/ZKXDataProvider.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/resources/Localization.h"
#include "screens/menu/ZKIStationRows.h"

ZKIPopularRadiosMenuItem::ZKIPopularRadiosMenuItem() : ZKIMenuItem(ui::L("Most popular"), Filter::Shown) {}

ZKIPopularRadiosMenuItem::ZKIPopularRadiosMenuItem(std::shared_ptr<ENTCountry> country)
    : ZKIMenuItem(ui::L("%@ - %@", {ui::L("Most popular"), country ? country->name.value_or("") : ""}),
                  Filter::Shown) {
    // The base class has already read the country's name for the title, so the pointer can be
    // moved away here.
    setCountry(std::move(country));
}

void ZKIPopularRadiosMenuItem::subMenusWithCompletionBlock(CompletionBlock completion, ErrorBlock onError) {
    subMenusFromRows(std::move(completion), std::move(onError));
}

void ZKIPopularRadiosMenuItem::rowsWithCompletionBlock(RowsBlock completion, ErrorBlock) {
    // The code is read here, on the main thread, where the item lives.
    const auto code = country()->countryCode;
    const std::weak_ptr<ZKIMenuItem> weak = weak_from_this();
    // The closure is mutable so that the completion can be moved on into the second one instead of
    // being copied.
    platform::Queue::global().async([weak, code, completion = std::move(completion)]() mutable {
        auto radioIds = ZKXDataProvider::radioIdsForCountryCode(code);
        platform::Queue::main().async(
            [weak, radioIds = std::move(radioIds), completion = std::move(completion)]() mutable {
                if (!completion) return;
                // The item is locked only back on the main queue, so subtitleHidden is read after
                // the lookup and reflects a change made while it ran. If the item is gone, the
                // completion still gets called.
                const auto self = weak.lock();
                completion(self ? ZKIMenuRows(std::make_shared<ZKIStationRows>(std::move(radioIds),
                                                                               self->subtitleHidden()))
                                : ZKIMenuRows());
            });
    });
}

std::optional<std::string> ZKIPopularRadiosMenuItem::contentDescription() const {
    return ui::L("%@ - %@", {ui::L("Most popular"), countryName()});
}
