#pragma once
// A screen that stands where a screen of a later issue will be, so that the road to it can be
// followed now: on the application's red, a title, a message and one button that dismisses it,
// animated. The main content controller presents one: the onboarding ("onBordingInitId").
//
// Test ids: "<name>", "<name>.title", "<name>.message", "<name>.button".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <string>

#include "platform/ui/controllers/ViewController.h"

class PlaceholderViewController : public ui::ViewController {
public:
    struct Texts {
        std::string name;
        // Localisation keys.
        std::string title;
        std::string message;
        std::string button;
    };

    explicit PlaceholderViewController(Texts texts) : texts_(std::move(texts)) {}

    void loadView() override;

private:
    Texts texts_;
};
