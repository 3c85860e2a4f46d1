/*
 * Builds segue descriptions and runs segues whose destination is already prepared. The factories
 * fill a description through one helper; a Segue then holds its own copy of it beside both
 * controllers, and perform() chooses the transition by kind. ViewController::performSegue() keeps
 * the order: make the segue, hand it to prepareForSegue(), then call perform(), so the destination
 * is configured before it is shown.
 */
#include "platform/ui/controllers/Segue.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

namespace {

// `perform` stays empty because none of the factories makes a custom segue; a scene sets that
// field itself.
SegueDescription described(std::string identifier, SegueDescription::Kind kind, std::string destination,
                           std::string container) {
    return {.identifier = std::move(identifier),
            .kind = kind,
            .destination = std::move(destination),
            .container = std::move(container),
            .perform = nullptr};
}

}  // namespace

SegueDescription SegueDescription::embed(std::string identifier, std::string destination,
                                         std::string container) {
    return described(std::move(identifier), Kind::Embed, std::move(destination), std::move(container));
}

SegueDescription SegueDescription::modal(std::string identifier, std::string destination) {
    return described(std::move(identifier), Kind::Modal, std::move(destination), {});
}

SegueDescription SegueDescription::push(std::string identifier, std::string destination) {
    return described(std::move(identifier), Kind::Push, std::move(destination), {});
}

Segue::Segue(SegueDescription description, std::shared_ptr<ViewController> source,
             std::shared_ptr<ViewController> destination)
    : description_(std::move(description)),
      source_(std::move(source)),
      destination_(std::move(destination)) {}

void Segue::perform() {
    switch (description_.kind) {
        case SegueDescription::Kind::Embed:
            // performEmbedSegues() adds the child itself while the source's view loads.
            break;
        case SegueDescription::Kind::Modal:
            source_->present(destination_, true);
            break;
        case SegueDescription::Kind::Push:
            // The search starts at the source, so a source that is itself a navigation controller
            // pushes onto itself.
            if (auto navigation = source_->navigationController()) {
                navigation->push(destination_, true);
            } else {
                source_->present(destination_, true);
            }
            break;
        case SegueDescription::Kind::Custom:
            // Calling an empty std::function would throw std::bad_function_call.
            if (description_.perform) description_.perform(*this);
            break;
    }
}

}  // namespace ui
