/*
 * Keeps a separate cursor for each area, moving by record number or, once SetIndex has given the
 * area an order, by position in the index. USE must come before SetIndex, and SetIndex before
 * SEEK. In an indexed area the moves end in GoOrderPos, which derives the record number from the
 * position; past the last entry it is the record count plus one, the value EOF_ tests for.
 */
#include "tables/workarea.h"

#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>

#include "tables/filenames.h"
#include "tables/parallel.h"
#include "tables/structure.h"

namespace quendral {

namespace {

// The program's own tables and indexes go by their exact names.
std::string TablePath(std::string_view name) {
  return ExactPath(WithDefaultExtension(name, ".DBF"));
}

std::string IndexPath(std::string_view name) {
  return ExactPath(WithDefaultExtension(name, ".NTX"));
}

}  // namespace

void WorkAreas::SELECT(int area) {
  assert(area >= 1 && area <= kAreas);
  // With asserts compiled out, a number out of range leaves the current area as it was.
  if (area >= 1 && area <= kAreas) current_ = area;
}

FileStatus WorkAreas::USE(std::string_view name) {
  WorkArea& area = Area();
  // The old table and index go before the open is tried, so after a failed USE the area has no
  // table: EOF_ is true and LASTREC gives 0.
  area = WorkArea{};
  const std::string path = TablePath(name);
  IoStatus status;
  area.table = Table::Open(path, today_, status);
  if (!area.table) return {status, path};
  area.recno = 1;
  return {};
}

FileStatus WorkAreas::SetIndex(std::string_view file) {
  WorkArea& area = Area();
  assert(area.table);
  const std::string path = IndexPath(file);
  IoStatus status;
  std::unique_ptr<KeyIndex> index = KeyIndex::Open(path, status);
  if (!index) return {status, path};
  const int field = area.table->FieldIndex(index->expression());
  // The key must be one whole field: the expression names it and the widths agree. The area takes
  // the index only after this check, so a failure leaves the earlier order and position in place.
  if (field < 0 ||
      static_cast<size_t>(area.table->fields()[static_cast<size_t>(field)].def.length) !=
          index->key_length())
    return {{StatusCode::kNotAnIndex, 0, "not built on a field of " + area.table->path()}, path};
  area.index = std::move(index);
  // The hint is a position in the index just replaced and means nothing in the new one.
  area.seek_hint = 0;
  GoOrderPos(area, 0);
  return {};
}

void WorkAreas::CloseAll() {
  current_ = 1;
  for (WorkArea& area : areas_) area = WorkArea{};
}

void WorkAreas::GoOrderPos(WorkArea& area, size_t pos) {
  area.order_pos = std::min(pos, area.index->size());
  area.recno = area.order_pos < area.index->size() ? area.index->RecNo(area.order_pos)
                                                   : area.table->RecordCount() + 1;
}

void WorkAreas::GoTop() {
  WorkArea& area = Area();
  if (!area.table) return;
  if (area.index)
    GoOrderPos(area, 0);
  else
    area.recno = 1;
}

void WorkAreas::SKIP(long count) {
  WorkArea& area = Area();
  if (!area.table) return;
  if (area.index) {
    const long pos = static_cast<long>(area.order_pos) + count;
    // SKIP(-5) at position 2 gives -3, raised to 0 before the cast to an unsigned type; GoOrderPos
    // limits the other end.
    GoOrderPos(area, static_cast<size_t>(std::max(pos, 0L)));
    return;
  }
  const long last = static_cast<long>(area.table->RecordCount());
  // With 10 records, SKIP(5) at record 9 gives 14, cut to 11, the place past the end.
  area.recno =
      static_cast<uint32_t>(std::clamp(static_cast<long>(area.recno) + count, 1L, last + 1));
}

bool WorkAreas::EOF_() const {
  const WorkArea& area = Area();
  return !area.table || area.recno > area.table->RecordCount();
}

long WorkAreas::LASTREC() const {
  const WorkArea& area = Area();
  return area.table ? static_cast<long>(area.table->RecordCount()) : 0;
}

std::string_view WorkAreas::Field(int area_number, std::string_view field) {
  assert(area_number >= 1 && area_number <= kAreas);
  WorkArea& area = areas_[static_cast<size_t>(area_number)];
  assert(area.table);
  const int index = area.table->FieldIndex(field);
  assert(index >= 0);
  const char* record = nullptr;
  if (area.recno >= 1 && area.recno <= area.table->RecordCount())
    record = area.table->Record(area.recno);
  // A null record, from a position outside the table or a failed read, becomes the blank one, so
  // the caller still gets the field's full width.
  return FieldText(record ? record : area.table->BlankRecord(),
                   area.table->fields()[static_cast<size_t>(index)]);
}

void WorkAreas::SEEK(std::string_view value) {
  WorkArea& area = Area();
  assert(area.table && area.index);
  const size_t pos = area.index->LowerBound(value, area.seek_hint);
  area.seek_hint = pos;
  area.found = area.index->Matches(pos, value);
  // A miss goes to the index's size, which makes EOF_ true.
  GoOrderPos(area, area.found ? pos : area.index->size());
}

FileStatus WorkAreas::status() const {
  const WorkArea& area = Area();
  if (!area.table || area.table->status().ok()) return {};
  return {area.table->status(), area.table->path()};
}

namespace {

int Erase(const char* name) { return ::unlink(name) == 0 || errno == ENOENT ? 0 : errno; }

}  // namespace

int ERASE(std::string_view name) { return Erase(std::string(name).c_str()); }

std::vector<int> ERASE(std::span<const char* const> names) {
  std::vector<int> errors(names.size());
  // Each task writes only its own element of `errors`, so the results need no lock.
  ParallelFor(names.size(), UsableCpus(), [&](size_t i) { errors[i] = Erase(names[i]); });
  return errors;
}

}  // namespace quendral
