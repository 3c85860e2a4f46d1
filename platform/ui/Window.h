#pragma once
// A window: the root view of one tree on the screen, with a level (normal screens, presented sheets,
// alerts). Windows start hidden; makeKeyAndVisible() shows one in front of the others of its level
// and makes it the key window. The registry holds windows weakly: whoever shows a window keeps it.
//
// Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Window : public View {
public:
    enum class Level { Normal = 0, Presenter = 1, Alert = 2 };

    explicit Window(const Rect& frame, Level level = Level::Normal);

    const char* kind() const override { return "Window"; }
    Level level() const { return level_; }
    void setLevel(Level level);

    void makeKeyAndVisible();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();

    // Windows shown at least once and still alive, in the order they were last shown.
    static std::vector<std::shared_ptr<Window>> allWindows();
    // The windows not hidden, front first: higher levels first, then the most recently shown.
    static std::vector<std::shared_ptr<Window>> visibleWindows();

private:
    Level level_;
};

}  // namespace ui
