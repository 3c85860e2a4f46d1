#pragma once
// Helpers shared by the services tests: a home and settings of the test's own, a chosen locale, and
// a recorder of named notifications.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/NotificationCenter.h"
#include "platform/ScopedSettingsForTesting.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempDir.h"

namespace servicestest {

// A fresh home (ZKX_HOME) and settings store, the locale en_GB unless a test picks another.
class ServicesTest : public ::testing::Test {
protected:
    zkxtest::TempDir home_;
    zkxtest::ScopedEnv homeEnv_{"ZKX_HOME", home_.path().c_str()};
    zkxtest::ScopedEnv messages_{"LC_MESSAGES", nullptr};
    zkxtest::ScopedEnv lang_{"LANG", nullptr};
    zkxtest::ScopedEnv all_{"LC_ALL", "en_GB.UTF-8"};
    platform::ScopedSettingsForTesting settings_;
};

// Counts the posts of one notification name while it exists.
class PostCounter {
public:
    explicit PostCounter(std::string name)
        : token_(platform::NotificationCenter::defaultCenter().addObserver(
              std::move(name), [this](const platform::Notification&) { ++count_; })) {}
    int count() const { return count_; }

private:
    int count_ = 0;
    platform::NotificationCenter::Token token_;
};

}  // namespace servicestest
