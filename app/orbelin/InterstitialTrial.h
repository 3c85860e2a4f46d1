#pragma once
// One interstitial of a named network, for people and acceptance scripts while nothing in the
// application asks for one yet: its adapter is made with the application's ads host, loads at once
// (the network answers as `--ads-script` says) and shows as soon as it is loaded. It writes down the
// states the adapter goes through ("0 1 3 4 5").
//
// Main thread only. Nothing throws but std::bad_alloc.

#include <memory>
#include <string>

#include "ads/InterstitialAdapter.h"

namespace orbelin {

class InterstitialTrial final : public InterstitialAdapterDelegate,
                                public std::enable_shared_from_this<InterstitialTrial> {
public:
    // The trial of `network`, loading; none when the ads have not started (no main screen) or no
    // adapter serves that name.
    static std::shared_ptr<InterstitialTrial> start(const std::string& network);
    ~InterstitialTrial() override;

    const std::string& states() const { return states_; }

    void onInitialize() override;
    void onReadyToShow() override;
    void onShow() override { add(InterstitialAdapter::kStateShowing); }
    void onError() override { add(InterstitialAdapter::kStateFailed); }
    void onDismiss() override { add(InterstitialAdapter::kStateDismissed); }
    bool respondsToSelector(std::string_view selector) const override;

private:
    void add(int state);

    std::shared_ptr<InterstitialAdapter> adapter_;
    std::string states_;
};

}  // namespace orbelin
