#pragma once
// libcurl's process-wide set-up (curl_global_init), run once before the first
// handle is made. CurlEasy calls it; nothing else needs to. Any thread may
// call it; the first call does the work and the others wait for it. The
// set-up is kept for the life of the process. Throws CurlError when libcurl
// cannot initialise (the next call tries again).

namespace platform::curl {

class CurlGlobal {
public:
    static void ensureInitialized();
};

}  // namespace platform::curl
