// The fixed-width text import: a text file read as lines, each line filling
// one new record of a table, its bytes laid over the fields in order.
//
// Byte rules: CR (13) ends a line; LF (10) and NUL (0) are dropped wherever
// they stand; Ctrl-Z (26) ends the file, as does its physical end. Every
// other byte is one character. A line's characters fill the record's fields
// from the first byte on, blanks staying behind the last; characters past
// the record's width are skipped up to the line's end. A line with
// characters but no CR still makes a record; an end of file before a line's
// first character makes none, while a CR always does.
//
// The importer is fed the file in blocks of any size and never holds a line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tables/table.h"

namespace quendral {

class TextImport {
 public:
  explicit TextImport(Table& table) : table_(table), width_(table.RecordLength() - 1) {}

  // Takes the next block of the file. False once the file's text has ended
  // (a Ctrl-Z) or the table failed (table.status() says which); nothing
  // more is taken then.
  bool Feed(const char* data, size_t size);

 private:
  char* StartLine();
  class RareByte;
  void TakeText(const char* from, const char* to, char* line, RareByte& nul);

  Table& table_;
  size_t width_;  // characters a record takes
  bool in_line_ = false;
  bool stopped_ = false;
  uint32_t recno_ = 0;  // record of the line being read
  size_t filled_ = 0;   // characters of that line stored so far
};

}  // namespace quendral
