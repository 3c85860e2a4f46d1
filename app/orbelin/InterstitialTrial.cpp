/*
 * Runs one interstitial from creation to display, driven by the adapter's callbacks: start makes
 * the adapter and puts it in the created state, onInitialize loads it, onReadyToShow shows it.
 * Each callback also appends its state to states_.
 */
#include "app/orbelin/InterstitialTrial.h"

#include "ads/AdServicesManager.h"

namespace orbelin {

std::shared_ptr<InterstitialTrial> InterstitialTrial::start(const std::string& network) {
    const auto host = AdServicesManager::shareInstance()->adDelegate();
    if (!host) return nullptr;
    auto trial = std::make_shared<InterstitialTrial>();
    // A zapping interstitial, as a station switch would ask for.
    trial->adapter_ = InterstitialAdapter::adapterForNetwork(network, trial, host, 1);
    if (!trial->adapter_) return nullptr;
    // adapter_ is assigned before the state changes, because onInitialize and onReadyToShow use it
    // unchecked.
    trial->adapter_->setState(InterstitialAdapter::kStateCreated);
    return trial;
}

InterstitialTrial::~InterstitialTrial() {
    if (adapter_) adapter_->destroy();
}

void InterstitialTrial::onInitialize() {
    add(InterstitialAdapter::kStateCreated);
    adapter_->load();
    // Loading has no callback here, so it is read back after load() and left out if the adapter
    // has already moved on.
    if (adapter_->state() == InterstitialAdapter::kStateLoading) add(InterstitialAdapter::kStateLoading);
}

void InterstitialTrial::onReadyToShow() {
    add(InterstitialAdapter::kStateLoaded);
    adapter_->show();
}

bool InterstitialTrial::respondsToSelector(std::string_view selector) const {
    return selector == "onInitialize" || selector == "onReadyToShow" || selector == "onShow" ||
           selector == "onError" || selector == "onDismiss";
}

void InterstitialTrial::add(int state) {
    states_ += (states_.empty() ? "" : " ") + std::to_string(state);
}

}  // namespace orbelin
