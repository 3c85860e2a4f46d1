/*
 * Presents the equaliser's placeholder from the topmost screen of the key window.
 */
#include "app/PendingEqualizer.h"

#include <memory>

#include "app/PlaceholderViewController.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Window.h"

void PendingEqualizer::openPopupWithDismissCompletionHandler() {
    const auto window = ui::Application::keyWindow();
    // The loop below follows the chain of presented screens to its end: if the root presents A and
    // A presents B, the sheet is presented from B.
    auto presenter = window ? window->rootViewController() : nullptr;
    if (!presenter) return;
    while (auto presented = presenter->presentedViewController()) presenter = presented;
    presenter->present(std::make_shared<PlaceholderViewController>(PlaceholderViewController::Texts{
                           "equalizer", "Equalizer", "The equaliser's presets will be shown here.", "Close"}),
                       true);
}
