#include "run/phases.h"

namespace quendral {

void ExtractKeys(Context&) {}

}  // namespace quendral
