/*
 * Lays out the demo's one screen and fills it with what the cross-selling library reports. The
 * constructor only builds views; start() wires the library up and then makes the request. Ping
 * results and opened addresses pass through one closure that posts add() to the main queue, so the
 * library's threads do not touch the views. add() keeps the whole log but redraws only its tail.
 */
#include "tools/cwcsdemo/DemoApplication.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "CWCrossSelling2/CWCrossSelling2Manager.h"
#include "CWCrossSelling2/CWCrossSelling2Ping.h"
#include "platform/runloop/BindWeak.h"
#include "platform/runloop/Queue.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/Window.h"
#include "tools/cwcsdemo/DemoApplicationServices.h"

namespace {

constexpr double kBarHeight = 64;
constexpr double kEntryHeight = 28;
const ui::Color kNavy = ui::Color::rgb255(36, 40, 62);

// "message 7 dismiss": the message and the button a tracking ping reports.
std::string trackedFinish(const nlohmann::json& attributes) {
    // An absent key and a JSON null both read "(none)". A string is taken without its quotes and
    // other values as JSON text, so the number 7 gives "7".
    auto text = [&attributes](const char* key) {
        const auto value = attributes.find(key);
        if (value == attributes.end() || value->is_null()) return std::string("(none)");
        return value->is_string() ? value->get<std::string>() : value->dump();
    };
    return "message " + text("m") + " " + text("mb");
}

}  // namespace

DemoApplication::DemoApplication(ui::Window& window) {
    auto root = std::make_shared<ui::View>(window.bounds());
    root->setBackgroundColor(ui::Color::rgb255(242, 242, 247));
    root->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    window.addSubview(root);

    auto bar = std::make_shared<ui::View>(ui::Rect{0, 0, window.bounds().size.width, kBarHeight});
    bar->setBackgroundColor(kNavy);
    bar->setAutoresizingMask(ui::FlexibleWidth);
    root->addSubview(bar);
    auto title = std::make_shared<ui::Label>(ui::Rect{16, 26, window.bounds().size.width - 32, 30});
    title->setTestId("demo.title");
    title->setText("Cross-selling");
    title->setFont({"System-Bold", 20});
    title->setTextColor(ui::Color::white());
    bar->addSubview(title);

    // Sixteen rows of 28 make the list 448 high, starting 12 below the bar; add() relies on this
    // height when it places rows.
    list_ = std::make_shared<ui::View>(
        ui::Rect{16, kBarHeight + 12, window.bounds().size.width - 32, kEntryHeight * kShownEntries});
    root->addSubview(list_);
}

void DemoApplication::start(const CWCrossSelling2ServiceConfiguration& configuration) {
    // The object must already be owned by a shared_ptr here, which is why this cannot be done in
    // the constructor: there the weak pointer would be empty and the entries would have no target.
    auto weak = weak_from_this();
    // The library's callbacks come on its queue; the screen is the main thread's.
    auto onMain = [weak](std::string entry) {
        platform::Queue::main().async(platform::bindWeak(
            weak, [entry = std::move(entry)](DemoApplication& application) { application.add(entry); }));
    };
    // Kinds, services, configuration and observer are all in place before the request below, so
    // that its answer and pings find them.
    CWCrossSelling2ActionFactory::registerMessageKinds();
    CWCrossSelling2::setApplicationServices(std::make_shared<DemoApplicationServices>(onMain));
    auto manager = CWCrossSelling2Manager::sharedInstance();
    manager->setServiceConfiguration(configuration);
    manager->setPingObserver([onMain](const CWCrossSelling2Ping& ping,
                                      const CWCrossSelling2PingURLConnection::Outcome& outcome) {
        // Queued ahead of the ping's own result, so the log names the message and button first.
        if (ping.identifier == "pt") onMain(trackedFinish(ping.attributes));
        onMain(ping.identifier + " " +
               (outcome.statusCode != 0 ? std::to_string(outcome.statusCode) : "failed: " + outcome.error));
    });
    // A configuration without an app key sends 0.
    CWCrossSelling2::requestWithAppKey(configuration.appKey.value_or(0),
                                       CWCrossSelling2::NotificationRegister::No,
                                       CWCrossSelling2::Newsstand::No, CWCrossSelling2::ClearBadge::Yes);
}

void DemoApplication::add(std::string entry) {
    entries_.push_back(std::move(entry));
    list_->removeAllSubviews();
    // With 20 entries, first is 4: entries 4 to 19 are drawn as rows 0 to 15. Up to 16 entries, it
    // stays 0 and nothing is left out.
    const std::size_t first = entries_.size() > kShownEntries ? entries_.size() - kShownEntries : 0;
    for (std::size_t i = first; i < entries_.size(); ++i) {
        const double y = static_cast<double>(i - first) * kEntryHeight;
        auto label = std::make_shared<ui::Label>(ui::Rect{0, y, list_->bounds().size.width, kEntryHeight});
        label->setTestId("demo.entry." + std::to_string(i - first));
        label->setText(entries_[i]);
        label->setFont({"System", 15});
        label->setTextColor(ui::Color::rgb255(60, 60, 67));
        list_->addSubview(label);
    }
}
