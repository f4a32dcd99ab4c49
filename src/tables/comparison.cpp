#include "tables/comparison.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include "tables/fileio.h"
#include "tables/keyindex.h"
#include "tables/keysort.h"
#include "tables/textimport.h"
#include "tables/unmatched.h"

namespace quendral {

namespace {

// A list its job's sources made ready is read from there.
IoStatus OpenList(const ListJob& given, const std::string& list, int& fd) {
  if (given.sources) return given.sources->Open(list, fd);
  return OpenRegular(list.c_str(), O_RDONLY, fd, /*follow_links=*/true);
}

// How often the caller looks at a sort's progress: often enough that a
// bar of 100 steps moves in every step on a sort of a fraction of a second.
constexpr auto kProgressPoll = std::chrono::milliseconds(2);

// The lists are imported at once, a CPU each. A table's writes go behind
// on a thread of their own only when there is a CPU beyond those two for
// them: on two CPUs, handing each window over cost the import more than
// the overlap gave back.
bool WritesGoBehind() { return UsableCpus() > 2; }

static_assert(kLineHeadBytes % TextImport::kHeadStore == 0);

// Feeds `import` the list open on `fd` as NameLines rewrites it for its
// layout, as ImportRest feeds a list as it stands.
IoStatus ImportNameLines(int fd, TextImport& import, std::vector<char>& block,
                         const std::atomic<bool>* stop, const EntryLayout& layout) {
  NameLines lines(layout);
  std::string text;
  for (;;) {
    if (stop && stop->load(std::memory_order_relaxed)) return {};
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, block.data(), block.size()); });
    if (n < 0) return {StatusCode::kReadError, errno};
    text.clear();
    if (n == 0) {
      lines.Finish(text);
      if (import.Feed(text.data(), text.size())) import.Finish();
      return {};
    }
    lines.Take({block.data(), static_cast<size_t>(n)}, text);
    if (!import.Feed(text.data(), text.size())) return {};
  }
}

// Imports the list open on `fd` into `table`, its writes overlapping the
// reading; ok, or a read error. A table failure stops it too:
// table.status() tells. `read_on_line` is the import's.
IoStatus ReadList(int fd, Table& table, const TextImport::LineDone& done, std::vector<char>& block,
                  const std::atomic<bool>* stop, const EntryLayout& layout,
                  uint32_t& read_on_line) {
  table.WriteBehind(WritesGoBehind());
  TextImport import(table, done, kLineHeadBytes);
  IoStatus read = layout.ReadByNameLines() ? ImportNameLines(fd, import, block, stop, layout)
                                           : ImportRest(fd, import, block, stop);
  table.WriteBehind(false);
  read_on_line = import.read_on_line();
  return read;
}

constexpr size_t kFieldWidthMax = 255;  // a field's widest (table.h)

// Whether the key rule, reading `line` from its start, reads `name` (a
// view into it, ending before `end`) and stops after it: its leading
// white space dropped when the line starts with a blank, as the rule
// drops it, the name first, a blank, a tab or the end after it.
bool KeyedAsRead(const char* line, std::string_view name, const char* end) {
  if (name.empty()) return true;
  const char* at = line;
  if (*at == ' ')
    while (at < name.data() && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
  const char* after = name.data() + name.size();
  return at == name.data() && (after == end || *after == ' ' || *after == '\t');
}

// The first bytes of the list open on `fd`, read into `block` without
// moving the file's offset; none where it cannot be read so.
std::string_view ListHead(int fd, std::vector<char>& block) {
  const ssize_t n = RetryOnEintr(
      [&] { return ::pread(fd, block.data(), std::min(block.size(), EntryRule::kHeadBytes), 0); });
  return n > 0 ? std::string_view(block.data(), static_cast<size_t>(n)) : std::string_view();
}

}  // namespace

// What a background import came to.
struct Comparison::ImportOutcome {
  bool started = false;  // a file was opened
  IoStatus read;         // a read that failed
};

struct Comparison::Job {
  explicit Job(ListJob job) : given(std::move(job)) {}

  ListJob given;  // the job as the caller gave it
  std::unique_ptr<Table> table;
  std::unique_ptr<GatheredKeys> keys;           // every record's key, as the import made them
  std::vector<bool> marks;                      // [recno - 1]: the line was marked
  std::function<void(char* record)> line_done;  // once made, for every file
  size_t files_done = 0;                        // list files imported whole
  std::vector<uint32_t> part_starts;            // first record of each file after the first
  std::vector<uint32_t> read_on_lines;          // each file's TextImport::read_on_line
  std::vector<EntryLayout> layouts;             // each file's, with an entry rule
  EntryLayout layout;                           // the one of the file being imported
  std::unique_ptr<KeyIndex> index;              // once the keys are sorted
  std::atomic<bool> stop{false};                // tells a background import to stop
  std::future<ImportOutcome> import;            // a background import, until joined
  std::optional<ImportOutcome> outcome;         // what the joined one came to
};

Comparison::Comparison(std::vector<ListJob> lists, KeyRule rule, std::optional<EntryRule> entries,
                       WorkLayout layout, Difference difference, CivilDate today,
                       BeforeWork before_work)
    : rule_(rule),
      entries_(entries),
      layout_(std::move(layout)),
      difference_(difference),
      today_(today),
      before_work_(std::move(before_work)) {
  for (ListJob& list : lists) jobs_.push_back(std::make_unique<Job>(std::move(list)));
  assert(difference_.walk < jobs_.size() && difference_.lookup < jobs_.size());
}

Comparison::~Comparison() {
  for (const std::unique_ptr<Job>& job : jobs_) job->stop = true;
  for (const std::unique_ptr<Job>& job : jobs_)
    if (job->import.valid()) job->import.wait();
  if (unmatched_.valid()) unmatched_.wait();
}

Comparison::Job& Comparison::At(size_t list) {
  assert(list < jobs_.size());
  return *jobs_[list];
}

Comparison::ImportOutcome Comparison::Settle(Job& job) {
  if (job.import.valid()) job.outcome = job.import.get();
  // The search for the unmatched records reads the lines of its walk list.
  if (&job == jobs_[difference_.walk].get() && unmatched_.valid()) unmatched_.wait();
  return job.outcome.value_or(ImportOutcome{});
}

FileStatus Comparison::TableStatus(const Job& job) const {
  if (job.table->status().ok()) return {};
  return {job.table->status(), job.given.table};
}

FileStatus Comparison::CreateTable(size_t list) {
  Job& job = At(list);
  IoStatus status;
  job.table = Table::Create(job.given.table, layout_.fields, today_, status);
  if (!job.table) return {status, job.given.table};
  line_field_ = job.table->FieldIndex(layout_.line_field);
  key_field_ = job.table->FieldIndex(layout_.key_field);
  assert(line_field_ >= 0 && key_field_ >= 0 &&
         static_cast<size_t>(job.table->fields()[static_cast<size_t>(key_field_)].def.length) ==
             rule_.width());
  return {};
}

const std::function<void(char* record)>& Comparison::LineDone(Job& job) {
  if (job.line_done) return job.line_done;
  job.keys = std::make_unique<GatheredKeys>(rule_.width());
  job.marks.clear();
  const FieldInfo& line = job.table->fields()[static_cast<size_t>(line_field_)];
  const FieldInfo& key = job.table->fields()[static_cast<size_t>(key_field_)];
  std::vector<bool>* marks = entries_ ? &job.marks : nullptr;
  // An entry is keyed by its name, wherever it stands in the line: the
  // name is laid in a line of its own (`alone`) that the key rule reads.
  // Before the key is written the key field still holds the line's next
  // characters: where it follows the line field, the rule reads on into
  // it, so that a name near a long line's end is whole.
  const size_t seen = key.offset == line.offset + static_cast<size_t>(line.def.length)
                          ? static_cast<size_t>(line.def.length + key.def.length)
                          : static_cast<size_t>(line.def.length);
  job.line_done = [rule = rule_, line_at = line.offset,
                   width = static_cast<size_t>(line.def.length), key_at = key.offset,
                   keys = job.keys.get(), marks, &layout = job.layout, seen,
                   alone = std::array<char, kFieldWidthMax>{}](char* record) mutable {
    char* text = record + line_at;
    std::string_view name;
    if (marks) {
      name = layout.Name({text, seen});
      name = name.substr(0, width);
      marks->push_back(!name.empty());
      // Most entries' names are what the rule reads from the line anyway.
      if (KeyedAsRead(text, name, text + seen)) name = {};
      if (!name.empty()) {
        std::memset(alone.data(), ' ', width);
        std::memcpy(alone.data(), name.data(), name.size());
      }
    }
    rule.Apply(text, width, record + key_at);
    if (!name.empty()) rule.Apply(alone.data(), width, record + key_at);
    keys->Add(record + key_at);
  };
  return job.line_done;
}

// A file after the first begins a part of the list at the table's next
// record.
IoStatus Comparison::ImportFile(Job& job, int fd, std::vector<char>& block,
                                const std::atomic<bool>* stop) {
  if (job.files_done > 0) job.part_starts.push_back(job.table->RecordCount() + 1);
  if (entries_) {
    job.layout = entries_->Layout(ListHead(fd, block));
    job.layouts.push_back(job.layout);
  }
  uint32_t read_on_line = 0;
  IoStatus read = ReadList(fd, *job.table, LineDone(job), block, stop, job.layout, read_on_line);
  if (read.ok()) {
    ++job.files_done;
    job.read_on_lines.push_back(read_on_line);
  }
  return read;
}

void Comparison::StartImports() {
  for (size_t list = 1; list < jobs_.size(); ++list)
    if (jobs_[list]->table) ImportInBackground(*jobs_[list]);
}

// Nothing the user sees comes from the thread: a file it cannot open
// stops it before that file, which Import then imports in the caller
// with the rest, and a read or table failure is told by Import, as it
// would have been there.
void Comparison::ImportInBackground(Job& job) {
  LineDone(job);
  job.import = StartInBackground([this, &job] {
    ImportOutcome outcome;
    while (job.files_done < job.given.lists.size() && outcome.read.ok() &&
           !job.stop.load(std::memory_order_relaxed) && job.table->status().ok()) {
      int fd = -1;
      if (!OpenList(job.given, job.given.lists[job.files_done], fd).ok()) break;
      FileCloser closer{fd};
      std::vector<char> block(kImportBlock);
      outcome.started = true;
      outcome.read = ImportFile(job, fd, block, &job.stop);
    }
    return outcome;
  });
}

FileStatus Comparison::ImportHere(Job& job) {
  while (job.files_done < job.given.lists.size()) {
    const std::string& list = job.given.lists[job.files_done];
    int fd = -1;
    const IoStatus opened = OpenList(job.given, list, fd);
    if (!opened.ok()) return {opened, list};
    FileCloser closer{fd};
    if (before_work_) before_work_();
    std::vector<char> block(kImportBlock);
    if (IoStatus read = ImportFile(job, fd, block, nullptr); !read.ok())
      return {std::move(read), list};
    if (FileStatus status = TableStatus(job); !status.ok()) return status;
  }
  return {};
}

FileStatus Comparison::Import(size_t list) {
  Job& job = At(list);
  assert(job.table);
  const ImportOutcome outcome = Settle(job);
  if (outcome.started) {
    if (before_work_) before_work_();
    if (!outcome.read.ok()) return {outcome.read, job.given.lists[job.files_done]};
  }
  if (FileStatus status = TableStatus(job); !status.ok()) return status;
  return ImportHere(job);
}

uint32_t Comparison::RecordCount(size_t list) {
  Job& job = At(list);
  Settle(job);
  return job.table ? job.table->RecordCount() : 0;
}

size_t Comparison::MarkedCount(size_t list) {
  Job& job = At(list);
  Settle(job);
  return static_cast<size_t>(std::count(job.marks.begin(), job.marks.end(), true));
}

size_t Comparison::PartOf(size_t list, uint32_t recno) {
  Job& job = At(list);
  Settle(job);
  const auto& starts = job.part_starts;
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), recno) -
                             starts.begin());
}

EntryLayout Comparison::LayoutOf(size_t list, uint32_t recno) {
  const size_t part = PartOf(list, recno);
  const Job& job = At(list);
  return part < job.layouts.size() ? job.layouts[part] : EntryLayout();
}

std::vector<Comparison::PartCount> Comparison::PartCounts(size_t list) {
  Job& job = At(list);
  Settle(job);
  std::vector<PartCount> counts(job.part_starts.size() + 1);
  const uint32_t records = job.table ? job.table->RecordCount() : 0;
  for (size_t part = 0; part < counts.size(); ++part) {
    const uint32_t first = part == 0 ? 1 : job.part_starts[part - 1];
    const uint32_t end = part < job.part_starts.size() ? job.part_starts[part] : records + 1;
    counts[part].records = end - first;
    if (part < job.read_on_lines.size()) counts[part].read_on_line = job.read_on_lines[part];
    if (part < job.layouts.size()) counts[part].problem = job.layouts[part].problem();
    const auto marks = job.marks.begin();
    if (job.marks.size() >= end - 1)
      counts[part].marked =
          static_cast<size_t>(std::count(marks + first - 1, marks + end - 1, true));
  }
  return counts;
}

std::vector<size_t> Comparison::PartsWithKeyOf(size_t list, uint32_t recno) {
  Job& job = At(list);
  Settle(job);
  assert(job.index && key_field_ >= 0);
  const char* record = job.table->Record(recno);
  if (!record) return {};
  const FieldInfo& key_info = job.table->fields()[static_cast<size_t>(key_field_)];
  const std::string key(record + key_info.offset, static_cast<size_t>(key_info.def.length));
  std::vector<size_t> parts;
  const KeyIndex& index = *job.index;
  for (size_t pos = index.LowerBound(key); pos < index.size() && index.Matches(pos, key); ++pos) {
    const uint32_t other = index.RecNo(pos);
    if (entries_ && !(other <= job.marks.size() && job.marks[other - 1])) continue;
    parts.push_back(PartOf(list, other));
  }
  std::sort(parts.begin(), parts.end());
  parts.erase(std::unique(parts.begin(), parts.end()), parts.end());
  return parts;
}

void Comparison::ForEachKeyStartingWith(
    size_t list, std::string_view prefix,
    const std::function<void(uint32_t recno, std::string_view key)>& each) {
  Job& job = At(list);
  Settle(job);
  assert(job.index);
  const KeyIndex& index = *job.index;
  for (size_t pos = index.LowerBound(prefix); pos < index.size(); ++pos) {
    const std::string_view key = index.Key(pos);
    if (!key.starts_with(prefix)) break;
    const uint32_t recno = index.RecNo(pos);
    if (entries_ && !(recno <= job.marks.size() && job.marks[recno - 1])) continue;
    each(recno, key);
  }
}

std::string_view Comparison::LineOf(size_t list, uint32_t recno) {
  Job& job = At(list);
  Settle(job);
  assert(recno >= 1 && recno <= job.table->RecordCount());
  const char* record = job.table->Record(recno);
  if (!record) return {};
  const FieldInfo& line = job.table->fields()[static_cast<size_t>(line_field_)];
  return {record + line.offset, static_cast<size_t>(line.def.length)};
}

FileStatus Comparison::SortKeys(size_t list, const Progress& progress) {
  Job& job = At(list);
  Settle(job);
  assert(job.table && !job.index);
  if (before_work_) before_work_();
  const uint32_t count = job.table->RecordCount();
  if (job.keys && job.keys->complete() && job.keys->size() == count) {
    SortProgress steps;
    std::future<std::unique_ptr<KeyIndex>> sorted =
        StartInBackground([keys = job.keys.get(), memory = std::move(spare_), &steps]() mutable {
          return KeyIndex::FromKeys(*keys, std::move(memory), UsableCpus(), &steps);
        });
    const double total = static_cast<double>(count) * SortProgress::kStepsPerKey;
    while (sorted.wait_for(kProgressPoll) != std::future_status::ready)
      if (const size_t done = steps.steps(); done > 0) progress(static_cast<double>(done) / total);
    job.index = sorted.get();
    // Sorted apart, the keys' array is free for the next step.
    if (job.index) spare_ = job.keys->TakeMemory();
  }
  job.keys.reset();
  // No memory to sort the gathered keys apart: the table is read again.
  if (!job.index) job.index = KeyIndex::Build(*job.table, key_field_, layout_.expression);
  if (!job.index) return TableStatus(job);
  job.index->SetExpression(layout_.expression);
  if (count > 0) progress(1);
  return {};
}

namespace {

// The records of `walk` whose keys `lookup` lacks, as `filter` narrows
// both, and field `field` of each of them read from `table` (empty after a
// read error, which the table then holds).
template <typename Found>
Found FindUnmatched(const KeyIndex& walk, const KeyIndex& lookup, const UnmatchedFilter& filter,
                    Table& table, int field, BigBuffer* spare) {
  Found found;
  found.recnos = UnmatchedRecords(walk, lookup, UsableCpus(), filter);
  found.lines = ReadFieldOf(table, field, found.recnos, UsableCpus(), spare);
  return found;
}

}  // namespace

UnmatchedFilter Comparison::Filter() const {
  const Job& walk = *jobs_[difference_.walk];
  const Job& lookup = *jobs_[difference_.lookup];
  UnmatchedFilter filter;
  if (entries_) {
    filter.walk_counted = &walk.marks;
    filter.lookup_counted = &lookup.marks;
  }
  if (!walk.part_starts.empty()) filter.walk_parts = &walk.part_starts;
  filter.present = difference_.present;
  filter.twins = difference_.twins;
  return filter;
}

void Comparison::StartSearch() {
  const KeyIndex* walk = At(difference_.walk).index.get();
  const KeyIndex* lookup = At(difference_.lookup).index.get();
  assert(walk && lookup);
  if (unmatched_.valid()) return;
  unmatched_ =
      StartInBackground([walk, lookup, filter = Filter(), table = At(difference_.walk).table.get(),
                         field = line_field_, memory = std::move(spare_)]() mutable {
        return FindUnmatched<Unmatched>(*walk, *lookup, filter, *table, field, &memory);
      });
}

FileStatus Comparison::WriteIndex(size_t list) {
  Job& job = At(list);
  assert(job.index);
  if (before_work_) before_work_();
  const IoStatus status = job.index->Write(job.given.index);
  if (!status.ok()) return {status, job.given.index};
  return {};
}

FileStatus Comparison::ForEachUnmatched(
    const std::function<void(uint32_t recno, std::string_view line)>& each) {
  Job& walk = At(difference_.walk);
  const Job& lookup = At(difference_.lookup);
  assert(walk.index && lookup.index);
  std::optional<Unmatched> found;
  try {
    if (unmatched_.valid()) found = unmatched_.get();
  } catch (const std::bad_alloc&) {
    // found again here
  }
  if (!found)
    found = FindUnmatched<Unmatched>(*walk.index, *lookup.index, Filter(), *walk.table, line_field_,
                                     &spare_);
  if (FileStatus status = TableStatus(walk); !status.ok()) return status;
  const size_t width =
      static_cast<size_t>(walk.table->fields()[static_cast<size_t>(line_field_)].def.length);
  const char* line = found->lines.As<char>();
  for (size_t i = 0; i < found->recnos.size(); ++i)
    each(found->recnos[i], {line + i * width, width});
  return {};
}

FileStatus Comparison::Close() {
  if (unmatched_.valid()) unmatched_.wait();
  FileStatus first;
  for (const std::unique_ptr<Job>& job : jobs_) {
    Settle(*job);
    if (!job->table) continue;
    const IoStatus status = job->table->Close();
    if (!status.ok() && first.ok()) first = {status, job->given.table};
    job->table.reset();
  }
  return first;
}

}  // namespace quendral
