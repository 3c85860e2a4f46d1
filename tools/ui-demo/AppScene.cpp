/*
 * The scene starts an application of its own and records what reaches it by separate routes.
 * Lifecycle calls to the delegate go into a trace and lifecycle notifications into a second list,
 * which scripts read as "trace" and "notifications", so the two can be compared. Links, shortcuts
 * and remote-control events go to a label on the screen instead. The observers, script values and
 * label are all set up before the application starts, so what happens during the launch is
 * recorded too.
 */
#include <array>

#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/views/Label.h"
#include "tools/ui-demo/Scene.h"

namespace uidemo {

namespace {

// Shows the links, shortcuts and remote-control events that reached the application, newest last.
class DeliveryBoard {
public:
    explicit DeliveryBoard(std::shared_ptr<ui::Label> label) : label_(std::move(label)) {}

    // Rewrites the whole label from entries_, which starts empty, so the first delivery replaces
    // the label's opening text and gets no line break before it. "remote next" followed by "remote
    // toggle" gives two lines.
    void add(const std::string& delivery) {
        entries_ += (entries_.empty() ? "" : "\n") + delivery;
        label_->setText(entries_);
    }

private:
    std::shared_ptr<ui::Label> label_;
    std::string entries_;
};

// Writes each lifecycle call into the trace and puts the deliveries on the board.
class TracingDelegate : public ui::AppDelegate {
public:
    TracingDelegate(std::shared_ptr<SceneLog> trace, std::shared_ptr<DeliveryBoard> board)
        : trace_(std::move(trace)), board_(std::move(board)) {}

    // Answers yes for the link and shortcut callbacks alone; for the lifecycle callbacks
    // overridden below it answers no.
    bool respondsToSelector(std::string_view selector) const override {
        return selector == "application:openURL:options:" ||
               selector == "application:performActionForShortcutItem:completionHandler:";
    }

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
    bool applicationOpenURL(ui::Application&, const std::string& url, const ui::OpenURLOptions&) override {
        board_->add("link " + url);
        return true;
    }
    void applicationPerformActionForShortcutItem(ui::Application&, const ui::ShortcutItem& item,
                                                 std::function<void(bool)> completion) override {
        board_->add("shortcut " + item.type);
        // Called before returning, since putting the entry on the board is all the handling there
        // is.
        completion(true);
    }

private:
    std::shared_ptr<SceneLog> trace_;
    std::shared_ptr<DeliveryBoard> board_;
};

class RemoteControlledApplication : public ui::Application {
public:
    explicit RemoteControlledApplication(std::shared_ptr<DeliveryBoard> board) : board_(std::move(board)) {
        beginReceivingRemoteControlEvents();
    }
    void remoteControlReceived(const ui::RemoteControlEvent& event) override {
        // Every subtype other than NextTrack is shown as "remote toggle".
        board_->add(event.subtype == ui::RemoteControlEvent::NextTrack ? "remote next" : "remote toggle");
    }

private:
    std::shared_ptr<DeliveryBoard> board_;
};

// Keeps the observer tokens with the names they collect, so both last as long as the script value
// that captures this object.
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
                // The callback holds the state weakly: a strong pointer would let the registration
                // keep alive the very object that owns its token.
                if (auto state = log.lock()) state->names.add(note.name);
            }));
    }
    scene.script.registerValue("trace", [trace] { return trace->take(); });
    scene.script.registerValue("notifications", [observed] { return observed->names.take(); });

    const auto& window = scene.runtime.window();
    window->setBackgroundColor(ui::Color::rgb255(244, 244, 247));
    // Leaves 20 points on either side: a window 375 wide gives a label of 335. The flexible width
    // set below is there to follow later changes of the window's size.
    auto label = std::make_shared<ui::Label>(ui::Rect{20, 40, window->bounds().size.width - 40, 400});
    label->setTestId("app.deliveries");
    label->setText("Nothing delivered yet");
    label->setNumberOfLines(0);
    label->setFont({"OpenSans-Regular", 14});
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setAutoresizingMask(ui::FlexibleWidth);
    window->addSubview(label);
    auto board = std::make_shared<DeliveryBoard>(label);
    // Application and delegate share one board, so deliveries from both appear in a single list in
    // the order they arrive.
    ui::Application::start(std::make_shared<RemoteControlledApplication>(board),
                           std::make_shared<TracingDelegate>(trace, board));
    ui::Application::shared()->setShortcutItems({{.type = "com.orbelin.favorites", .title = "Favorites"},
                                                 {.type = "com.orbelin.search", .title = "Search"}});
}

}  // namespace uidemo
