#pragma once
// orbelin play [STATION] [--record] [--sink SINK] [--seconds N]
// orbelin search TEXT

#include <string>
#include <vector>

namespace orbelin {

using Args = std::vector<std::string>;

int runPlay(Args args);
int runSearch(const Args& args);

}  // namespace orbelin
