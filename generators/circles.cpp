// Not built yet: the list row shows, the function does nothing.
#include "generators/registry.h"

namespace pixloom {

std::unique_ptr<FunctionModule> MakeCircles() { return nullptr; }

}  // namespace pixloom
