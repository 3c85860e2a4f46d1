// geoclue-standin --position LAT,LON[,ACCURACY] | --refuse
//
// The system's location service as the browser tests need it (tests/platform/linux/TestGeoClue.h), on
// the bus that DBUS_SYSTEM_BUS_ADDRESS names: a private bus the test started. With --position it
// answers that position (accuracy in metres, 50 unless given) to every client that starts; with
// --refuse it refuses them, as the service does when the desktop does not allow the application.
// It prints "ready" once it owns its name, and runs until its standard input closes or SIGTERM or
// SIGINT arrives. Exits 2 for wrong usage, 1 when it cannot take the bus name.

#include <cstdio>
#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "platform/device/FixedLocationProvider.h"
#include "tests/platform/linux/TestGeoClue.h"
#include "tests/support/WaitForTheEnd.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: geoclue-standin --position LAT,LON[,ACCURACY] | --refuse\n");
    return 2;
}

// "LAT,LON" or "LAT,LON,ACCURACY".
std::optional<platform::Location> position(const std::string& text) {
    const auto last = text.rfind(',');
    const auto first = text.find(',');
    double accuracy = 50;
    std::string place = text;
    if (last != first) {
        try {
            accuracy = std::stod(text.substr(last + 1));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        place = text.substr(0, last);
    }
    auto location = platform::FixedLocationProvider::parse(place);
    if (location) location->horizontalAccuracy = accuracy;
    return location;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<platform::Location> answer;
    if (argc == 3 && std::string(argv[1]) == "--position") {
        answer = position(argv[2]);
        if (!answer) return usage();
    } else if (argc != 2 || std::string(argv[1]) != "--refuse") {
        return usage();
    }
    try {
        zkxtest::TestGeoClue geoclue(answer);
        std::cout << "ready" << std::endl;
        zkxtest::waitForTheEnd();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "geoclue-standin: %s\n", error.what());
        return 1;
    }
    return 0;
}
