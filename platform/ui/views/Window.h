#pragma once
// A window: the root view of one tree on the screen, with a level (normal screens, presented
// controllers and sheets, alerts) and optionally a root view controller whose view fills it. Windows
// start hidden; makeKeyAndVisible() shows one in front of the others of its level and makes it the
// key window, makeVisible() shows it without taking the key. The registry holds windows weakly:
// whoever shows a window keeps it. A window keeps its root view controller.
//
// The root controller's view goes into the window when the window is shown (or at once when it is
// already shown), so the controller loads its view, and appears, only then. It fills the window
// below the status bar (Screen::applicationFrame()), or all of it when the controller wants a full
// screen layout, and follows the window's size and the status bar's showing and hiding.
//
// Main thread only.

#include <memory>
#include <vector>

#include "platform/ui/views/View.h"

namespace ui {

class ViewController;

class Window : public View {
public:
    enum class Level { Normal = 0, Presenter = 1, Alert = 2 };

    explicit Window(const Rect& frame, Level level = Level::Normal);
    // As large as the main screen.
    explicit Window(Level level = Level::Normal);
    ~Window() override;

    const char* kind() const override { return "Window"; }
    Level level() const { return level_; }
    void setLevel(Level level);

    const std::shared_ptr<ViewController>& rootViewController() const { return rootViewController_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);

    void makeKeyAndVisible();
    void makeVisible();
    // Makes this window the key window without moving it.
    void makeKeyWindow();
    bool isKeyWindow() const;
    static std::shared_ptr<Window> keyWindow();

    // Windows shown at least once and still alive, in the order they were last shown.
    static std::vector<std::shared_ptr<Window>> allWindows();
    // The windows not hidden, front first: higher levels first, then the most recently shown.
    static std::vector<std::shared_ptr<Window>> visibleWindows();

    void layoutSubviews() override;

private:
    void installRootView();
    // The application frame in this window's coordinates.
    Rect rootViewFrame() const;

    Level level_;
    std::shared_ptr<ViewController> rootViewController_;
};

}  // namespace ui
