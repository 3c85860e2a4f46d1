#pragma once
// HostResolver over getaddrinfo. Thread-safe; nothing throws.

#include "platform/device/HostResolver.h"

namespace platform {

class SystemHostResolver final : public HostResolver {
public:
    std::optional<Address> firstAddress(const std::string& node, const std::string& service) override;
};

}  // namespace platform
