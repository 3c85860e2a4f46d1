#pragma once
// Holds a loopback server's answer back until the test opens the gate (at the latest when the gate
// goes, so that a test failing early never leaves a server thread waiting).
//
//     auto gate = std::make_shared<zkxtest::Gate>();
//     server.on("GET", "/slow", [gate](const zkxtest::RecordedRequest&) { gate->wait(); return ...; });
//     ... the request is on its way ...
//     gate->open();
//
// Thread-safe: the server's threads wait while the test's thread opens.

#include <atomic>
#include <future>

namespace zkxtest {

class Gate {
public:
    Gate() = default;
    ~Gate() { open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;

    void open() {
        if (!opened_.exchange(true)) promise_.set_value();
    }
    void wait() const { future_.wait(); }

private:
    std::atomic<bool> opened_{false};
    std::promise<void> promise_;
    std::shared_future<void> future_ = promise_.get_future().share();
};

}  // namespace zkxtest
