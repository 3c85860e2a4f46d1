#pragma once
// Where the application keeps its files, in place of the phone's sandbox
// directories. Thread-safe; nothing here throws.
//
// By default the folders follow the XDG base directories:
//   documents():  $XDG_DATA_HOME/kestar   (~/.local/share/kestar)
//   caches():     $XDG_CACHE_HOME/kestar  (~/.cache/kestar)
//   preferences(): $XDG_CONFIG_HOME/kestar (~/.config/kestar), the settings files
// ZKX_HOME=<dir> moves all three under <dir> (Documents, Caches, Preferences),
// which is how tests and tools get a home of their own.
//
// resources() is the deployment's resource folder (the packaged catalogue,
// service settings): $ZKX_RESOURCES_DIR, else "resources" beside the folder
// of the running executable (<build>/bin/../resources).

#include <filesystem>

namespace platform {

class Paths {
public:
    static std::filesystem::path documents();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();
    static std::filesystem::path resources();
};

}  // namespace platform
