/*
 * Guards libxml2's global set-up and release with one mutex, and a flag that makes the set-up run
 * once however many threads ask for it.
 */
#include "ZKXPlayer/Playlists/ParserLifecycle.h"

#include <libxml/parser.h>
#include <libxml/xmlversion.h>

#include <mutex>

namespace ZKX::Player::Playlists {
namespace {

std::mutex parsersMutex;
bool parsersInitialized = false;

}  // namespace

void InitializeParsers() {
    std::lock_guard lock(parsersMutex);
    if (parsersInitialized) return;
    xmlInitParser();
    // Complains on the console when the library is older than 2.9.4.
    xmlCheckVersion(20904);
    parsersInitialized = true;
}

bool AreParsersInitialized() {
    std::lock_guard lock(parsersMutex);
    return parsersInitialized;
}

void CleanupParsers() {
    std::lock_guard lock(parsersMutex);
    // The flag stays set, so InitializeParsers will not set the library up again afterwards.
    xmlCleanupParser();
}

}  // namespace ZKX::Player::Playlists
