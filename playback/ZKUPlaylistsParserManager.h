#pragma once
// The application's hold on the playlist parsers' XML library: set up once at launch, released when
// the application is torn down (see ZKXPlayer/Playlists/ParserLifecycle.h).
//
// Threads: any thread. Nothing throws.

class ZKUPlaylistsParserManager {
public:
    // Sets the XML library up; later calls do nothing.
    static void initializeParsers();
    // Releases the XML library; no playlist may be parsed afterwards.
    static void terminateParsers();
};
