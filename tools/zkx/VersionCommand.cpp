/*
 * Prints one JSON line with the tool's version and those of its libraries. The libavformat and
 * libxml2 values are macros fixed at compile time, while SQLite, curl and LAME are asked at run
 * time.
 */
#include <curl/curl.h>
#include <lame/lame.h>
#include <libavformat/version.h>
#include <libxml/xmlversion.h>
#include <sqlite3.h>

#include "tools/zkx/Command.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

int runVersion(zkx::Args) {
    zkx::emit({
        {"name", "zkx"},
        {"version", ZKX_VERSION},
        {"libavformat", LIBAVFORMAT_IDENT},
        {"sqlite", sqlite3_libversion()},
        {"curl", curl_version_info(CURLVERSION_NOW)->version},
        {"libxml2", LIBXML_DOTTED_VERSION},
        {"lame", get_lame_version()},
    });
    return 0;
}

zkx::Registration versionRegistration("version", "zkx version", runVersion);

}  // namespace
