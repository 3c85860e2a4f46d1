/*
 * Gives SharedInstance the factory that makes the kernel's state, which current() returns unless
 * another was installed.
 */
#include "platform/network/NetworkState.h"

#include "platform/network/KernelNetworkState.h"

namespace platform {

std::shared_ptr<NetworkState> NetworkState::current() {
    return SharedInstance<NetworkState>::get([] { return std::make_shared<KernelNetworkState>(); });
}

}  // namespace platform
