/*
 * Carries out a transition between two controllers according to the kind in its spec: presenting,
 * pushing or running the spec's own function.
 */
#include "platform/ui/Segue.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

namespace ui {

Segue::Segue(SegueSpec spec, std::shared_ptr<ViewController> source,
             std::shared_ptr<ViewController> destination)
    : spec_(std::move(spec)), source_(std::move(source)), destination_(std::move(destination)) {}

void Segue::perform() {
    switch (spec_.kind) {
        case SegueSpec::Kind::Embed:
            break;
        case SegueSpec::Kind::Modal:
            source_->present(destination_, true);
            break;
        case SegueSpec::Kind::Push:
            if (auto navigation = source_->navigationController()) {
                navigation->push(destination_, true);
            } else {
                // Without a navigation controller there is no stack to push on, so the destination
                // is presented instead.
                source_->present(destination_, true);
            }
            break;
        case SegueSpec::Kind::Custom:
            // A custom segue with no function set does nothing.
            if (spec_.perform) spec_.perform(*this);
            break;
    }
}

}  // namespace ui
