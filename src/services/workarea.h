// Work areas 1 to 250, each holding at most one open table with its indexes.
#pragma once

#include "services/clock.h"
#include "services/errors.h"

namespace quendral {

class WorkAreas {
 public:
  WorkAreas(ErrorHandler& errors, Clock& clock) : errors_(errors), clock_(clock) {}
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Closes every table in every area; area 1 becomes current.
  void CloseAll() {}

 private:
  [[maybe_unused]] ErrorHandler& errors_;
  [[maybe_unused]] Clock& clock_;
};

}  // namespace quendral
