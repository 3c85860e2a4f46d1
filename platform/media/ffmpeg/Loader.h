#pragma once
// FFmpeg's libraries are opened when the first playback needs them, not
// linked: linked, they and the hundred-odd libraries they pull in would be
// mapped and relocated at the start of every program, also of the commands
// that never play. Loader.cpp defines every FFmpeg function the code calls,
// with the header's own prototype, as a forwarder to the same function of the
// library opened here. A forwarder called before a successful load ends the
// process with a message naming the function: call Library::load() (which
// calls loadLibraries()) where playback starts.
//
// Thread-safe; nothing here throws but std::bad_alloc.

#include <string>

namespace platform::ffmpeg {

// Opens libavutil, libswresample, libavcodec and libavformat of the major
// versions the code was compiled against and looks up every function the code
// calls. The first call does the work; the others wait for it and give its
// answer: empty once loaded, else "FFmpeg could not be loaded: " and the
// dynamic loader's reason.
const std::string& loadLibraries();

// Whether loadLibraries() succeeded; never loads.
bool librariesLoaded() noexcept;

// For the tests of a failed load: what loadLibraries() would answer if
// `formatLibrary` were libavformat's soname. The libraries it opens stay
// mapped, but the forwarders never use them: FFmpeg is still not loaded.
std::string loadFailureForTesting(const char* formatLibrary);

}  // namespace platform::ffmpeg
