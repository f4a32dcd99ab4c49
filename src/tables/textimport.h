// The fixed-width text import: a text file read as lines, each line filling
// one new record of a table, its bytes laid over the fields in order.
//
// Byte rules: CR (13) ends a line; LF (10) and NUL (0) are dropped wherever
// they stand; Ctrl-Z (26) ends the file, as does its physical end. A file
// with no CR before its end is read with LF as its line end instead: each
// LF ends a line as a CR otherwise does (LineEndProbe tells which). Every
// other byte is one character. A line's characters fill the record's fields
// from the first byte on, blanks staying behind the last; characters past
// the record's width are skipped up to the line's end. A line with
// characters but no line end still makes a record; an end of file before a
// line's first character makes none, while a line end always does.
//
// The importer is fed the file in blocks of any size and never holds a line.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "tables/table.h"

namespace quendral {

inline constexpr char kCarriageReturn = 13;
inline constexpr char kLineFeed = 10;

// Which byte ends the lines of a file, found from its first blocks: CR
// once a CR comes before any Ctrl-Z, else LF.
class LineEndProbe {
 public:
  // Takes the next block; true once the answer is known.
  bool Feed(const char* data, size_t size);
  // The answer; LF when the file ended with none known.
  char line_end() const { return line_end_; }

 private:
  bool known_ = false;
  char line_end_ = kLineFeed;
};

class TextImport {
 public:
  // Called with each record (its bytes, deletion flag first) once its line
  // is complete, before the record is written out.
  using LineDone = std::function<void(char* record)>;

  // `head_bytes` of a whole line's start (a multiple of kHeadStore, 0 for
  // none) are stored once more after its copy, kHeadStore bytes a store:
  // a reader that loads them next in such loads, as `done` may, then need
  // not wait for the copy's stores that one load would span.
  TextImport(Table& table, char line_end = kCarriageReturn, LineDone done = {},
             size_t head_bytes = 0)
      : table_(table),
        width_(table.RecordLength() - 1),
        line_end_(line_end),
        done_(std::move(done)),
        head_bytes_(head_bytes) {}

  static constexpr size_t kHeadStore = 16;  // bytes of one vector store

  // Takes the next block of the file. False once the file's text has ended
  // (a Ctrl-Z) or the table failed (table.status() says which); nothing
  // more is taken then.
  bool Feed(const char* data, size_t size);
  // Takes the physical end of the file: completes a line no line end closed.
  void Finish();

 private:
  char* StartLine();
  bool Dropped(char c) const { return c == '\0' || (c == kLineFeed && line_end_ != kLineFeed); }
  const char* FindLineByte(const char* from, const char* to) const;
  bool TakeLine(const char* from, const char* to);
  void EndLine(char* line);
  class RareByte;
  void TakeText(const char* from, const char* to, char* line, RareByte& nul);

  Table& table_;
  size_t width_;  // characters a record takes
  char line_end_;
  LineDone done_;
  size_t head_bytes_;
  bool in_line_ = false;
  bool stopped_ = false;
  uint32_t recno_ = 0;  // record of the line being read
  size_t filled_ = 0;   // characters of that line stored so far
};

// A list is read in blocks that stay in a core's second-level cache
// (512 KiB here) beside the table's window: a 1 MiB block did not.
inline constexpr size_t kImportBlock = size_t{256} << 10;

// Finds the line end of the file open on `fd` from its first blocks, read
// from its start again with `block`; 0, or the errno of a read that failed.
// A file that cannot be read from its start again keeps CR.
int ProbeLineEnd(int fd, std::vector<char>& block, char& line_end);

// Feeds `import` the rest of the file open on `fd`, a block at a time,
// until its text ends, the table fails or `stop` (when given) is set; 0,
// or the errno of a read that failed.
int ImportRest(int fd, TextImport& import, std::vector<char>& block,
               const std::atomic<bool>* stop = nullptr);

}  // namespace quendral
