#pragma once
// The one-time set-up and release of libxml2 for the XML playlist parsers.
//
// InitializeParsers runs on the main thread during launch, before any
// playlist operation; later calls do nothing. CleanupParsers releases
// libxml2's global state when the application is torn down; no playlist
// operation may run after it, and it leaves AreParsersInitialized true.
// All three are guarded by one process-wide mutex and may be called from any
// thread. Nothing throws.

namespace ZKX::Player::Playlists {

void InitializeParsers();
bool AreParsersInitialized();
void CleanupParsers();

}  // namespace ZKX::Player::Playlists
