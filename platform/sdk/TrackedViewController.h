#pragma once
// The analytics SDK's screen-tracked view controller: a screen that, each time it appears, names
// the default tracker's screen with its screen name and sends a screen view, when it has a name
// and a default tracker exists. Screens derive from it and set their name.
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <optional>
#include <string>

#include "platform/ui/controllers/ViewController.h"

namespace sdk {

class TrackedViewController : public ui::ViewController {
public:
    const std::optional<std::string>& screenName() const { return screenName_; }
    void setScreenName(std::optional<std::string> name) { screenName_ = std::move(name); }

    void viewDidAppear(bool animated) override;

private:
    std::optional<std::string> screenName_;
};

}  // namespace sdk
