/*
 * Forwards parser setup and teardown to the player core, keeping no state of its own.
 */
#include "playback/ZKUPlaylistsParserManager.h"

#include "ZKXPlayer/Playlists/ParserLifecycle.h"

void ZKUPlaylistsParserManager::initializeParsers() {
    ZKX::Player::Playlists::InitializeParsers();
}

void ZKUPlaylistsParserManager::terminateParsers() {
    ZKX::Player::Playlists::CleanupParsers();
}
