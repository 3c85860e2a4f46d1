#include "platform/ui/controllers/Segue.h"

#include "platform/ui/controllers/NavigationController.h"
#include "platform/ui/controllers/ViewController.h"

namespace ui {

Segue::Segue(SegueDescription description, std::shared_ptr<ViewController> source,
             std::shared_ptr<ViewController> destination)
    : description_(std::move(description)),
      source_(std::move(source)),
      destination_(std::move(destination)) {}

void Segue::perform() {
    switch (description_.kind) {
        case SegueDescription::Kind::Embed:
            break;
        case SegueDescription::Kind::Modal:
            source_->present(destination_, true);
            break;
        case SegueDescription::Kind::Push:
            if (auto navigation = source_->navigationController()) {
                navigation->push(destination_, true);
            } else {
                source_->present(destination_, true);
            }
            break;
        case SegueDescription::Kind::Custom:
            if (description_.perform) description_.perform(*this);
            break;
    }
}

}  // namespace ui
