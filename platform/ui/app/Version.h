#pragma once
// The device tests most screens make: the OS version classes, the tablet and right-to-left tests and
// the phone screen-size tests. Each is evaluated on every call from the current device (Device.h), so
// a test that installs another device sees its answers at once.
//
// The OS version classes follow the platform's rule on the Foundation framework's version number,
// rounded down: above 993 is later than OS 6.1, above 1047.25 later than 7.1, above 1199 OS 9 or
// later, above 1299 OS 10 or later. This build answers as a device of the OS 10.3 class
// (Foundation version 1349, "10.3").
//
// Main thread only, as the device is; the rules on a given number are pure. Never throws.

class Version {
public:
    // The Foundation version number of the device this build answers as.
    static constexpr double kFoundationVersionNumber = 1349;

    static bool isIOSVersionGreaterThaniOS6_1();
    static bool isIOSVersionGreaterThaniOS7_1();
    static bool isIOSVersionGreaterThanOrEqualiOS9();
    static bool isIOSVersionGreaterThanOrEqualiOS10();
    // The rule for a given Foundation version number.
    static bool isIOSVersionGreaterThanOrEqualiOS10(double foundationVersionNumber);
    // The system version text compared numerically with "10.3".
    static bool isIOSVersionGreaterThanOrEqualiOS10_3();

    static bool isIpad();
    // The interface is laid out right to left.
    static bool isRTL();
    // A phone whose main screen is below, or above, 568 points high; both are false at exactly 568
    // and on a tablet.
    static bool isIPhoneLessThan5();
    static bool isIPhoneGreaterThan5();
};
