/*
 * Keeps up to 250 open tables with their positions and turns record operations on them into table,
 * index and file calls. A position is a record number plus, under an index, a place in the index;
 * GoOrderPos sets both together, and a record number one above the count stands for the end.
 * Opening and creating go through the error handler's retry loop, while later failures are picked
 * up from the table's stored status by Check. Changing a record clears index_current, which stops
 * Field from answering out of index keys. Closing an area resets it whole, so opening or creating
 * into it begins with that.
 */
#include "services/workarea.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include "tables/fileio.h"
#include "tables/filenames.h"
#include "tables/parallel.h"
#include "tables/textimport.h"

namespace quendral {

namespace {

// The program's own tables and indexes go by their exact names.
std::string TablePath(std::string_view name) {
  return ExactPath(WithDefaultExtension(name, ".DBF"));
}

std::string IndexPath(std::string_view name) {
  return ExactPath(WithDefaultExtension(name, ".NTX"));
}

// True when the open descriptor and the name lead to the same file, by device and inode number.
// lstat looks at the name itself, so a symbolic link put in the file's place does not match even
// if it points to that file. A name that is gone gives false.
bool SameInode(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

// Field text is a slice of a record with no terminating zero, so it is copied before strtod reads
// it; at most 255 characters count. Leading blanks are skipped, and text without a number, such as
// an all-blank field, gives 0.
double NumberOf(std::string_view text) {
  char buffer[256];
  const size_t n = std::min(text.size(), sizeof buffer - 1);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return std::strtod(buffer, nullptr);
}

// A number right-aligned in `width` characters with `decimals` places,
// asterisks when it does not fit.
std::string NumberText(double value, int width, int decimals) {
  char buffer[400];
  // snprintf pads up to the width but never cuts, so a length above the width means the number
  // does not fit. With width 3 and no decimals, 7 gives two blanks and "7", while 1000 comes out
  // four long and becomes "***".
  int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  if (n < 0 || n > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(buffer, static_cast<size_t>(n));
}

// Without a blank, find gives npos and substr keeps the whole text, so a name that fills its field
// is returned uncut.
std::string_view UpToBlank(std::string_view text) { return text.substr(0, text.find(' ')); }

}  // namespace

void WorkAreas::SELECT(int area) {
  assert(area >= 1 && area <= kAreas);
  // The range is tested again because the assertion is gone in a build with NDEBUG; there a number
  // out of range leaves the current area as it was.
  if (area >= 1 && area <= kAreas) current_ = area;
}

std::unique_ptr<Table> WorkAreas::OpenTable(const std::string& path, const SourceLocation& where) {
  // A second opening of a file reads what the first has written so far.
  for (WorkArea& area : areas_)
    if (area.table && area.table->path() == path && !area.table->Flush()) Check(*area.table, where);
  return errors_.Retrying(path, where, [&](IoStatus& status) -> std::unique_ptr<Table> {
    // A table this run created is opened again through the descriptor it
    // was created with, which a umask may have made the only one that can
    // write it.
    for (const Created& created : created_)
      if (created.path == path && SameInode(created.fd.fd, path)) {
        // A duplicate goes to the table, so the descriptor in created_ stays with this class and
        // can serve later openings of the same path.
        const int fd = ::fcntl(created.fd.fd, F_DUPFD_CLOEXEC, 0);
        if (fd < 0) {
          status = {kOpenError, errno};
          return nullptr;
        }
        return Table::Open(fd, path, clock_.Today(), status);
      }
    return Table::Open(path, clock_.Today(), status);
  });
}

std::unique_ptr<Table> WorkAreas::CreateTable(const std::string& path,
                                              const std::vector<FieldDef>& fields,
                                              const SourceLocation& where) {
  std::unique_ptr<Table> table = errors_.Retrying(path, where, [&](IoStatus& status) {
    return Table::Create(path, fields, clock_.Today(), status);
  });
  // An earlier entry for this path belongs to the table just replaced. It goes before the new one
  // is added, so a path has at most one entry.
  std::erase_if(created_, [&](const Created& created) { return created.path == path; });
  const int fd = ::fcntl(table->fd(), F_DUPFD_CLOEXEC, 0);
  // Failing to duplicate is no error here: without an entry, OpenTable opens the file by its path.
  if (fd >= 0) created_.emplace_back(path, fd);
  return table;
}

void WorkAreas::LockFolder(const SourceLocation& where) {
  if (folder_lock_.fd >= 0) return;  // held since an earlier call
  // "another run is using this folder" names none; a folder that cannot
  // be opened or locked is named, as the system names the current folder.
  errors_.RetryingStep(where, [&]() -> FileStatus {
    const IoStatus status = quendral::LockFolder(".", folder_lock_);
    if (status.ok() || status.code == StatusCode::kFolderInUse) return {status, ""};
    std::error_code unknown;
    // The overload with an error code does not throw when the current folder cannot be determined;
    // the message then names it ".".
    const std::filesystem::path folder = std::filesystem::current_path(unknown);
    return {status, unknown ? std::string(".") : folder.string()};
  });
}

void WorkAreas::LockFolderOf(const std::string& path, const SourceLocation& where) {
  const std::string folder = FolderOf(path);
  // The current folder's lock is held already: a second descriptor of it
  // would find it taken, by this very run.
  if (other_folder_lock_.fd >= 0 || SameFile(folder.c_str(), ".")) return;
  errors_.RetryingStep(where, [&]() -> FileStatus {
    return {quendral::LockFolder(folder.c_str(), other_folder_lock_), folder};
  });
}

// Takes ownership of the table and puts the area at record 1. In an empty table that is already
// past the end, since 1 is greater than the count of 0.
void WorkAreas::Put(WorkArea& area, std::unique_ptr<Table> table, const SourceLocation& where) {
  CloseArea(area, where);
  area.table = std::move(table);
  area.recno = 1;
}

void WorkAreas::USE(std::string_view name, const SourceLocation& where) {
  // The old table is closed before the new one is opened, so naming the same file again reads it
  // after its close. The close inside Put then finds an empty area and does nothing.
  CloseArea(Area(), where);
  Put(Area(), OpenTable(TablePath(name), where), where);
}

void WorkAreas::CloseArea(WorkArea& area, const SourceLocation& where) {
  // The table is taken out and the area reset before Close can fail, so an exit through the error
  // handling leaves an empty area and not one with a half-closed table. The local pointer keeps
  // the table alive for its path in the message. The reset also drops the index, the position and
  // the result of the last SEEK.
  std::unique_ptr<Table> table = std::move(area.table);
  area = WorkArea{};
  if (!table) return;
  IoStatus status = table->Close();
  if (!status.ok()) errors_.Fail(status, table->path(), where);
}

void WorkAreas::Close(const SourceLocation& where) { CloseArea(Area(), where); }

void WorkAreas::CloseAll(const SourceLocation& where) {
  current_ = 1;
  for (WorkArea& area : areas_) CloseArea(area, where);
  // Comes after the areas are closed, as OpenTable may need these descriptors for as long as the
  // tables are in use.
  created_.clear();
}

void WorkAreas::CreateStructure(std::string_view name, const SourceLocation& where) {
  static const std::vector<FieldDef> kStructure = {{"FIELD_NAME", 'C', 10, 0},
                                                   {"FIELD_TYPE", 'C', 1, 0},
                                                   {"FIELD_LEN", 'N', 3, 0},
                                                   {"FIELD_DEC", 'N', 3, 0}};
  CloseArea(Area(), where);
  Put(Area(), CreateTable(TablePath(name), kStructure, where), where);
}

// Turns the records of a structure table into field definitions. The table is held by a local
// pointer and never placed in a work area, so no area's position changes.
std::vector<FieldDef> WorkAreas::ReadStructure(std::string_view structure,
                                               const SourceLocation& where) {
  const std::string path = TablePath(structure);
  std::unique_ptr<Table> table = OpenTable(path, where);
  const int name = table->FieldIndex("FIELD_NAME"), type = table->FieldIndex("FIELD_TYPE");
  const int length = table->FieldIndex("FIELD_LEN"), decimals = table->FieldIndex("FIELD_DEC");
  if (name < 0 || type < 0 || length < 0 || decimals < 0)
    Fail("not a structure table", path, 0, where);
  // Gives a view into the record's own bytes at the field's offset, over its full width. The name
  // is copied into a string and the numbers are converted before the next record is fetched.
  auto value = [&](const char* record, int field) {
    const FieldInfo& info = table->fields()[static_cast<size_t>(field)];
    return std::string_view(record + info.offset, static_cast<size_t>(info.def.length));
  };
  std::vector<FieldDef> fields;
  for (uint32_t recno = 1; recno <= table->RecordCount(); ++recno) {
    const char* record = table->Record(recno);
    if (!record) Check(*table, where);
    fields.push_back({std::string(UpToBlank(value(record, name))), value(record, type)[0],
                      static_cast<int>(NumberOf(value(record, length))),
                      static_cast<int>(NumberOf(value(record, decimals)))});
  }
  return fields;
}

void WorkAreas::CreateFrom(std::string_view name, std::string_view structure,
                           const SourceLocation& where) {
  // The structure table may be the one open in this area; closing it first lets ReadStructure see
  // what was stored in it. The fields are read in full before CreateTable runs, so a file that is
  // not a structure table ends the call with the target untouched.
  CloseArea(Area(), where);
  const std::vector<FieldDef> fields = ReadStructure(structure, where);
  Put(Area(), CreateTable(TablePath(name), fields, where), where);
}

// Finds a field's position in the table, and serves as the check for an open table too: callers
// may use area.table once it has returned, because Fail does not come back.
int WorkAreas::FieldOf(WorkArea& area, std::string_view field, const SourceLocation& where) {
  if (!area.table) Fail("no table in use", field, 0, where);
  const int index = area.table->FieldIndex(field);
  if (index < 0) Fail("field not found", field, 0, where);
  return index;
}

// Gives the current record's bytes for writing, or null past the last record, which callers take
// as nothing to do. A null from the table itself is a failure and goes to Check instead.
char* WorkAreas::CurrentRecordForChange(WorkArea& area, const SourceLocation& where) {
  if (!area.table) Fail("no table in use", "", 0, where);
  if (area.recno < 1 || area.recno > area.table->RecordCount()) return nullptr;
  char* record = area.table->MutableRecord(area.recno);
  if (!record) Check(*area.table, where);
  // The caller is about to write, and the index keys keep the old value. Left set, this flag would
  // let Field return the key from before the change.
  area.index_current = false;
  return record;
}

void WorkAreas::AppendBlank(const SourceLocation& where) {
  WorkArea& area = Area();
  if (!area.table) Fail("no table in use", "", 0, where);
  if (!area.table->AppendBlank()) Check(*area.table, where);
  area.recno = area.table->RecordCount();
  // The new record has no entry in the index, so the entry at order_pos no longer stands for the
  // current record.
  area.index_current = false;
}

void WorkAreas::Store(std::string_view field, std::string_view value, const SourceLocation& where) {
  WorkArea& area = Area();
  const int index = FieldOf(area, field, where);
  const FieldInfo& info = area.table->fields()[static_cast<size_t>(index)];
  char* record = CurrentRecordForChange(area, where);
  if (!record) return;
  const size_t width = static_cast<size_t>(info.def.length);
  const size_t n = std::min(value.size(), width);
  char* to = record + info.offset;
  // memmove, since the value may be a view that Field gave of this very record and so overlap the
  // target. The rest is then filled with blanks: "AB" in a field of width 5 is stored as "AB" and
  // three blanks.
  if (n > 0) std::memmove(to, value.data(), n);
  std::memset(to + n, ' ', width - n);
}

void WorkAreas::Store(std::string_view field, double value, const SourceLocation& where) {
  WorkArea& area = Area();
  const int index = FieldOf(area, field, where);
  const FieldDef& def = area.table->fields()[static_cast<size_t>(index)].def;
  if (def.type != 'N') Fail("data type mismatch", field, 0, where);
  // The text is already exactly as wide as the field, asterisks included, so the text version of
  // Store neither cuts nor pads it.
  Store(field, NumberText(value, def.length, def.decimals), where);
}

std::string_view WorkAreas::Field(int area_number, std::string_view field,
                                  const SourceLocation& where) {
  assert(area_number >= 1 && area_number <= kAreas);
  WorkArea& area = areas_[static_cast<size_t>(area_number)];
  const int index = FieldOf(area, field, where);
  // The key of the current index entry is the field's own value as long as
  // the table is unchanged since the index was built; no record read needed.
  if (area.index && area.index_current && index == area.index_field &&
      area.order_pos < area.index->size())
    return area.index->Key(area.order_pos);
  const FieldInfo& info = area.table->fields()[static_cast<size_t>(index)];
  // The blank record is the default, so a position past the end reads as blanks through the same
  // offset and length as a real record.
  const char* record = area.table->BlankRecord();
  if (area.recno >= 1 && area.recno <= area.table->RecordCount()) {
    record = area.table->Record(area.recno);
    if (!record) Check(*area.table, where);
  }
  return {record + info.offset, static_cast<size_t>(info.def.length)};
}

double WorkAreas::FieldNumber(std::string_view field, const SourceLocation& where) {
  return NumberOf(Field(field, where));
}

void WorkAreas::ImportText(std::string_view file, const TextImport::LineDone& done,
                           const SourceLocation& where) {
  WorkArea& area = Area();
  if (!area.table) Fail("no table in use", "", 0, where);
  Table& table = *area.table;
  const std::string path(file);
  int fd = -1;
  errors_.Retrying(path, where, [&](IoStatus& status) {
    status = OpenRegular(path.c_str(), O_RDONLY, fd, /*follow_links=*/true);
    return status.ok();
  });
  // Owns the descriptor from here on, so it is closed on each way out, including an exit through
  // the error handling.
  FileCloser closer{fd};
  BeforePass();
  std::vector<char> block(kImportBlock);
  TextImport import(table, done);
  const int error = ImportRest(fd, import, block);
  // Two failures are told apart: the returned error number concerns reading the text file and is
  // reported with its path, while a failure to add records is kept in the table's status and found
  // by Check.
  if (error != 0) errors_.Fail({StatusCode::kReadError, error}, path, where);
  Check(table, where);
  area.index_current = false;
  // At least 1, so importing an empty text into an empty table leaves record 1 of 0, which EOF_
  // reports as the end.
  area.recno = std::max<uint32_t>(table.RecordCount(), 1);
}

// Moves to a place in the index and takes the record number from it; needs both a table and an
// index. Places beyond the last entry are cut to the index size, which stands for the end. With 3
// entries and 3 records, place 5 becomes order_pos 3 and record 4, so EOF_ is true.
void WorkAreas::GoOrderPos(WorkArea& area, size_t pos) {
  area.order_pos = std::min(pos, area.index->size());
  area.recno = area.order_pos < area.index->size() ? area.index->RecNo(area.order_pos)
                                                   : area.table->RecordCount() + 1;
}

void WorkAreas::GoTop() {
  WorkArea& area = Area();
  if (!area.table) return;
  BeforePass();
  if (area.index)
    GoOrderPos(area, 0);
  else
    area.recno = 1;
}

void WorkAreas::SKIP(long count) {
  WorkArea& area = Area();
  if (!area.table) return;
  if (area.index) {
    // Worked out in a signed type, so that a step back past the start gives a negative number and
    // is held at 0: from place 1, SKIP(-4) gives -3 and ends on the first entry. GoOrderPos limits
    // the other end.
    const long pos = static_cast<long>(area.order_pos) + count;
    GoOrderPos(area, static_cast<size_t>(std::max(pos, 0L)));
    return;
  }
  // The range runs to one past the last record so that a walk can reach the end: with 10 records,
  // SKIP(5) from record 9 stops at 11. For an empty table both limits are 1.
  const long last = static_cast<long>(area.table->RecordCount());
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

void WorkAreas::INDEX_ON(std::string_view key, std::string_view file, const SourceLocation& where) {
  WorkArea& area = Area();
  const int field = FieldOf(area, key, where);
  if (area.table->fields()[static_cast<size_t>(field)].def.type != 'C')
    Fail("index key not a character field", key, 0, where);
  // The old index is let go before the new one is built, so the two are not held by the area at
  // the same time.
  area.index.reset();
  BeforePass();
  std::unique_ptr<KeyIndex> index = KeyIndex::Build(*area.table, field, key);
  if (!index) Check(*area.table, where);
  const std::string path = IndexPath(file);
  errors_.Retrying(path, where, [&](IoStatus& status) {
    status = index->Write(path);
    return status.ok();
  });
  // The index joins the area after it has been written to its file. Its keys match the table at
  // this moment, so Field may use them; the old search hint was a place in another index and
  // starts again at 0. GoOrderPos comes last because it reads area.index.
  area.index = std::move(index);
  area.index_field = field;
  area.index_current = true;
  area.seek_hint = 0;
  GoOrderPos(area, 0);
}

void WorkAreas::SetIndex(std::string_view file, const SourceLocation& where) {
  WorkArea& area = Area();
  if (!area.table) Fail("no table in use", "", 0, where);
  const std::string path = IndexPath(file);
  std::unique_ptr<KeyIndex> index =
      errors_.Retrying(path, where, [&](IoStatus& status) { return KeyIndex::Open(path, status); });
  // The index must be on a field this table has, with keys as long as that field is wide; keys of
  // 8 bytes do not go with a field of 10. The area keeps its former index until this test is
  // passed.
  const int field = area.table->FieldIndex(index->expression());
  if (field < 0 ||
      static_cast<size_t>(area.table->fields()[static_cast<size_t>(field)].def.length) !=
          index->key_length())
    Fail("index does not match table", path, 0, where);
  area.index = std::move(index);
  area.index_field = field;
  // The file may be older than the table's last change: keys come from the records.
  area.index_current = false;
  area.seek_hint = 0;
  GoOrderPos(area, 0);
}

void WorkAreas::SEEK(std::string_view value, const SourceLocation& where) {
  WorkArea& area = Area();
  if (!area.table || !area.index) Fail("no index in use", "", 0, where);
  const size_t pos = area.index->LowerBound(value, area.seek_hint);
  // Kept even when nothing matches: the hint is where the next search starts looking, apart from
  // order_pos, which a failed search sends to the end.
  area.seek_hint = pos;
  area.found = area.index->Matches(pos, value);
  GoOrderPos(area, area.found ? pos : area.index->size());
}

// Does nothing while the table's status is good, so it can follow a call that reports failure by
// null or false as well as a whole pass such as an import.
void WorkAreas::Check(const Table& table, const SourceLocation& where) {
  const IoStatus& status = table.status();
  if (!status.ok()) errors_.Fail(status, table.path(), where);
}

void WorkAreas::Fail(std::string_view what, std::string_view file, int error,
                     const SourceLocation& where) {
  errors_.Fail(ErrorText(what, file, error, where));
}

namespace {

// Returns the error number itself and not -1, which lets the parallel version gather results
// without reading errno afterwards from another thread.
int Erase(const char* name) { return ::unlink(name) == 0 || errno == ENOENT ? 0 : errno; }

}  // namespace

// The copy supplies the terminating zero that unlink needs and a string_view does not promise.
int ERASE(std::string_view name) { return Erase(std::string(name).c_str()); }

std::vector<int> ERASE(std::span<const char* const> names) {
  std::vector<int> errors(names.size());
  // Each task writes only the element with its own index in a vector sized beforehand, so the
  // tasks need no lock and the results keep the order of the names.
  ParallelFor(names.size(), UsableCpus(), [&](size_t i) { errors[i] = Erase(names[i]); });
  return errors;
}

}  // namespace quendral
