/*
 * Supplies KernelNetworkState as the implementation behind the process's shared NetworkState.
 */
#include "platform/services/NetworkState.h"

#include "platform/services/KernelNetworkState.h"

namespace platform {

std::shared_ptr<NetworkState> NetworkState::current() {
    return SharedInstance<NetworkState>::get([] { return std::make_shared<KernelNetworkState>(); });
}

}  // namespace platform
