#include "ads/InterstitialWrapper.h"

InterstitialWrapper::InterstitialWrapper(std::vector<std::string> priority, int deltaZapping, int deltaTimer,
                                         platform::WeakDelegate<AdServicesDelegate> adDelegate,
                                         std::shared_ptr<sdk::CallLog> log)
    : priority_(std::move(priority)),
      deltaZapping_(deltaZapping),
      deltaTimer_(deltaTimer),
      adDelegate_(std::move(adDelegate)),
      log_(std::move(log)) {
    record("init", {{"priority", priority_}, {"delta_zapping", deltaZapping_}, {"delta_timer", deltaTimer_}});
}

void InterstitialWrapper::record(const char* name, nlohmann::json arguments) const {
    log_->record("interstitialWrapper", name, std::move(arguments));
}

void InterstitialWrapper::start() {
    stopped_ = false;
    record("start");
}

void InterstitialWrapper::stop() {
    stopped_ = true;
    deltaTimer_ = 0;
    deltaZapping_ = 0;
    record("stop");
}

void InterstitialWrapper::pause() {
    state_ = kStatePaused;
    record("pause");
}

void InterstitialWrapper::resume() {
    state_ = kStateNormal;
    record("resume");
}

void InterstitialWrapper::show() {
    record("show");
}

void InterstitialWrapper::setDeltaTimer(int seconds) {
    deltaTimer_ = seconds;
    record("setDeltaTimer", {{"seconds", seconds}});
}

void InterstitialWrapper::setDeltaZapping(int count) {
    deltaZapping_ = count;
    record("setDeltaZapping", {{"count", count}});
}
