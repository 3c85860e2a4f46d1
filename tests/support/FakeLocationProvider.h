#pragma once
// Location providers for tests: factory() makes providers that deliver
// positions, or a failure, only when the test says so, always to the
// delegate of the provider made last, on the test's thread.
//
//     zkxtest::FakeLocationProviders providers;
//     auto manager = ZKXLocationManager::create(providers.factory());
//     manager->startUpdateLocation();
//     providers.deliver({{48.85, 2.35, 10}});
//
// The factory may outlive the object; providers made after it ends deliver
// nothing. Use it from the test's thread only.

#include <memory>
#include <vector>

#include "platform/Utils.h"
#include "platform/device/LocationProvider.h"

namespace zkxtest {

class FakeLocationProviders {
public:
    // What the providers were asked, in total.
    struct Record {
        int created = 0;
        int started = 0;
        int authorizationRequests = 0;
        double desiredAccuracy = 0;
    };

    FakeLocationProviders() : state_(std::make_shared<State>()) {}

    platform::LocationProviderFactory factory() const {
        std::weak_ptr<State> weak = state_;
        return [weak]() -> std::unique_ptr<platform::LocationProvider> {
            auto state = weak.lock();
            auto provider = std::make_unique<Provider>(weak);
            if (state) {
                ++state->record.created;
                state->latest = provider.get();
            }
            return provider;
        };
    }

    const Record& record() const { return state_->record; }

    // Hands the positions to the latest provider's delegate, once that
    // provider was started; false when there is none to tell.
    bool deliver(const std::vector<platform::Location>& locations) {
        auto* provider = state_->latest;
        if (!provider || !provider->started) return false;
        auto delegate = provider->delegate.lock();
        if (!delegate || !delegate->respondsToSelector(platform::LocationProvider::kDidUpdateLocations))
            return false;
        delegate->locationManager(*provider, locations);
        return true;
    }

    bool fail() {
        auto* provider = state_->latest;
        if (!provider || !provider->started) return false;
        auto delegate = provider->delegate.lock();
        if (!delegate || !delegate->respondsToSelector(platform::LocationProvider::kDidFailWithError))
            return false;
        delegate->locationManager(*provider, Utils::errorWithDomain("platform.location", 1, "denied"));
        return true;
    }

private:
    struct Provider;
    struct State {
        Record record;
        Provider* latest = nullptr;
    };

    struct Provider final : platform::LocationProvider {
        explicit Provider(std::weak_ptr<State> state) : state(std::move(state)) {}
        ~Provider() override {
            if (auto s = state.lock(); s && s->latest == this) s->latest = nullptr;
        }
        void setDelegate(std::weak_ptr<platform::LocationProviderDelegate> value) override {
            delegate = std::move(value);
        }
        void setDesiredAccuracy(double metres) override {
            if (auto s = state.lock()) s->record.desiredAccuracy = metres;
        }
        void requestWhenInUseAuthorization() override {
            if (auto s = state.lock()) ++s->record.authorizationRequests;
        }
        void startUpdatingLocation() override {
            started = true;
            if (auto s = state.lock()) ++s->record.started;
        }

        std::weak_ptr<State> state;
        std::weak_ptr<platform::LocationProviderDelegate> delegate;
        bool started = false;
    };

    std::shared_ptr<State> state_;
};

}  // namespace zkxtest
