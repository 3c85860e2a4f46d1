#pragma once
// A content screen that stands where a screen of a later issue will be, under that screen's scene
// identifier, so that the roads to it can be followed now: a heading over a line saying what will
// show there, on the content's light grey. The settings page's sheets stand as it; the search
// overlay and the home screen's pages use its look.
//
// Test ids: "<name>", "<name>.heading", "<name>.text".
//
// Made with std::make_shared. Main thread only. Nothing here throws but std::bad_alloc.

#include <memory>
#include <string>

#include "platform/ui/controllers/ViewController.h"
#include "platform/ui/views/Label.h"

class ContentPlaceholderViewController : public ui::ViewController {
public:
    struct Texts {
        std::string name;
        // Localisation keys.
        std::string heading;
        std::string text;
    };

    // Localises the heading and the text.
    explicit ContentPlaceholderViewController(Texts texts);

    // Gives `root` the placeholder's look: test id `name`, the background, the heading and the line as
    // they stand (not localised).
    static void fillView(ui::View& root, const std::string& name, const std::string& heading,
                         const std::string& text);

    // What the heading and the line show.
    const std::string& heading() const { return texts_.heading; }
    void setHeading(std::string heading);
    const std::string& text() const { return texts_.text; }
    void setText(std::string text);

    void loadView() override;

private:
    Texts texts_;
    std::weak_ptr<ui::Label> heading_;
    std::weak_ptr<ui::Label> text_;
};
