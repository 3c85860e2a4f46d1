#include "ZKXPlayer/Network/RequestSettingsManager.h"

namespace ZKX::Network {

RequestSettingsManager& RequestSettingsManager::getInstance() {
    static RequestSettingsManager instance;
    return instance;
}

}  // namespace ZKX::Network
