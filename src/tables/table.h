// One open table file (.DBF): fixed-width fields, records reached through a
// window of whole records held in memory.
//
// File layout (docs/formats.md has the same):
//   header, 32 bytes: version 3; last update YY (since 1900), MM, DD; uint32
//     record count; uint16 header length; uint16 record length; 20 zeros.
//   one 32-byte descriptor per field: name (11 bytes, NUL-padded), type
//     ('C' or 'N'), 4 zeros, length, decimals, 14 zeros.
//   0x0D, then the records: a deletion flag (' ') and the fields in order.
//   0x1A after the last record.
// All integers little-endian. The header's record count is brought up to
// date whenever records are written out; the end mark by Flush and Close.
// A table holds at most 0xFFFFFFFF records (the count's limit): an append
// past it fails with "table full".
//
// Errors are values: the first failure is kept in status() and every later
// call that needs the file does nothing; the caller checks after each call.
#pragma once

#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/status.h"

namespace quendral {

struct FieldDef {
  std::string name;  // up to 10 characters
  char type;         // 'C' character or 'N' numeric
  int length;        // 1 to 255
  int decimals;      // numeric only
};

struct FieldInfo {
  FieldDef def;
  size_t offset;  // from the start of the record, deletion flag included
};

class Table {
 public:
  // Makes an empty table file anew (CreateNew: a file under the name is
  // replaced, never written through).
  static std::unique_ptr<Table> Create(const std::string& path, const std::vector<FieldDef>& fields,
                                       CivilDate today, IoStatus& status);
  // Opens an existing table file for reading and writing. Neither opens
  // anything but a regular file.
  static std::unique_ptr<Table> Open(const std::string& path, CivilDate today, IoStatus& status);
  // Opens the table file already open on `fd` (for reading and writing),
  // which the table then owns, failure or not.
  static std::unique_ptr<Table> Open(int fd, const std::string& path, CivilDate today,
                                     IoStatus& status);
  // Closes as Close does, ignoring errors.
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  // Writes out the window, the header and the end mark, and closes the file.
  IoStatus Close();

  const std::string& path() const { return path_; }
  // The table's descriptor, valid while it is open.
  int fd() const { return fd_; }
  uint32_t RecordCount() const { return record_count_; }
  size_t RecordLength() const { return record_length_; }
  const std::vector<FieldInfo>& fields() const { return fields_; }
  // Index into fields() of the field of that name (letter case ignored), or -1.
  int FieldIndex(std::string_view name) const;
  const IoStatus& status() const { return status_; }

  // The bytes of record `recno` (1 to RecordCount()), valid until the next
  // call on this table; nullptr after a failure. Reads that follow each other
  // in record order are served from large blocks.
  const char* Record(uint32_t recno);
  // The same for changing the record in place; the change is written back.
  char* MutableRecord(uint32_t recno);
  // A new last record of blanks; returns its bytes as MutableRecord does.
  char* AppendBlank();
  // A new last record whose bytes are left as they were: the caller must
  // set every one of them before the next call on this table.
  char* AppendRecord();
  // A record of blanks, for reads past the end.
  const char* BlankRecord() const { return blank_.data(); }

  // Writes out everything changed, with the header and the end mark.
  bool Flush();

  // While on, a window full of appended records is written on a thread of
  // its own while the next one fills. Turning it off waits for that write;
  // false if it failed (status() says why).
  bool WriteBehind(bool on);

  // Copies records `first` to `first` + `count` - 1 into `to`, those in the
  // window from it and the others straight from the file, leaving the
  // window as it is: for passes that read a whole table on several threads
  // at once (no other call on the table meanwhile). Returns 0 or the error
  // number, which NoteReadError keeps as status().
  int ReadRecords(uint32_t first, uint32_t count, char* to) const;
  void NoteReadError(int error) { Fail(StatusCode::kReadError, error); }

  // A pass over the whole table: the records read with ReadRecords in
  // blocks of some 256 KiB, on up to `threads` threads, `use(first, count,
  // records)` called once per block (on any of them) unless `wanted(first,
  // count)` says the block is not needed. The blocks are allocated before
  // the threads start, fewer threads reading when memory runs short. False
  // after a read error, which status() then holds.
  using BlockWanted = std::function<bool(uint32_t first, uint32_t count)>;
  using BlockUse = std::function<void(uint32_t first, uint32_t count, const char* records)>;
  bool ReadInBlocks(size_t threads, const BlockWanted& wanted, const BlockUse& use);

 private:
  Table(int fd, std::string path, std::vector<FieldInfo> fields, uint32_t record_count,
        CivilDate today);
  bool Load(uint32_t recno);
  bool WriteWindow();
  bool WriteWindowBehind();
  bool Settle();
  bool WriteHeader();
  bool Fail(StatusCode code, int error);

  int fd_;
  std::string path_;
  std::vector<FieldInfo> fields_;
  size_t header_length_;
  size_t record_length_;
  uint32_t record_count_;
  CivilDate today_;
  bool changed_ = false;  // header and end mark need rewriting
  IoStatus status_;

  // The window: records first_ .. first_ + count_ - 1 in window_.
  std::vector<char> window_;
  size_t capacity_;  // records the window can hold
  uint32_t first_ = 1;
  uint32_t count_ = 0;
  bool dirty_ = false;
  std::vector<char> blank_;

  // The write behind: the window last handed over, and its write.
  bool write_behind_ = false;
  std::vector<char> spare_;
  std::future<int> pending_;
};

}  // namespace quendral
