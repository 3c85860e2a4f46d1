#pragma once
// Where the cross-selling library keeps its files: the folder "com.calderwood.cwcs2.v5" of the
// application's caches folder (platform::Paths::caches(), or the folder a program gave
// setCachesFolder), mode 0700, its files 0600 and each written as a whole, atomically.
//
// Thread-safe; nothing here throws but std::bad_alloc, and std::invalid_argument from writeArchive for
// a value a property list cannot hold.

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/storage/KeyedArchive.h"

class CWCrossSelling2Files {
public:
    static constexpr const char* kFolderName = "com.calderwood.cwcs2.v5";

    static constexpr const char* kState = "state.plist";
    static constexpr const char* kMatrix = "matrix.plist";
    static constexpr const char* kUserAttributes = "userAttributes.plist";
    static constexpr const char* kPendingPings = "pendingPings.plist";
    static constexpr const char* kPendingActions = "pendingActions.plist";
    // The device identifier of this installation, made once and kept.
    static constexpr const char* kDeviceIdentifier = "deviceIdentifier.plist";

    // The caches folder for the rest of the process (cwcsdemo --cache DIR); none goes back to
    // platform::Paths::caches(). Set it before the library starts.
    static void setCachesFolder(std::optional<std::filesystem::path> folder);
    static std::filesystem::path folder();
    // folder() / name.
    static std::filesystem::path file(const char* name);

    // Makes the folder (and the folders above it) when it is missing, and brings the folder back
    // to 0700 and the library's files to 0600 when they were found otherwise. A failure is not
    // reported: it shows later as failed writes, which leave the previous files in place.
    static void createFolder() noexcept;

    // The objects of the keyed archive `name` (the pending pings, the pending messages); none when
    // the file is missing or unreadable.
    static std::vector<platform::KeyedArchive::Object> readArchive(const char* name);
    // Writes `objects` as the keyed archive `name`; a failure is logged and leaves the previous file.
    static void writeArchive(const char* name, const std::vector<platform::KeyedArchive::Object>& objects);
};
