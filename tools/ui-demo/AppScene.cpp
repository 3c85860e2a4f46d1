#include <array>

#include "platform/ApplicationNotifications.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// Writes each lifecycle call into the trace.
class TracingDelegate : public ui::AppDelegate {
public:
    explicit TracingDelegate(std::shared_ptr<SceneLog> trace) : trace_(std::move(trace)) {}

    bool applicationWillFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        trace_->add("willFinish");
        return true;
    }
    bool applicationDidFinishLaunching(ui::Application&, const ui::LaunchOptions&) override {
        trace_->add("didFinish");
        return true;
    }
    void applicationDidBecomeActive(ui::Application&) override { trace_->add("didBecomeActive"); }
    void applicationWillResignActive(ui::Application&) override { trace_->add("willResignActive"); }
    void applicationDidEnterBackground(ui::Application&) override { trace_->add("didEnterBackground"); }
    void applicationWillEnterForeground(ui::Application&) override { trace_->add("willEnterForeground"); }
    void applicationWillTerminate(ui::Application&) override { trace_->add("willTerminate"); }

private:
    std::shared_ptr<SceneLog> trace_;
};

struct Observed {
    SceneLog names;
    std::vector<platform::NotificationCenter::Token> tokens;
};

}  // namespace

void buildAppScene(SceneContext& scene) {
    auto trace = std::make_shared<SceneLog>();
    auto observed = std::make_shared<Observed>();
    const std::array names = {platform::kApplicationDidFinishLaunchingNotification,
                              platform::kApplicationDidBecomeActiveNotification,
                              platform::kApplicationWillResignActiveNotification,
                              platform::kApplicationDidEnterBackgroundNotification,
                              platform::kApplicationWillEnterForegroundNotification,
                              platform::kApplicationWillTerminateNotification};
    for (const char* name : names) {
        observed->tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [log = std::weak_ptr(observed)](const platform::Notification& note) {
                if (auto state = log.lock()) state->names.add(note.name);
            }));
    }
    scene.script.registerValue("trace", [trace] { return trace->take(); });
    scene.script.registerValue("notifications", [observed] { return observed->names.take(); });
    ui::Application::start(std::make_shared<ui::Application>(), std::make_shared<TracingDelegate>(trace));
}

}  // namespace uidemo
