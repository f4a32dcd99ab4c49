// The comparison engine: the whole data path of a comparison of file
// lists, from the list files to the lines one list has and another lacks.
// It holds any number of lists; each is a list job (its list files, work
// table, index and what its import marked), and every step loops over them
// or takes one by number. A list of several files is imported into one
// table, file after file; each file is a part of the list.
//
// Life cycle, in this order (a step may be repeated after a failure it
// reports with a retry offered; `i` runs over every list, in ascending
// order where it says so). Every call comes from one thread, the caller's,
// and every callback is made on it.
//
//   Comparison(lists, rule, entries, layout, difference, today)
//   CreateTable(i)      the list's work table, empty, kept open
//   StartImports()      lists 1 to n-1 start importing in the background
//   Import(i)           ascending: list i's import, in the caller for list 0
//                       and for the files of a list from the first one its
//                       background import could not open; else its end
//                       waited for
//   SortKeys(i, ...)    list i's keys sorted, progress told as it goes
//   StartSearch()       the search for the difference's lines starts
//   WriteIndex(i)       list i's index file written
//   ForEachUnmatched    the lines of one list whose keys another lacks
//   Close()             every work table closed
//
// Each list's records are given their key by the key rule as they are
// imported (the line field may change with it), and their keys gathered
// for the sort. A call that reads a list (RecordCount, MarkedCount, PartOf,
// PartCounts, and every step) first waits for any background work on it:
// no call reads what a thread still writes.
//
// Threads: StartImports starts one thread per list after the first, each
// ending with its list's import (of all its files, or up to the first it
// cannot open); Import(i) joins list i's, and so does the destructor, after telling them to stop. A
// table's write-behind thread (tables/table.h) is owned by the table and joined by the import that
// started it. SortKeys runs the sort on a thread of its own while the
// caller reports progress, and joins it before it returns. StartSearch,
// once both lists of the difference are sorted, starts the search for the
// unmatched records on a thread of its own, which reads the two indexes
// and the lines of the walk list, so that it runs while the index files
// are written; ForEachUnmatched and the destructor join it, and so does a
// read of the walk list meanwhile. Inside each step,
// ParallelFor's threads work on parts and are joined before the step goes
// on. When the system refuses a thread, the work runs in the caller
// (StartInBackground). Nothing runs once the destructor has returned.
//
// Failures come back as a FileStatus (the status and the file it concerns):
// an open error may be retried by calling the step again; after any other
// failure the comparison is over (only the destructor may follow).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tables/bigbuffer.h"
#include "tables/date.h"
#include "tables/entryrule.h"
#include "tables/keyrule.h"
#include "tables/listsource.h"
#include "tables/parallel.h"
#include "tables/status.h"
#include "tables/table.h"
#include "tables/unmatched.h"

namespace quendral {

// One list to compare.
struct ListJob {
  std::vector<std::string> lists;  // its list files, as the import opens them, in order
  std::string table;               // its work table file, created anew
  std::string index;               // its index file, created anew
  // Where the lists were made ready (a stream or an archive's member read
  // once); without one each is opened as a regular file.
  const ListSources* sources = nullptr;
};

// The work tables' fields: every list's table has them, and the import
// lays each line over them in order.
struct WorkLayout {
  std::vector<FieldDef> fields;
  std::string line_field;  // the field the key rule reads (and may change)
  std::string key_field;   // a field as wide as the rule's keys, where it writes them
  std::string expression;  // the key expression the index files record
};

// Which lines a comparison reports: those of list `walk` whose keys list
// `lookup` lacks (with `present`, has). When the walk list has several
// parts, the lines of one key come from the first part that has that key
// only.
struct Difference {
  size_t walk = 1;
  size_t lookup = 0;
  bool present = false;
  // A key is in `lookup` when a twin of it is (tables/twins.h); for the
  // exact names' keys.
  bool twins = false;
};

class Comparison {
 public:
  // Tells the fraction of a step's work done (above 0, at most 1), rising,
  // on the caller's thread; the last call tells 1.
  using Progress = std::function<void(double done)>;
  // Called on the caller's thread once a step that reads a whole list has
  // opened its files, before the long work.
  using BeforeWork = std::function<void()>;

  // With an entry rule, each list's entries are marked as its lines are
  // imported, each keyed by its name, and only they take part: the other
  // lines neither hide a line of another list nor are reported.
  Comparison(std::vector<ListJob> lists, KeyRule rule, std::optional<EntryRule> entries,
             WorkLayout layout, Difference difference, CivilDate today,
             BeforeWork before_work = {});
  // Stops the background imports where they are and joins every thread.
  ~Comparison();
  Comparison(const Comparison&) = delete;
  Comparison& operator=(const Comparison&) = delete;

  size_t size() const { return jobs_.size(); }

  FileStatus CreateTable(size_t list);
  void StartImports();
  FileStatus Import(size_t list);
  // Calls `progress` as the sort goes; not at all for a list without records.
  FileStatus SortKeys(size_t list, const Progress& progress);
  // Starts the search for the records ForEachUnmatched gives, on a thread
  // of its own; both lists of the difference must be sorted. Without it,
  // ForEachUnmatched searches in the caller.
  void StartSearch();
  FileStatus WriteIndex(size_t list);
  // Calls `each` with the record number and line field of every record of
  // the difference's walk list whose key its lookup list lacks, in key
  // order, equal keys in record order; with an entry rule, only entries
  // count on either side. Both lists must be sorted.
  FileStatus ForEachUnmatched(
      const std::function<void(uint32_t recno, std::string_view line)>& each);
  FileStatus Close();

  // Records of the list's table; waits for its import.
  uint32_t RecordCount(size_t list);
  // How many of the list's records were marked. Waits for its import.
  size_t MarkedCount(size_t list);
  // The part (0 for the first list file) that record `recno` of the list
  // came from. Waits for its import.
  size_t PartOf(size_t list, uint32_t recno);
  // The layout the entry rule read for the part record `recno` of the list
  // came from; names in the first column without an entry rule. Waits for
  // its import.
  EntryLayout LayoutOf(size_t list, uint32_t recno);
  // How many records and marked records each part of the list gave, the
  // first part's first, the line of the first Ctrl-Z it was read on past
  // (TextImport::read_on_line; 0 for none), and why its entries could not
  // be read (EntryLayout::problem). Waits for its import.
  struct PartCount {
    uint32_t records = 0;
    size_t marked = 0;
    uint32_t read_on_line = 0;
    std::string_view problem;
  };
  std::vector<PartCount> PartCounts(size_t list);
  // The parts of the list, in ascending order, that have a record of the
  // key of record `recno` (with an entry rule, an entry). Its
  // keys must have been sorted.
  std::vector<size_t> PartsWithKeyOf(size_t list, uint32_t recno);
  // Calls `each` with the record number and key of every record of the
  // list whose key starts with `prefix`, in key order (of only_marked
  // lists, the marked records only). Its keys must have been sorted.
  void ForEachKeyStartingWith(
      size_t list, std::string_view prefix,
      const std::function<void(uint32_t recno, std::string_view key)>& each);
  // The line field of record `recno` of the list, valid until the next
  // call; empty after a read failure, which the next step reports.
  std::string_view LineOf(size_t list, uint32_t recno);

 private:
  struct Job;
  struct ImportOutcome;

  Job& At(size_t list);
  // Waits for a background import of the list, if one runs; its outcome.
  ImportOutcome Settle(Job& job);
  // Imports the job's list files from the first not yet imported.
  FileStatus ImportHere(Job& job);
  void ImportInBackground(Job& job);
  // The LineDone that applies the key rule, marks and gathers, made once
  // for all of the job's files.
  const std::function<void(char* record)>& LineDone(Job& job);
  // Imports the next list file, open on `fd`, read with `block`; ok or a
  // read error.
  IoStatus ImportFile(Job& job, int fd, std::vector<char>& block, const std::atomic<bool>* stop);
  // Which records of the difference's lists take part in it.
  UnmatchedFilter Filter() const;
  FileStatus TableStatus(const Job& job) const;

  std::vector<std::unique_ptr<Job>> jobs_;
  KeyRule rule_;
  std::optional<EntryRule> entries_;
  WorkLayout layout_;
  Difference difference_;
  CivilDate today_;
  BeforeWork before_work_;
  int line_field_ = -1;
  int key_field_ = -1;
  // Memory a step no longer needs, for the next one's arrays: fresh memory
  // costs the system a clearing of every page first.
  BigBuffer spare_;
  // The records of the difference's walk list whose keys its lookup list
  // lacks, in key order, with their line fields one after the other.
  struct Unmatched {
    std::vector<uint32_t> recnos;
    BigBuffer lines;
  };
  std::future<Unmatched> unmatched_;
};

}  // namespace quendral
