/*
 * Turns status codes into the words of an error line and picks the two failures, an open error and
 * a folder in use, for which a retry is offered.
 */
#include "tables/status.h"

namespace quendral {

const char* StatusWords(StatusCode code) {
  // Without a default label the compiler can warn when a new code has no words here; a value
  // outside the enumeration falls through to "error".
  switch (code) {
    case StatusCode::kOk:
      return "ok";
    case StatusCode::kOpenError:
      return "open error";
    case StatusCode::kFolderInUse:
      return "another run is using this folder";
    case StatusCode::kReadError:
      return "read error";
    case StatusCode::kWriteError:
      return "write error";
    case StatusCode::kCloseError:
      return "close error";
    case StatusCode::kNotATable:
      return "not a table file";
    case StatusCode::kNotAnIndex:
      return "not an index file";
    case StatusCode::kBadStructure:
      return "bad structure";
    case StatusCode::kTableFull:
      return "table full";
    case StatusCode::kOutOfMemory:
      return "out of memory";
    case StatusCode::kNoList:
      // Ends in "in", so it reads whole only with a name after it.
      return "no list found in";
    case StatusCode::kDamagedArchive:
      return "damaged archive";
    case StatusCode::kUnreadable:
      return "unreadable member in";
    case StatusCode::kTooLarge:
      return "list too large";
  }
  return "error";
}

bool RetryOffered(StatusCode code) {
  return code == StatusCode::kOpenError || code == StatusCode::kFolderInUse;
}

}  // namespace quendral
