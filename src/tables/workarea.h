// Work areas 1 to 250, each holding at most one open table with its index;
// one area is current (area 1 at start) and the table verbs act on it. They
// read the tables and indexes the comparison engine wrote (those a stopped
// run leaves behind), through the engine's own Table and KeyIndex. The
// default extension (".DBF" for tables, ".NTX" for indexes) is added to a
// name whose last component has no dot; the names are exact otherwise.
//
// A failure comes back as a FileStatus naming the file, as the engine's do.
// A field value read (a std::string_view) stays valid until the next call
// on the same area; a record that cannot be read reads as blanks, and
// status() then says why.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/keyindex.h"
#include "tables/status.h"
#include "tables/table.h"

namespace quendral {

class WorkAreas {
 public:
  static constexpr int kAreas = 250;

  explicit WorkAreas(CivilDate today) : today_(today) {}
  WorkAreas(const WorkAreas&) = delete;
  WorkAreas& operator=(const WorkAreas&) = delete;

  // Area `area` (1 to 250) becomes current.
  void SELECT(int area);
  int Selected() const { return current_; }

  // Closes the area's table and opens the named one at its first record.
  FileStatus USE(std::string_view name);
  // Opens an existing index file as the current area's order, at its
  // first entry; its key expression names the field it was built on.
  FileStatus SetIndex(std::string_view file);
  // Closes every table in every area; area 1 becomes current.
  void CloseAll();

  // Moves in the order of the index when there is one, else record order.
  void GoTop();
  void SKIP(long count = 1);
  // True past the last record, and in an area without a table.
  bool EOF_() const;
  long LASTREC() const;
  // The current record number; LASTREC() + 1 past the last record.
  long RECNO() const { return static_cast<long>(Area().recno); }

  // A field of the current record at full width; blanks past the last
  // record. The field must be one of the table's.
  std::string_view Field(std::string_view field) { return Field(current_, field); }
  // A field of the current record of another area (area->field).
  std::string_view Field(int area, std::string_view field);

  // Goes to the first record in index order whose key starts with `value`
  // (unsigned bytes over min(key length, value length)); FOUND() tells
  // whether there was one; without one the area is past its last record.
  // The area must have an index.
  void SEEK(std::string_view value);
  bool FOUND() const { return Area().found; }

  // The first failure of a read in the current area; ok when none.
  FileStatus status() const;

 private:
  struct WorkArea {
    std::unique_ptr<Table> table;
    std::unique_ptr<KeyIndex> index;
    uint32_t recno = 0;
    size_t order_pos = 0;  // position in the index
    size_t seek_hint = 0;  // where the last SEEK ended
    bool found = false;
  };

  WorkArea& Area() { return areas_[static_cast<size_t>(current_)]; }
  const WorkArea& Area() const { return areas_[static_cast<size_t>(current_)]; }
  void GoOrderPos(WorkArea& area, size_t pos);

  CivilDate today_;
  std::array<WorkArea, kAreas + 1> areas_;  // [0] unused
  int current_ = 1;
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
