/*
 * Fills in a segue description of kind Custom, moving both strings into it.
 */
#include "kit/ZKIEmptySegue.h"

ui::SegueDescription ZKIEmptySegue::named(std::string identifier, std::string destination) {
    ui::SegueDescription description;
    description.identifier = std::move(identifier);
    description.kind = ui::SegueDescription::Kind::Custom;
    description.destination = std::move(destination);
    return description;
}
