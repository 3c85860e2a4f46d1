#pragma once
// One ping to the cross-selling service: its kind, the attributes it carries (filtered by the
// attribute matrix, with "p" set to the kind's identifier) and the cookie text the service set last.
//
//   kind  identifier  sent when
//   1     "pi"        the installation has no id yet
//   2     "ps"        a session starts
//   3     "pu"        the device attributes changed since the last ping
//   4     "pt"        an in-app message reports a button
//   5     "pk"        a push token is new
//   6     "pg"        a goal is reached the first time
//
// Attribute values are texts, numbers, booleans or null, the null marker of a value the installation
// lacks (it goes out as the key with an empty value). A ping is shared between the pending list and
// its connection: identity is the object's. Made and used on the library's queue. Throws
// std::bad_alloc.

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

#include "platform/storage/KeyedArchive.h"

class CWCrossSelling2AttributesMatrix;

class CWCrossSelling2Ping {
public:
    enum PingType : int {
        kUnknown = 0,  // a ping read back from the pending file
        kInitial = 1,
        kSession = 2,
        kUpdate = 3,
        kTracking = 4,
        kToken = 5,
        kGoal = 6,
    };

    std::string identifier;
    nlohmann::json attributes = nlohmann::json::object();
    std::string cookies;
    int pingType = kUnknown;

    // The ping of kind `type` carrying, of `baseAttributes`, the keys the matrix lists for the kind
    // (null for a listed key the base lacks) and "p"; none for a kind outside 1 to 6.
    static std::shared_ptr<CWCrossSelling2Ping> pingFromType(int type, const nlohmann::json& baseAttributes,
                                                             CWCrossSelling2AttributesMatrix& matrix,
                                                             std::string cookies);

    // "pi" ... "pg" for kinds 1 to 6; none for any other number.
    static std::optional<std::string> identifierFromType(int type);

    // "Ping <identifier>".
    std::string description() const { return "Ping " + identifier; }

    // The archived form kept in the pending-ping file: the identifier and the attributes only.
    static constexpr const char* kClassName = "CWCrossSelling2Ping";
    platform::KeyedArchive::Object archived() const;
    // A ping read back from the file, without cookie text and of kind kUnknown; none when the
    // object is not a ping with an identifier and attributes.
    static std::shared_ptr<CWCrossSelling2Ping> fromArchived(const platform::KeyedArchive::Object& object);
};
