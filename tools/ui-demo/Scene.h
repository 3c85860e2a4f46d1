#pragma once
// The scenes of ui-demo: each builds a few views or screens in the runtime and writes what happens to
// them into the scene's log, which `print log` shows; a scene may register more values to print.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/controls/Button.h"
#include "platform/ui/runtime/Script.h"
#include "platform/ui/views/Color.h"

namespace uidemo {

// Entries in the order they happened; `print log` prints them joined by spaces and starts afresh.
// Served, the page's toolbar shows them.
class SceneLog {
public:
    void add(std::string entry) { entries_.push_back(std::move(entry)); }
    std::string take();
    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::vector<std::string> entries_;
};

struct SceneContext {
    ui::Runtime& runtime;
    ui::Script& script;
    std::shared_ptr<SceneLog> log;
    // What the scene's views hold weakly (delegates) lives as long as the run.
    std::vector<std::shared_ptr<void>> keepAlive;
};

struct Scene {
    const char* name;
    void (*build)(SceneContext& scene);
};

// The scenes' text colour.
inline const ui::Color kInk = ui::Color::rgb255(51, 51, 51);

// A button with a title on a dark background.
std::shared_ptr<ui::Button> demoButton(const char* testId, const char* title, ui::Rect frame);

// A view pinned 5, 10, 15 and 20 points inside a root view ("pinned" in "root").
void buildPinsScene(SceneContext& scene);
// A box that the buttons "fade" and "show" animate to alpha 0 and 1 over 0.3 s.
void buildAnimScene(SceneContext& scene);
// Buttons that can and cannot be hit, and an area with a pan recogniser.
void buildTouchScene(SceneContext& scene);
// A screen that embeds three others ("print trace": its segues and appearance calls) and presents a
// fourth full screen ("segues.open", "details.close").
void buildSeguesScene(SceneContext& scene);
// A running application: "app background|foreground|terminate"; "print trace" lists the delegate's
// calls, "print notifications" the lifecycle notifications. It has two shortcut items
// (com.orbelin.favorites, com.orbelin.search), receives remote-control events, and shows the links,
// shortcuts and remote-control events that reach it in "app.deliveries" ("link URL",
// "shortcut TYPE", "remote toggle|next").
void buildAppScene(SceneContext& scene);
// "open" shows a 320 x 500 form sheet centred on the screen; a tap on "sheet.dim" or
// "sheetContent.close" dismisses it; the log gets "didDismiss".
void buildSheetScene(SceneContext& scene);
// "show" shows an alert with the buttons Stop (0), Remind me in 10 minutes (1), Close (2) and the tag
// 183; the log gets "clicked N", "didDismiss N" and "tag T".
void buildAlertScene(SceneContext& scene);
// A navigation stack: "push" pushes a numbered screen ("nav.screen.N"), "navigation.back" pops; the
// log gets each screen's appearance calls ("willAppear:2", "didDisappear:1"...).
void buildNavScene(SceneContext& scene);
// A web view showing an HTML page with links ("web.link.N"); the log gets "load TYPE ADDRESS" for
// each load the delegate is asked about.
void buildWebScene(SceneContext& scene);
// The input controls beside labels echoing the model: a password field, a search bar, a switch, a
// segmented control tracing its own touches, a slider, the volume view, a time picker, an activity
// ring, a page control, the keyboard's state, and an artwork from the image loader's disk cache
// (kControlsArtworkUrl).
void buildControlsScene(SceneContext& scene);
extern const char* const kControlsArtworkUrl;
// What layers draw: a radial gradient that extends past its end ("drawing.radial") over a label, a
// linear one that stops at its ends ("drawing.linear"), shapes filled with a gradient, stroked and
// shadowed ("drawing.shapes"), and a shadowed outline ("drawing.outline").
void buildDrawingScene(SceneContext& scene);
// Labels in the application's fonts and image views of icons by name ("gallery.icon.N"), two of them
// with names that are not images of ours.
void buildGalleryScene(SceneContext& scene);

// A table of 2,000 44-point rows "Row N" ("table.row.0.N") below the status bar; "print table.cellCount",
// "table.firstVisibleRow" and "table.offset"; a selection logs "select N".
void buildTable2000Scene(SceneContext& scene);
// A mosaic grid ("grid") of 15 items in 2 columns, insets and spacing 30, big items by groups of five
// (the first of even groups, the last of odd ones); "print grid.bigItems" and "grid.cellCount".
void buildMosaicScene(SceneContext& scene);
// A tab pager with six pages One to Six; "print pager.page"; settling logs "page N".
void buildPagerScene(SceneContext& scene);

inline const std::vector<Scene>& scenes() {
    static const std::vector<Scene> all = {
        {"alert", buildAlertScene},         {"anim", buildAnimScene},       {"app", buildAppScene},
        {"controls", buildControlsScene},   {"drawing", buildDrawingScene}, {"gallery", buildGalleryScene},
        {"mosaic", buildMosaicScene},       {"nav", buildNavScene},         {"pager", buildPagerScene},
        {"pins", buildPinsScene},           {"segues", buildSeguesScene},   {"sheet", buildSheetScene},
        {"table2000", buildTable2000Scene}, {"touch", buildTouchScene},     {"web", buildWebScene},
    };
    return all;
}

}  // namespace uidemo
