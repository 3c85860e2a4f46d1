#pragma once
// The modes of ui-demo besides the scenes: each takes the arguments after its option and answers the
// exit status.

#include <string>
#include <vector>

namespace uidemo {

// --l10n FORMAT [ARGS...]: prints the localised FORMAT filled with ARGS.
int runLocalization(const std::vector<std::string>& arguments);
// --open-url URL [--dry-run]: opens URL through the URL opener; prints "refused" when it may not be
// opened (and why on standard error: a malformed address, or a scheme not allowed), the argument
// vector as a JSON array with --dry-run, else "opened".
int runOpenUrl(const std::vector<std::string>& arguments);
// --sdk-demo [--sdk-log FILE]: calls every SDK stand-in as the launch sequence and a short session
// do, with identifiers from the configuration, and prints the call log's lines (also written to
// FILE, mode 0600).
int runSdkDemo(const std::vector<std::string>& arguments);

}  // namespace uidemo
