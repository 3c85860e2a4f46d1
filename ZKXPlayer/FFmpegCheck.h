#pragma once
// The shared check of the player core: an FFmpeg result of 0 or more passes; a
// negative one raises ZKX::Exception of the given domain and code, with
// FFmpeg's description of the result as the message. Any thread.

#include "ZKXPlayer/Exception.h"

namespace ZKX {

// Answers `result` when it is 0 or more; throws ZKX::Exception otherwise.
int checkFFmpegResult(int result, ExceptionDomain domain, int code);

}  // namespace ZKX
