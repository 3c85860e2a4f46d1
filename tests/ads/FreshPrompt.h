#pragma once
// A world of its own for one case of a table: fresh settings holding the application's defaults and
// a fresh rating prompt behind the shared instance, both put back when it ends.

#include "ads/AppRaterManager.h"
#include "platform/testing/ScopedSettingsForTesting.h"
#include "services/ZKUDefaults.h"

namespace adstest {

struct FreshPrompt {
    FreshPrompt() { ZKUDefaults::registerAppDefaults(); }

    AppRaterManager& rater() { return rater_.instance(); }

    platform::ScopedSettingsForTesting settings_;
    AppRaterManager::ScopedSharedInstanceForTesting rater_;
};

}  // namespace adstest
