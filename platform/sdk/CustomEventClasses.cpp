/*
 * Keeps two maps from class name to maker, one per ad format, behind a single mutex. Registering
 * stores a maker, and making looks one up and runs it.
 */
#include "platform/sdk/CustomEventClasses.h"

#include <map>
#include <mutex>

namespace sdk {
namespace {

struct Table {
    std::mutex mutex;
    std::map<std::string, CustomEventClasses::InterstitialMaker> interstitials;
    std::map<std::string, CustomEventClasses::BannerMaker> banners;
};

// The table is built on first use, so a registration made during static initialisation finds it
// ready.
Table& table() {
    static Table instance;
    return instance;
}

template <class Maker>
auto make(std::map<std::string, Maker>& makers, const std::string& className) -> decltype(Maker()()) {
    Maker maker;
    {
        // Only the copying of the maker is locked. It runs after the lock is released, so a maker
        // may itself use this table without deadlocking on the mutex.
        std::lock_guard lock(table().mutex);
        if (auto found = makers.find(className); found != makers.end()) maker = found->second;
    }
    // An unknown name leaves `maker` empty, and calling an empty std::function would throw.
    return maker ? maker() : nullptr;
}

}  // namespace

void CustomEventClasses::registerInterstitial(const std::string& className, InterstitialMaker make) {
    std::lock_guard lock(table().mutex);
    table().interstitials[className] = std::move(make);
}

void CustomEventClasses::registerBanner(const std::string& className, BannerMaker make) {
    std::lock_guard lock(table().mutex);
    table().banners[className] = std::move(make);
}

std::shared_ptr<CustomEventInterstitial> CustomEventClasses::makeInterstitial(const std::string& className) {
    return make(table().interstitials, className);
}

std::shared_ptr<CustomEventBanner> CustomEventClasses::makeBanner(const std::string& className) {
    return make(table().banners, className);
}

}  // namespace sdk
