#include "run/phases.h"

namespace quendral {

void WriteReport(Context&) {}

}  // namespace quendral
