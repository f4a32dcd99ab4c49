#include "run/phases.h"

namespace quendral {

void CreateWorkTables(Context&) {}

}  // namespace quendral
