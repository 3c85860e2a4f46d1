/*
 * Returns the name and version macros set at build time; both version calls share one macro.
 */
#include "platform/device/AppInfo.h"

namespace platform {

std::string AppInfo::executableName() {
    return ZKX_APP_NAME;
}

std::string AppInfo::shortVersion() {
    return ZKX_APP_VERSION;
}

std::string AppInfo::buildVersion() {
    return ZKX_APP_VERSION;
}

}  // namespace platform
