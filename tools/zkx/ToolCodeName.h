#pragma once
// The constraint manager's delegate of the subcommands that call the web service.

#include <string>

#include "ZKXDataProvider/ZKXConstraintDelegate.h"

namespace zkx {

// The application's code name, as the application itself answers it.
class ToolCodeName : public ZKXConstraintDelegate {
public:
    std::string getAppCodeName() override { return "zirizorevu"; }
};

}  // namespace zkx
