#pragma once
// cwcsdemo's user interface: a screen standing for the application, with the cross-selling library
// started behind it, so that the in-app messages of the service's answers (image, web page, alert)
// show over it. The screen lists what happened, newest last: each ping's end ("pi 200", "ps failed:
// <why>"), before a tracking ping's the message and the button it reports ("message 7 dismiss"),
// and each address a message opens ("open https://..."); the same entries make the log that
// `print log` prints and the page's toolbar shows. Test ids: "demo.title", "demo.entry.N" (N from
// 0, the oldest shown).
//
// Main thread only, but for the library's callbacks, which hand their entries to the main queue.

#include <memory>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCrossSelling2ServiceConfiguration.h"

namespace ui {
class View;
class Window;
}  // namespace ui

class DemoApplication : public std::enable_shared_from_this<DemoApplication> {
public:
    static constexpr std::size_t kShownEntries = 16;

    // Builds the screen over the whole of `window`.
    explicit DemoApplication(ui::Window& window);

    // Starts the library against the service as the application starts it at launch.
    void start(const CWCrossSelling2ServiceConfiguration& configuration);

    void add(std::string entry);
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::shared_ptr<ui::View> list_;
    std::vector<std::string> entries_;
};
