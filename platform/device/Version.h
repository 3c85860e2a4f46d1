#pragma once
// The operating-system version test. The rule is the platform's: a device runs OS 10 or later when
// its Foundation framework's version number, rounded down, is above 1299. This build answers as a
// device of the OS 10.3 class (Foundation version 1349, as ui::Device does), so the user-notification
// centre and the other OS 10 paths are the ones taken. Thread-safe; never throws.

#include <cmath>

class Version {
public:
    // The Foundation version number of the device this build answers as.
    static constexpr double kFoundationVersionNumber = 1349;

    static bool isIOSVersionGreaterThanOrEqualiOS10() {
        return isIOSVersionGreaterThanOrEqualiOS10(kFoundationVersionNumber);
    }
    // The rule for a given Foundation version number.
    static bool isIOSVersionGreaterThanOrEqualiOS10(double foundationVersionNumber) {
        return std::floor(foundationVersionNumber) > 1299;
    }
};
