// The outcome of an operation on a file: ok, or a code that says what
// failed, with the system's error number. The error handling decides by
// the code (never by the words) whether the user is offered a retry.
#pragma once

#include <cstdint>
#include <string>

namespace quendral {

enum class StatusCode : uint8_t {
  kOk,
  kOpenError,    // the file could not be opened or created: retry offered
  kFolderInUse,  // another run holds the folder's lock: retry offered
  kReadError,
  kWriteError,  // a full disk among them
  kCloseError,
  kNotATable,     // a table file whose header does not make sense
  kNotAnIndex,    // the same for an index file
  kBadStructure,  // fields that no table can hold
  kTableFull,     // the header's record count is at its limit
  kOutOfMemory,
  kNoList,          // an archive with no one member to read as the list
  kDamagedArchive,  // an archive or member cut short, inconsistent, or failing its check
  kUnreadable,      // a member of a method or kind the program has no reader for
  kTooLarge,        // a list that would pass what is held of it in memory
};

// The code in words, as the error line shows it: "open error", ...
const char* StatusWords(StatusCode code);
// True for the failures the user can mend and then retry.
bool RetryOffered(StatusCode code);

// A value: it owns its words, so that a status kept or passed on stays
// whole whatever becomes of the object that failed.
struct IoStatus {
  StatusCode code = StatusCode::kOk;
  int error = 0;            // errno, 0 when none applies
  std::string reason = {};  // the cause in words when there is no errno; empty when none

  bool ok() const { return code == StatusCode::kOk; }
  bool retry_offered() const { return RetryOffered(code); }
  const char* what() const { return StatusWords(code); }
};

inline constexpr StatusCode kOpenError = StatusCode::kOpenError;

// A status with the name of the file it concerns (empty when ok).
struct FileStatus {
  IoStatus status;
  std::string file;

  bool ok() const { return status.ok(); }
};

}  // namespace quendral
