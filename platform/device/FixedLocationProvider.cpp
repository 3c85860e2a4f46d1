/*
 * Turns a configured "LAT,LON" text into one queued report to the delegate.
 * startUpdatingLocation() asks configuredLocation() for the position at once, on the calling
 * thread, and parse() judges each candidate text. The outcome, a position or a failure, goes out
 * later through the main queue. The delegate is looked up only when that report runs, so one set
 * after the start still receives it.
 */
#include "platform/device/FixedLocationProvider.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "platform/Log.h"
#include "platform/Utils.h"
#include "platform/runloop/Queue.h"
#include "platform/storage/SettingsStore.h"

namespace platform {

namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::optional<double> number(std::string_view text) {
    text = trimmed(text);
    // std::from_chars takes a leading minus but no plus, so the plus is dropped first: "+2.35"
    // gives 2.35.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must use up the whole text, so "48.8x" is refused; the finite test is needed
    // because from_chars also reads "inf" and "nan".
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<Location> fromSource(const char* source, const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    auto location = FixedLocationProvider::parse(*text);
    if (!location) log("FixedLocationProvider: %s is not \"LAT,LON\": %s", source, text->c_str());
    return location;
}

}  // namespace

FixedLocationProvider::~FixedLocationProvider() {
    // A queued report holds a bare this, so it must be cancelled before the members go.
    pending_.cancel();
}

void FixedLocationProvider::setDelegate(std::weak_ptr<LocationProviderDelegate> delegate) {
    delegate_ = std::move(delegate);
}

std::optional<Location> FixedLocationProvider::parse(std::string_view text) {
    // The split is at the first comma: "1,2,3" leaves "2,3" as the longitude, which number()
    // refuses.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto latitude = number(text.substr(0, comma));
    auto longitude = number(text.substr(comma + 1));
    if (!latitude || !longitude || std::fabs(*latitude) > 90 || std::fabs(*longitude) > 180)
        return std::nullopt;
    return Location{*latitude, *longitude, 0};
}

std::optional<Location> FixedLocationProvider::configuredLocation() {
    const char* variable = std::getenv(kEnvironmentVariable);
    if (auto location =
            fromSource(kEnvironmentVariable, variable ? std::optional<std::string>(variable) : std::nullopt))
        return location;
    return fromSource(kLocationSettingKey, SettingsStore::standard().stringForKey(kLocationSettingKey));
}

void FixedLocationProvider::startUpdatingLocation() {
    auto location = configuredLocation();
    // The accuracy is copied now; a later setDesiredAccuracy() does not alter a report already
    // queued.
    if (location) location->horizontalAccuracy = desiredAccuracy_;
    Queue::main().async(pending_.wrap([this, location] {
        auto delegate = delegate_.lock();
        if (!delegate) return;
        if (location) {
            if (delegate->respondsToSelector(kDidUpdateLocations))
                delegate->locationManager(*this, std::vector<Location>{*location});
        } else if (delegate->respondsToSelector(kDidFailWithError)) {
            delegate->locationManager(*this,
                                      Utils::errorWithDomain(kErrorDomain, 1, "No position is configured"));
        }
    }));
}

}  // namespace platform
