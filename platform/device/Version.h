#pragma once
// The operating-system version test. This build behaves as a device running OS 10 or later (the
// user-notification centre and the other OS 10 paths are the ones taken), so the answer is always
// yes. Thread-safe; never throws.

class Version {
public:
    static bool isIOSVersionGreaterThanOrEqualiOS10() { return true; }
};
