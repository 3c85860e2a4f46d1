#pragma once
// The in-app messages from the service's answer to the screen: the library started against a
// loopback service (LibraryTest) in a harness on a virtual clock, with the real presenter and an
// application object that records the addresses it is asked to open. Each start() is a new process
// over the same files. A test registers the kinds of message it shows.

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "CWCrossSelling2/CWCS2Dimshade.h"
#include "CWCrossSelling2/CWCrossSelling2.h"
#include "CWCrossSelling2/CWCrossSelling2ActionFactory.h"
#include "CWCrossSelling2/CWCrossSelling2Files.h"
#include "platform/notifications/ApplicationNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/ui/test/Harness.h"
#include "tests/CWCrossSelling2/CrossSellingTestSupport.h"

namespace cwcstest {

using Names = std::vector<std::string>;

class MessagesTest : public LibraryTest {
protected:
    explicit MessagesTest(ui::Device device = ui::Device::phone()) : h_(std::move(device)) {}
    ~MessagesTest() override { h_.settle(); }

    static nlohmann::json messages(std::initializer_list<nlohmann::json> iams) {
        return {{"success", true}, {"iams", std::vector<nlohmann::json>(iams)}};
    }
    void answerWith(const std::string& kind, const nlohmann::json& answer) {
        LibraryTest::answer(kind, zkxtest::Answer::json(answer.dump()));
    }

    // The first launch, or a new process after the end of the last one.
    void start() {
        presenter_.instance().cleanup();
        newProcess();
        CWCrossSelling2::setApplicationServices(application_);
        startLibrary();
        h_.settle();
    }
    // The first launch of an installation, without the messages or the requests of the last and
    // with no address opened yet, whose initial ping's answer brings `iams` (the session ping that
    // follows brings nothing, so that no message comes twice).
    void startWith(std::initializer_list<nlohmann::json> iams) {
        for (const char* file : {CWCrossSelling2Files::kPendingActions, CWCrossSelling2Files::kState})
            std::filesystem::remove(libraryFile(file));
        server_.clearRequests();
        application_->opened.clear();
        nlohmann::json answer = messages(iams);
        answer["i"] = 1;
        answerWith("pi", answer);
        answerWith("ps", {{"success", true}});
        start();
    }
    // The user closes the message shown in the presenter.
    void close() { h_.tap("dimshade.closeButton"); }
    // The application comes back to the foreground (the library listens from a second after start).
    void foreground() {
        h_.advance(1);
        platform::NotificationCenter::defaultCenter().post(
            platform::kApplicationWillEnterForegroundNotification);
        h_.settle();
    }
    // A goal reached, so that the service's answer to its ping can bring messages.
    void goalAnswered(int goal, const nlohmann::json& answer) {
        answerWith("pg", answer);
        CWCrossSelling2::reachedGoal(goal);
        h_.settle();
    }

    // The ids of the messages in the pending-message file, in order.
    std::vector<long> pendingIds() const { return pendingValues("id"); }
    // A value of each message in the file: one it stores beside its settings, or one of its settings.
    std::vector<long> pendingValues(const char* key) const {
        std::vector<long> values;
        for (const auto& object : CWCrossSelling2Files::readArchive(CWCrossSelling2Files::kPendingActions)) {
            const nlohmann::json& value =
                object.values.contains(key) ? object.values.at(key) : object.values.at("settings").at(key);
            values.push_back(value.get<long>());
        }
        return values;
    }
    // "m mb mt tt" of each tracking ping the service received.
    Names trackingPings() const {
        Names found;
        for (const auto& ping : pings()) {
            if (ping.param("p") == "pt")
                found.push_back(ping.param("m") + " " + ping.param("mb") + " " + ping.param("mt") + " " +
                                ping.param("tt"));
        }
        return found;
    }

    CWCrossSelling2ActionFactory::ScopedKindsForTesting kinds_;
    std::shared_ptr<RecordingApplication> application_ = std::make_shared<RecordingApplication>();
    ui::test::Harness h_;
    CWCS2Dimshade::ScopedSharedInstanceForTesting presenter_{std::make_shared<CWCS2Dimshade>()};
};

}  // namespace cwcstest
