/*
 * Keeps a table file of fixed-length records open and gives access to them through one window of
 * consecutive records in memory. Record and MutableRecord move the window by Load, AppendRecord
 * extends it at the table's end, and a changed window is written out before it is replaced. With
 * write-behind on, a full window of appended records goes to a background write while a second
 * buffer is filled. The first failure stays in the status and stops later loads, appends and
 * writes; Flush and Close bring the header and the end mark up to date.
 */
#include "tables/table.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "tables/fileio.h"
#include "tables/parallel.h"

namespace quendral {

namespace {

constexpr uint8_t kVersion = 3;
constexpr size_t kHeaderSize = 32;
constexpr size_t kDescriptorSize = 32;
constexpr size_t kNameSize = 11;
constexpr char kHeaderEnd = 0x0D;
constexpr char kFileEnd = 0x1A;
constexpr size_t kWindowBytes = size_t{1} << 20;
constexpr size_t kMaxFields = 1024;
constexpr uint32_t kMaxRecords = 0xFFFFFFFF;

// Offsets inside the 32-byte header and a field descriptor.
constexpr size_t kCountAt = 4, kHeaderLengthAt = 8, kRecordLengthAt = 10;
constexpr size_t kTypeAt = 11, kLengthAt = 16, kDecimalsAt = 17;

// Offsets start at 1, since byte 0 of a record belongs to no field. Lengths 10, 1, 3, 3 give
// offsets 1, 11, 12, 15 and a record of 18 bytes.
std::vector<FieldInfo> Lay(const std::vector<FieldDef>& defs) {
  std::vector<FieldInfo> fields;
  size_t offset = 1;
  for (const FieldDef& def : defs) {
    fields.push_back({def, offset});
    offset += static_cast<size_t>(def.length);
  }
  return fields;
}

// The limits are those of a descriptor: length and decimals take one byte each, and a name of at
// most 10 characters leaves a zero after it in its 11 bytes.
bool Valid(const FieldDef& def) {
  return !def.name.empty() && def.name.size() < kNameSize && def.length >= 1 && def.length <= 255 &&
         def.decimals >= 0 && def.decimals <= 255 && (def.type == 'C' || def.type == 'N');
}

// The field descriptors of a header; empty when they do not make sense.
std::vector<FieldDef> ParseFields(const unsigned char* descriptors, size_t size) {
  std::vector<FieldDef> defs;
  for (size_t at = 0; at + kDescriptorSize <= size; at += kDescriptorSize) {
    const unsigned char* d = descriptors + at;
    const char* name = reinterpret_cast<const char*>(d);
    // A name that fills all 11 bytes has no ending zero, hence strnlen; its size of 11 then fails
    // Valid, and one bad descriptor rejects the whole header.
    FieldDef def{std::string(name, strnlen(name, kNameSize)), static_cast<char>(d[kTypeAt]),
                 d[kLengthAt], d[kDecimalsAt]};
    if (!Valid(def)) return {};
    defs.push_back(std::move(def));
  }
  return defs;
}

}  // namespace

// Takes ownership of the descriptor, which Close gives back. Four fields make a header of 32 + 4 *
// 32 + 1 = 161 bytes.
Table::Table(int fd, std::string path, std::vector<FieldInfo> fields, uint32_t record_count,
             CivilDate today)
    : fd_(fd),
      path_(std::move(path)),
      fields_(std::move(fields)),
      header_length_(kHeaderSize + kDescriptorSize * fields_.size() + 1),
      record_length_(1),
      record_count_(record_count),
      today_(today) {
  for (const FieldInfo& f : fields_) record_length_ += static_cast<size_t>(f.def.length);
  // The window holds whole records only: with 18 bytes each, 1 MiB takes 58254.
  capacity_ = std::max<size_t>(1, kWindowBytes / record_length_);
  window_.resize(capacity_ * record_length_);
  blank_.assign(record_length_, ' ');
}

std::unique_ptr<Table> Table::Create(const std::string& path, const std::vector<FieldDef>& fields,
                                     CivilDate today, IoStatus& status) {
  // 1024 fields make a header of 32801 bytes, which still fits its 16-bit length in the file.
  if (fields.empty() || fields.size() > kMaxFields ||
      !std::all_of(fields.begin(), fields.end(), Valid)) {
    status = {StatusCode::kBadStructure, 0};
    return nullptr;
  }
  size_t record_length = 1;
  for (const FieldDef& def : fields) record_length += static_cast<size_t>(def.length);
  // The header keeps the record length in 16 bits. 257 fields of 255 bytes come to 65536 with byte
  // 0, one too many.
  if (record_length > 0xFFFF) {
    status = {StatusCode::kBadStructure, 0};
    return nullptr;
  }
  int fd;
  status = CreateNew(path.c_str(), O_RDWR, fd);
  if (!status.ok()) return nullptr;
  std::unique_ptr<Table> table(new Table(fd, path, Lay(fields), 0, today));
  // Nothing has been appended yet, so without this Flush would find nothing to do and the new file
  // would have no header.
  table->changed_ = true;
  if (!table->Flush()) {
    status = table->status_;
    return nullptr;
  }
  status = {};
  return table;
}

std::unique_ptr<Table> Table::Open(const std::string& path, CivilDate today, IoStatus& status) {
  int fd;
  status = OpenRegular(path.c_str(), O_RDWR, fd);
  return status.ok() ? Open(fd, path, today, status) : nullptr;
}

namespace {

// Reads `size` bytes of the header at `offset` of a file of `file_size`
// bytes. A file too short to hold them is no table (its content is what is
// wrong, so no reason is given); a read that fails is a read error, with
// the system's reason.
IoStatus ReadHeaderPart(int fd, off_t file_size, unsigned char* data, size_t size, off_t offset) {
  // Checked before reading, so that a short file is told apart from a failing disk.
  if (file_size < offset + static_cast<off_t>(size)) return {StatusCode::kNotATable, 0};
  if (const int error = ReadAll(fd, data, size, offset); error != 0)
    return {StatusCode::kReadError, error};
  return {};
}

}  // namespace

// Takes over `fd` whatever the outcome: until a Table owns it, `closer` closes it on each early
// return.
std::unique_ptr<Table> Table::Open(int fd, const std::string& path, CivilDate today,
                                   IoStatus& status) {
  FileCloser closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    status = {StatusCode::kReadError, errno};
    return nullptr;
  }
  unsigned char header[kHeaderSize];
  status = ReadHeaderPart(fd, st.st_size, header, sizeof header, 0);
  if (!status.ok()) return nullptr;
  // Set ahead of the checks, so that each plain return below reports it; the second header read
  // overwrites it, hence the same line again after that.
  status = {StatusCode::kNotATable, 0};
  if (header[0] != kVersion) return nullptr;
  const size_t header_length = GetU16(header + kHeaderLengthAt);
  // What is left without the fixed part and the end byte: a length of 65 leaves 32, one field,
  // while 33 or less leaves none and is refused.
  const size_t descriptors = header_length < kHeaderSize + 1 ? 0 : header_length - kHeaderSize - 1;
  if (descriptors == 0 || descriptors % kDescriptorSize != 0) return nullptr;
  std::vector<unsigned char> rest(descriptors + 1);
  status = ReadHeaderPart(fd, st.st_size, rest.data(), rest.size(), kHeaderSize);
  if (!status.ok()) return nullptr;
  status = {StatusCode::kNotATable, 0};
  if (rest.back() != kHeaderEnd) return nullptr;
  std::vector<FieldDef> defs = ParseFields(rest.data(), descriptors);
  if (defs.empty()) return nullptr;
  std::unique_ptr<Table> table(new Table(fd, path, Lay(defs), GetU32(header + kCountAt), today));
  // The table owns the descriptor from here on, and its destructor closes it if the next check
  // fails.
  closer.fd = -1;
  // The stored record length must equal the sum of the field lengths plus 1, or every record's
  // place in the file would be computed wrongly.
  if (table->record_length_ != GetU16(header + kRecordLengthAt)) return nullptr;
  status = {};
  return table;
}

// A failure is lost here; a caller that needs to know calls Close first, after which this does
// nothing.
Table::~Table() { (void)Close(); }

IoStatus Table::Close() {
  if (fd_ < 0) return status_;
  // The result may be ignored, because a failure is kept in status_ and the descriptor must be
  // closed either way. Flush also waits for a background write, which still uses the descriptor.
  Flush();
  if (::close(fd_) != 0 && status_.ok()) status_ = {StatusCode::kCloseError, errno};
  fd_ = -1;
  return status_;
}

int Table::FieldIndex(std::string_view name) const {
  // Names are nearly always written as stored; that test is the cheap one,
  // done inline since it runs several times per record of a pass.
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& field = fields_[i].def.name;
    if (field.size() != name.size()) continue;
    size_t at = 0;
    while (at < name.size() && field[at] == name[at]) ++at;
    if (at == name.size()) return static_cast<int>(i);
  }
  // Letter case is ignored only after the exact pass has failed, so an exact name wins over an
  // earlier one that differs in case.
  for (size_t i = 0; i < fields_.size(); ++i) {
    const std::string& field = fields_[i].def.name;
    if (field.size() == name.size() && strncasecmp(field.data(), name.data(), name.size()) == 0)
      return static_cast<int>(i);
  }
  return -1;
}

// The pointer leads into the window and holds only until a call that moves the window; null means
// no such record, or a failure.
const char* Table::Record(uint32_t recno) {
  if (recno < first_ || recno >= first_ + count_) {
    if (!Load(recno)) return nullptr;
  }
  return window_.data() + (recno - first_) * record_length_;
}

char* Table::MutableRecord(uint32_t recno) {
  const char* record = Record(recno);
  if (!record) return nullptr;
  // Marked before the caller changes anything, so the changes must be made before another call
  // moves the window: dirty_ has the records written, changed_ the header.
  dirty_ = true;
  changed_ = true;
  return const_cast<char*>(record);
}

char* Table::AppendBlank() {
  // AppendRecord leaves whatever bytes the window held before, so a caller that uses it directly
  // must fill the whole record, byte 0 included.
  char* record = AppendRecord();
  if (record) std::memcpy(record, blank_.data(), record_length_);
  return record;
}

char* Table::AppendRecord() {
  if (!status_.ok()) return nullptr;
  if (record_count_ == kMaxRecords) {
    Fail(StatusCode::kTableFull, 0);
    return nullptr;
  }
  // True when the window's last record is the table's last: first 1, count 3 and 3 records give 4
  // == 4. After a look at an earlier record it is false, and the window starts anew at the end.
  const bool window_at_end = first_ + count_ == record_count_ + 1;
  if (!window_at_end || count_ == capacity_) {
    if (!(write_behind_ && window_at_end ? WriteWindowBehind() : WriteWindow())) return nullptr;
    first_ = record_count_ + 1;
    count_ = 0;
  }
  char* record = window_.data() + count_ * record_length_;
  ++count_;
  ++record_count_;
  dirty_ = true;
  changed_ = true;
  return record;
}

// A read that continues where the window ends takes a whole block; any
// other read takes the one record, so that a walk in another order does
// not pull in blocks it will not use.
bool Table::Load(uint32_t recno) {
  if (!status_.ok() || recno < 1 || recno > record_count_) return false;
  // Worked out against the old window, before it is replaced.
  const bool continues = recno == first_ + count_;
  if (!WriteWindow()) return false;
  const uint32_t wanted = continues ? static_cast<uint32_t>(capacity_) : 1;
  // A block stops at the table's end: after a window of records 1 to 58254 in a table of 60000,
  // the next takes 1746.
  const uint32_t count = std::min(wanted, record_count_ - recno + 1);
  const off_t at = static_cast<off_t>(header_length_ + (recno - 1) * record_length_);
  int error = ReadAll(fd_, window_.data(), count * record_length_, at);
  if (error != 0) return Fail(StatusCode::kReadError, error);
  first_ = recno;
  count_ = count;
  return true;
}

// Changes neither the window nor the status, so that ReadInBlocks can call it from several
// threads; the error number is returned instead.
int Table::ReadRecords(uint32_t first, uint32_t count, char* to) const {
  // Subtracts where adding could overflow. Of 10 records, 3 from record 8 pass (7 > 7 is false), 4
  // do not (7 > 6).
  if (fd_ < 0 || first < 1 || count > record_count_ || first - 1 > record_count_ - count)
    return EINVAL;
  // Records in the window may not be written out yet: they are taken from
  // it, the others from the file.
  const uint32_t end = first + count;
  // Splits the range in three. For records 5 to 14 with 8 to 10 in the window, these are 8 and 11:
  // 5 to 7 come from the file, 8 to 10 from memory, 11 to 14 from the file. With no overlap one
  // file part takes the whole range.
  const uint32_t window_first = std::clamp(first_, first, end);
  const uint32_t window_end = std::clamp(first_ + count_, window_first, end);
  auto from_file = [&](uint32_t from, uint32_t until) {
    if (from == until) return 0;
    const off_t at = static_cast<off_t>(header_length_ + size_t{from - 1} * record_length_);
    return ReadAll(fd_, to + size_t{from - first} * record_length_,
                   size_t{until - from} * record_length_, at);
  };
  if (int error = from_file(first, window_first); error != 0) return error;
  if (window_end > window_first)
    std::memcpy(to + size_t{window_first - first} * record_length_,
                window_.data() + size_t{window_first - first_} * record_length_,
                size_t{window_end - window_first} * record_length_);
  return from_file(window_end, end);
}

// Blocks are handed to `use` in no fixed order across threads, and both callbacks may run on
// several at once. The data holds only during the call, since the buffer is used again.
bool Table::ReadInBlocks(size_t threads, const BlockWanted& wanted, const BlockUse& use) {
  constexpr size_t kBlockBytes = size_t{1} << 18;
  const uint32_t per_block =
      static_cast<uint32_t>(std::max<size_t>(1, kBlockBytes / record_length_));
  // Rounded up for a partly filled last block; an empty table has no blocks and succeeds without a
  // call.
  const size_t blocks = (size_t{record_count_} + per_block - 1) / per_block;
  const size_t readers = std::min(std::max<size_t>(threads, 1), blocks);
  std::vector<std::vector<char>> buffers;
  buffers.reserve(readers);
  try {
    while (buffers.size() < readers) buffers.emplace_back(size_t{per_block} * record_length_);
  } catch (const std::bad_alloc&) {
    // One buffer is enough to go on with fewer workers; with none the exception passes to the
    // caller.
    if (buffers.empty()) throw;
  }
  const size_t workers = buffers.size();
  std::atomic<int> error{0};
  ParallelFor(workers, workers, [&](size_t w) {
    // Each worker steps over the others' blocks: of 5 blocks, two workers take 0, 2, 4 and 1, 3.
    // An error stops the others before their next block.
    for (size_t b = w; b < blocks && error == 0; b += workers) {
      const uint32_t first = static_cast<uint32_t>(b * per_block) + 1;
      const uint32_t n = std::min(per_block, record_count_ - first + 1);
      if (wanted && !wanted(first, n)) continue;
      if (int e = ReadRecords(first, n, buffers[w].data()); e != 0) {
        error = e;
        return;
      }
      use(first, n, buffers[w].data());
    }
  });
  // Noted only now, when no worker is running any more.
  if (error != 0) NoteReadError(error);
  return error == 0;
}

bool Table::WriteBehind(bool on) {
  write_behind_ = on;
  return Settle();
}

bool Table::Settle() {
  if (!pending_.valid()) return true;
  // get() empties the future, so a failure is reported here once; later calls rely on status_,
  // which is why writers test both.
  const int error = pending_.get();
  return error == 0 || Fail(StatusCode::kWriteError, error);
}

// Hands the window, full of appended records, to a write of its own; the
// next records fill the spare window meanwhile.
bool Table::WriteWindowBehind() {
  // The earlier write must end first, as it still reads from spare_.
  if (!Settle() || !status_.ok()) return false;
  if (!dirty_ || count_ == 0) return WriteWindow();
  const off_t at = static_cast<off_t>(header_length_ + (first_ - 1) * record_length_);
  const size_t size = count_ * record_length_;
  spare_.resize(window_.size());
  // The full records are now in spare_, which must stay untouched until Settle; the window holds
  // old bytes to be overwritten.
  window_.swap(spare_);
  // The count goes with the records, as WriteWindow writes it. With no
  // thread for it, the write is done here and now.
  pending_ = StartInBackground([fd = fd_, data = spare_.data(), size, at, records = record_count_] {
    // Works on captured values alone, since record_count_ and the window move on while this runs.
    unsigned char count[4];
    PutU32(count, records);
    int error = WriteAll(fd, data, size, at);
    if (error == 0) error = WriteAll(fd, count, sizeof count, kCountAt);
    return error;
  });
  dirty_ = false;
  return true;
}

bool Table::WriteWindow() {
  if (!Settle() || !status_.ok()) return false;
  if (!dirty_ || count_ == 0) {
    dirty_ = false;
    return true;
  }
  const off_t at = static_cast<off_t>(header_length_ + (first_ - 1) * record_length_);
  // Records go before the count: a run stopped between the two leaves the old count, which covers
  // no record that was not written.
  int error = WriteAll(fd_, window_.data(), count_ * record_length_, at);
  // The count goes with the records, so that a table left by a run that
  // was stopped holds what its header says.
  unsigned char count[4];
  PutU32(count, record_count_);
  if (error == 0) error = WriteAll(fd_, count, sizeof count, kCountAt);
  if (error != 0) return Fail(StatusCode::kWriteError, error);
  dirty_ = false;
  return true;
}

bool Table::WriteHeader() {
  // Zero-filled, so that the unused bytes and the rest of each name are zero.
  std::vector<unsigned char> header(header_length_, 0);
  header[0] = kVersion;
  // Years since 1900, held to one byte: 2024 gives 124, and years before 1900 give 0.
  header[1] = static_cast<unsigned char>(std::clamp(today_.year - 1900, 0, 255));
  header[2] = static_cast<unsigned char>(today_.month);
  header[3] = static_cast<unsigned char>(today_.day);
  PutU32(&header[kCountAt], record_count_);
  PutU16(&header[kHeaderLengthAt], header_length_);
  PutU16(&header[kRecordLengthAt], record_length_);
  for (size_t i = 0; i < fields_.size(); ++i) {
    unsigned char* d = &header[kHeaderSize + i * kDescriptorSize];
    const FieldDef& def = fields_[i].def;
    std::memcpy(d, def.name.data(), def.name.size());
    d[kTypeAt] = static_cast<unsigned char>(def.type);
    d[kLengthAt] = static_cast<unsigned char>(def.length);
    d[kDecimalsAt] = static_cast<unsigned char>(def.decimals);
  }
  header.back() = kHeaderEnd;
  int error = WriteAll(fd_, header.data(), header.size(), 0);
  if (error != 0) return Fail(StatusCode::kWriteError, error);
  // With a header of 161 bytes and 4 records of 18, the end mark stands at 233 and the file is cut
  // to 234 bytes, dropping anything behind it.
  const off_t end = static_cast<off_t>(header_length_ + size_t{record_count_} * record_length_);
  error = WriteAll(fd_, &kFileEnd, 1, end);
  if (error == 0 && ::ftruncate(fd_, end + 1) != 0) error = errno;
  if (error != 0) return Fail(StatusCode::kWriteError, error);
  return true;
}

bool Table::Flush() {
  // The window goes first, so the header is rewritten only once the records it counts are in the
  // file.
  if (fd_ < 0 || !WriteWindow()) return false;
  if (!changed_) return true;
  if (!WriteHeader()) return false;
  changed_ = false;
  return true;
}

bool Table::Fail(StatusCode code, int error) {
  // Only the first failure is kept, as later ones may merely follow from it. Returning false lets
  // callers fail in one statement.
  if (status_.ok()) status_ = {code, error};
  return false;
}

}  // namespace quendral
