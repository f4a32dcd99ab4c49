// Work areas 1 to 250, each holding at most one open table with its index;
// one area is current (area 1 at start) and the table operations act on
// it. The default extension (".DBF" for tables, ".NTX" for indexes, ".TXT"
// for the text import) is added to a name whose last component has no dot.
// Tables and indexes are the program's own files, under their exact names;
// the text import's file is named by the user, and its letter case is
// matched as the file-name services do. Only regular files are opened.
//
// Failures go to the error handling: a file that cannot be opened or
// created shows "open error" and offers a retry (Y tries the same
// operation again, N ends the program with status 1); every other failure
// (a read or write error, a full disk, a full table, a bad file, an
// unknown field) shows its message and ends the program with status 1.
// Each message names the routine and line of the call, taken from the
// `where` argument's default, and the cause in words.
//
// A field value read (a std::string_view) stays valid until the next call on
// the same area.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "services/clock.h"
#include "services/errors.h"
#include "tables/fileio.h"
#include "tables/keyindex.h"
#include "tables/table.h"
#include "tables/textimport.h"

namespace quendral {

class WorkAreas {
 public:
  static constexpr int kAreas = 250;

  WorkAreas(ErrorHandler& errors, Clock& clock) : errors_(errors), clock_(clock) {}
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Called before work that passes over a whole table (an import, an index
  // build, a walk from the first record), so the display can show what the
  // screen says before the program goes quiet for a while.
  void SetBeforePass(std::function<void()> hook) { before_pass_ = std::move(hook); }

  // Area `area` (1 to 250) becomes current.
  void SELECT(int area);
  int Selected() const { return current_; }

  // Takes the lock on the current folder that keeps a second run out of
  // its work files until this one ends; while another run holds it, row 0
  // says "another run is using this folder" and offers a retry.
  void LockFolder(const SourceLocation& where = SourceLocation::current());
  // Lets another run into the folder: for once this run's files are dealt
  // with, so that one started during the farewell need not wait.
  void UnlockFolder() { folder_lock_.Reset(); }
  // True from LockFolder to UnlockFolder: the work files in the folder are
  // this run's.
  bool HoldsFolder() const { return folder_lock_.fd >= 0; }

  // Closes the area's table and opens the named one at its first record.
  void USE(std::string_view name, const SourceLocation& where = SourceLocation::current());
  // Closes the current area's table and index.
  void Close(const SourceLocation& where = SourceLocation::current());
  // Closes every table in every area; area 1 becomes current. The
  // descriptors kept on the tables this run created are closed too, so
  // that erasing them frees their space at once.
  void CloseAll(const SourceLocation& where = SourceLocation::current());

  // Creates (or replaces) an empty structure table with the fields
  // FIELD_NAME (C 10), FIELD_TYPE (C 1), FIELD_LEN and FIELD_DEC (N 3) and
  // opens it in the current area.
  void CreateStructure(std::string_view name,
                       const SourceLocation& where = SourceLocation::current());
  // Creates (or replaces) an empty table with one field per record of the
  // structure table `structure`, in record order: named by FIELD_NAME up to
  // a blank, typed by the first letter of FIELD_TYPE, FIELD_LEN wide with
  // FIELD_DEC decimals. Opens it in the current area.
  void CreateFrom(std::string_view name, std::string_view structure,
                  const SourceLocation& where = SourceLocation::current());

  // Appends a record of blanks, which becomes current.
  void AppendBlank(const SourceLocation& where = SourceLocation::current());
  // Stores into a field of the current record: cut to the field's width or
  // padded with blanks; a number right-aligned with the field's decimals
  // (asterisks when it does not fit). Past the last record nothing changes.
  void Store(std::string_view field, std::string_view value,
             const SourceLocation& where = SourceLocation::current());
  void Store(std::string_view field, double value,
             const SourceLocation& where = SourceLocation::current());

  // A field of the current record at full width; blanks past the last record.
  std::string_view Field(std::string_view field,
                         const SourceLocation& where = SourceLocation::current()) {
    return Field(current_, field, where);
  }
  // A field of the current record of another area (area->field).
  std::string_view Field(int area, std::string_view field,
                         const SourceLocation& where = SourceLocation::current());
  // A numeric field's value; 0 when blank.
  double FieldNumber(std::string_view field,
                     const SourceLocation& where = SourceLocation::current());

  // Appends one record per line of the text file at path `file`, opened as
  // it stands (the caller has applied the name rules of tables/filenames.h;
  // the fixed-width text import's rules are in tables/textimport.h); the last record made becomes
  // current. `done`, when given, is called with each record's bytes once
  // its line is complete, and may change them.
  void ImportText(std::string_view file, const TextImport::LineDone& done = {},
                  const SourceLocation& where = SourceLocation::current());

  // Moves in the order of the index when there is one, else record order.
  void GoTop();
  void SKIP(long count = 1);
  // True past the last record, and in an area without a table.
  bool EOF_() const;
  long LASTREC() const;
  // The current record number; LASTREC() + 1 past the last record.
  long RECNO() const { return static_cast<long>(Area().recno); }

  // Indexes the current table on `key` (a field name) into a new index file,
  // which replaces the area's index as its order; goes to the first record.
  void INDEX_ON(std::string_view key, std::string_view file,
                const SourceLocation& where = SourceLocation::current());
  // Opens an existing index file as the current area's order.
  void SetIndex(std::string_view file, const SourceLocation& where = SourceLocation::current());
  // Goes to the first record in index order whose key starts with `value`
  // (unsigned bytes over min(key length, value length)); FOUND() tells
  // whether there was one; without one the area is past its last record.
  void SEEK(std::string_view value, const SourceLocation& where = SourceLocation::current());
  bool FOUND() const { return Area().found; }

 private:
  struct WorkArea {
    std::unique_ptr<Table> table;
    std::unique_ptr<KeyIndex> index;
    int index_field = -1;        // the field the index is built on
    bool index_current = false;  // no change to the table since the index was built
    uint32_t recno = 0;
    size_t order_pos = 0;  // position in the index
    size_t seek_hint = 0;  // where the last SEEK ended
    bool found = false;
  };

  WorkArea& Area() { return areas_[static_cast<size_t>(current_)]; }
  const WorkArea& Area() const { return areas_[static_cast<size_t>(current_)]; }
  std::unique_ptr<Table> OpenTable(const std::string& path, const SourceLocation& where);
  std::unique_ptr<Table> CreateTable(const std::string& path, const std::vector<FieldDef>& fields,
                                     const SourceLocation& where);
  std::vector<FieldDef> ReadStructure(std::string_view structure, const SourceLocation& where);
  void Put(WorkArea& area, std::unique_ptr<Table> table, const SourceLocation& where);
  void CloseArea(WorkArea& area, const SourceLocation& where);
  void GoOrderPos(WorkArea& area, size_t pos);
  int FieldOf(WorkArea& area, std::string_view field, const SourceLocation& where);
  char* CurrentRecordForChange(WorkArea& area, const SourceLocation& where);
  void Check(const Table& table, const SourceLocation& where);
  [[noreturn]] void Fail(std::string_view what, std::string_view file, int error,
                         const SourceLocation& where);

  void BeforePass() {
    if (before_pass_) before_pass_();
  }

  ErrorHandler& errors_;
  Clock& clock_;
  std::function<void()> before_pass_;
  std::array<WorkArea, kAreas + 1> areas_;  // [0] unused
  int current_ = 1;
  // Every table created by this run, with a descriptor kept open on it.
  struct Created {
    Created(std::string p, int descriptor) : path(std::move(p)), fd(descriptor) {}
    std::string path;
    FileCloser fd;
  };
  std::vector<Created> created_;
  FileCloser folder_lock_;
};

// Erases the file of exactly that name: 0, or the system's error number
// when it stays (a name that is already gone counts as erased).
int ERASE(std::string_view name);
// Erases each of `names` as ERASE does, several at once: the system frees
// the pages a large file holds as it erases it, which takes a while, and
// that work is shared by the CPUs the process may run on. Gives ERASE's
// result for each name, in their order.
std::vector<int> ERASE(std::span<const char* const> names);

}  // namespace quendral
