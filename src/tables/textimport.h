// The fixed-width text import: a text file read as lines, each line filling
// one new record of a table, its bytes laid over the fields in order.
//
// Byte rules:
//  - CR (13) and LF (10) each end a line; a CR LF pair, and an LF CR pair,
//    is one line end. So lists with CR, CR LF or LF line ends, and Unix
//    lines appended to a CR LF list, all read as lines.
//  - NUL (0) is dropped wherever it stands, a line end's pair included.
//  - A UTF-8 byte-order mark (EF BB BF) as the file's first three bytes is
//    dropped.
//  - Ctrl-Z (26) ends the file when fewer than kReadOnBytes bytes follow
//    it, or nothing but Ctrl-Z and NUL bytes (a record's padding, an end
//    mark). Otherwise the list goes on after it: the Ctrl-Z, with any
//    Ctrl-Z and NUL bytes after it, ends the line it stands in, as a line
//    end would (a CR, LF or pair right after it belongs to it), and
//    read_on_line() tells where. The physical end ends the file too.
//  - Every other byte is one character.
// A line's characters fill the record's fields from the first byte on,
// blanks staying behind the last; characters past the record's width are
// skipped up to the line's end. A line with characters but no line end
// still makes a record; an end of file before a line's first character
// makes none, while a line end always does.
//
// The importer is fed the file in blocks of any size and never holds a
// line: only the bytes after a Ctrl-Z, up to kReadOnBytes of them, wait
// until it is known whether the list goes on.
#pragma once

#include <array>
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

// A Ctrl-Z with at least this many bytes after it, not all of them Ctrl-Z
// or NUL, stands inside the list rather than at its end.
inline constexpr size_t kReadOnBytes = 128;

class TextImport {
 public:
  // Called with each record (its bytes, deletion flag first) once its line
  // is complete, before the record is written out.
  using LineDone = std::function<void(char* record)>;

  // `head_bytes` of a whole line's start (a multiple of kHeadStore, 0 for
  // none) are stored once more after its copy, kHeadStore bytes a store:
  // a reader that loads them next in such loads, as `done` may, then need
  // not wait for the copy's stores that one load would span.
  explicit TextImport(Table& table, LineDone done = {}, size_t head_bytes = 0)
      : table_(table),
        width_(table.RecordLength() - 1),
        done_(std::move(done)),
        head_bytes_(head_bytes) {}

  static constexpr size_t kHeadStore = 16;  // bytes of one vector store

  // Takes the next block of the file. False once the table failed
  // (table.status() says which); nothing more is taken then.
  bool Feed(const char* data, size_t size);
  // Takes the physical end of the file: completes a line no line end
  // closed; a Ctrl-Z still waiting for what follows it ended the file.
  void Finish();

  // The line (counted from 1 in this file) that the first Ctrl-Z the list
  // went on after stood in, or ended; 0 when there was none.
  uint32_t read_on_line() const { return read_on_line_; }

 private:
  // The bytes that a line end just read pairs with, dropped when next.
  enum class Pair : uint8_t { kNone, kLf, kCr, kEither };

  const char* Scan(const char* from, const char* to);
  const char* TakeBom(const char* from, const char* to);
  const char* AfterFileEnd(const char* from, const char* to);
  void Run(const char* from, const char* to);
  void StartFileEnd(char* line);
  bool Pairs(char c) const;
  void ReadOn();
  char* StartLine();
  char* CurrentLine();
  bool TakeLine(const char* from, const char* to);
  void EndLine(char* line);
  class RareByte;
  void TakeText(const char* from, const char* to, char* line, RareByte& nul);

  Table& table_;
  size_t width_;  // characters a record takes
  LineDone done_;
  size_t head_bytes_;
  bool in_line_ = false;
  bool stopped_ = false;
  uint32_t recno_ = 0;  // record of the line being read
  size_t filled_ = 0;   // characters of that line stored so far
  uint32_t lines_ = 0;  // lines of this file begun so far
  Pair pair_ = Pair::kNone;
  size_t bom_matched_ = 0;                 // bytes of a byte-order mark seen at the start
  bool at_start_ = true;                   // nothing but a byte-order mark's head taken yet
  bool after_file_end_ = false;            // a Ctrl-Z waits for what follows it
  size_t after_ = 0;                       // bytes seen after it
  bool text_after_ = false;                // one of them neither Ctrl-Z nor NUL
  std::array<char, kReadOnBytes> held_{};  // those from the first such byte on
  size_t held_size_ = 0;
  uint32_t mark_line_ = 0;  // the line the waiting Ctrl-Z stands in
  uint32_t read_on_line_ = 0;
};

// A list is read in blocks that stay in a core's second-level cache
// (512 KiB here) beside the table's window: a 1 MiB block did not.
inline constexpr size_t kImportBlock = size_t{256} << 10;

// Feeds `import` the file open on `fd`, from where it stands, a block at a time,
// until its text ends, the table fails or `stop` (when given) is set; ok,
// or a read error.
IoStatus ImportRest(int fd, TextImport& import, std::vector<char>& block,
                    const std::atomic<bool>* stop = nullptr);

}  // namespace quendral
