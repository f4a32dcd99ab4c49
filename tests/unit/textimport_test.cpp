/*
 * Feeds texts to the importer in blocks of many sizes and compares the resulting table records
 * with what the byte rules demand. Import does each run in two passes over the same blocks,
 * because the line end must be settled before the first record is built: a late CR changes what
 * earlier LFs mean. One test uses a table of hand-written cases; the other makes pseudo-random
 * lists and takes its expected records from ByteByByte, a plain second implementation of the
 * rules. Both expect the block size to make no difference.
 */
#include "tables/textimport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::TempDir;

// The records a text gives in a work table (INPLINE 70 + KEY 12), fed in
// blocks of `block` bytes, its line end found by LineEndProbe from the same
// blocks. Each record must have been handed to the importer's callback
// once, complete, in record order.
std::vector<std::string> Import(std::string_view text, size_t block) {
  IoStatus status;
  auto table =
      Table::Create("T.DBF", {{"INPLINE", 'C', 70, 0}, {"KEY", 'C', 12, 0}}, {2026, 1, 2}, status);
  EXPECT_TRUE(status.ok());
  // Feed returns true when the probe needs no more text, and the remaining blocks are then
  // skipped.
  LineEndProbe probe;
  for (size_t at = 0; at < text.size(); at += block)
    if (probe.Feed(text.data() + at, std::min(block, text.size() - at))) break;
  // Gathers what the callback is handed. Each record has one byte ahead of its fields, hence the +
  // 1, and 82 is the 70 + 12 characters of INPLINE and KEY together.
  std::vector<std::string> done;
  TextImport import(*table, probe.line_end(),
                    [&](char* record) { done.emplace_back(record + 1, 82); });
  // Declared outside the loop because its final value tells how the loop ended. Feed returning
  // false breaks out with `at` still inside the text, and Finish is then not called; otherwise
  // Finish turns an unterminated last line into a record.
  size_t at = 0;
  for (; at < text.size(); at += block)
    if (!import.Feed(text.data() + at, std::min(block, text.size() - at))) break;
  if (at >= text.size()) import.Finish();
  std::vector<std::string> records;
  for (uint32_t recno = 1; recno <= table->RecordCount(); ++recno)
    records.emplace_back(table->Record(recno) + 1, 82);
  EXPECT_EQ(done, records) << "records handed over as their lines ended";
  return records;
}

// Blanks fill the record to its full 82 characters, as the table stores it.
std::string Padded(std::string_view s) {
  std::string padded(s);
  padded.resize(82, ' ');
  return padded;
}

TEST(TextImport, ByteRules) {
  // The a's fill INPLINE, the b's fill KEY, and the 118 c's lie beyond the record and must vanish.
  const std::string long_line = std::string(70, 'a') + std::string(12, 'b') + std::string(118, 'c');
  // One CR before Ctrl-Z makes LF a dropped byte for the whole text: "FOO\nBAR\rBAZ\n" gives
  // FOOBAR and BAZ, not three lines. Dropped bytes alone don't start a line, so a trailing LF or
  // NUL adds no record, while a CR after them still ends a blank one. Cutting at 82 doesn't end a
  // line either: the rest is skipped up to its line end.
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  } cases[] = {
      {"empty file", "", {}},
      {"Ctrl-Z first",
       "\x1a"
       "FOO\r\n",
       {}},
      {"CR LF lines", "FOO\r\nBAR\r\n", {Padded("FOO"), Padded("BAR")}},
      {"CR alone ends a line", "FOO\rBAR\r", {Padded("FOO"), Padded("BAR")}},
      {"no CR: LF ends lines",
       "FOO\nBAR\n\nBAZ",
       {Padded("FOO"), Padded("BAR"), Padded(""), Padded("BAZ")}},
      {"no CR: NUL still dropped", std::string("F\0OO\n\0\n", 7), {Padded("FOO"), Padded("")}},
      {"no CR before Ctrl-Z: LF ends lines",
       "FOO\nBAR\n\x1a\rBAZ\r",
       {Padded("FOO"), Padded("BAR")}},
      {"one CR: LF dropped everywhere", "FOO\nBAR\rBAZ\n", {Padded("FOOBAR"), Padded("BAZ")}},
      {"blank line", "\r\n", {Padded("")}},
      {"two CRs in a row", "A\r\rB", {Padded("A"), Padded(""), Padded("B")}},
      {"CR LF CR LF", "\r\n\r\n", {Padded(""), Padded("")}},
      {"last line without line end", "FOO\r\nBAR", {Padded("FOO"), Padded("BAR")}},
      {"CR LF then Ctrl-Z", "FOO\r\n\x1a", {Padded("FOO")}},
      {"text after Ctrl-Z ignored", "FOO\r\nBA\x1aR\r\nBAZ\r\n", {Padded("FOO"), Padded("BA")}},
      {"NUL dropped", std::string("F\0OO\r\n", 6), {Padded("FOO")}},
      {"only LF and NUL at the end", std::string("FOO\r\n\n\0\n", 8), {Padded("FOO")}},
      {"LF and NUL before CR make a blank line", std::string("\n\0\r", 3), {Padded("")}},
      {"tab kept in column 1", "\tFOO\r\n", {Padded("\tFOO")}},
      {"75 characters", std::string(75, 'x') + "\r\n", {Padded(std::string(75, 'x'))}},
      {"200 characters cut at 82",
       long_line + "\r\nNEXT\r\n",
       {long_line.substr(0, 82), Padded("NEXT")}},
      {"Ctrl-Z inside a long line's skipped part",
       long_line + "\x1a"
                   "MORE\r\n",
       {long_line.substr(0, 82)}},
      {"code page 437 bytes", "\xb3\xdb\r\n", {Padded("\xb3\xdb")}},
      {"dropped bytes do not count toward the width",
       std::string(41, 'y') + "\n\n" + std::string(41, 'z') + "Q\r\n",
       {std::string(41, 'y') + std::string(41, 'z')}},
  };
  // Kept for the whole test, while each Import call creates T.DBF anew under the same relative
  // name.
  TempDir dir;
  for (const Case& c : cases) {
    // Every block size must give the same records as one block.
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}})
      EXPECT_EQ(Import(c.text, block), c.records) << c.name << ", blocks of " << block;
  }
}

// The byte rules applied one byte at a time, the slow and plain way.
std::vector<std::string> ByteByByte(std::string_view text) {
  // LF is the line end unless a CR turns up before the first Ctrl-Z; a CR behind it doesn't count.
  char line_end = kLineFeed;
  for (char c : text) {
    if (c == '\x1a') break;
    if (c == kCarriageReturn) {
      line_end = kCarriageReturn;
      break;
    }
  }
  std::vector<std::string> records;
  std::string line;
  // True once a kept byte has followed the last line end, so that a text ending in a line end gets
  // no extra blank record.
  bool in_line = false;
  for (char c : text) {
    if (c == '\x1a') break;
    // Must come before in_line is set, or a dropped byte at the end of the text would make a
    // record.
    if (c == '\0' || (c == kLineFeed && line_end != kLineFeed)) continue;
    if (c == line_end) {
      records.push_back(Padded(line));
      line.clear();
      in_line = false;
      continue;
    }
    in_line = true;
    // Characters past 82 are lost, but the line goes on until its end.
    if (line.size() < 82) line += c;
  }
  if (in_line) records.push_back(Padded(line));
  return records;
}

// Lists of many lines whose lengths sit at the edges of the importer's
// scans (16-byte steps) and of the record (82 characters), some holding a
// NUL, an LF or a Ctrl-Z, their line ends and the block edges falling
// everywhere.
TEST(TextImport, AgreesWithTheByteRulesByteByByte) {
  // The fixed seed gives the same lists on each run, so a failing list number can be reproduced.
  std::mt19937 random(11);
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 69, 70, 81, 82, 83, 100, 200};
  TempDir dir;
  for (int list = 0; list < 60; ++list) {
    // The remainder of list / 3 picks the line end: 0 gives LF, 1 gives CR LF and 2 gives CR
    // alone.
    const bool cr_list = list % 3 != 0;
    const std::string line_end = cr_list ? (list % 3 == 1 ? "\r\n" : "\r") : "\n";
    std::string text;
    for (int n = 0; n < 80; ++n) {
      std::string line(lengths[random() % std::size(lengths)], 'x');
      for (char& c : line) c = static_cast<char>('a' + random() % 26);
      // About one non-empty line in four has one character replaced. A CR placed in an LF list
      // switches that whole list to the CR rules, if no Ctrl-Z precedes it.
      if (!line.empty() && random() % 4 == 0) {
        const char rare[] = {'\0', kLineFeed, kCarriageReturn, '\x1a'};
        // Ctrl-Z, the fourth entry, can occur only in every fifth list. It cuts off everything
        // behind it, so allowing it everywhere would leave little text to compare.
        const size_t which = random() % (list % 5 == 0 ? 4 : 3);
        line[random() % line.size()] = rare[which];
      }
      text += line + line_end;
    }
    for (size_t block : {size_t{1}, size_t{5}, size_t{16}, size_t{17}, size_t{64}, size_t{4096}})
      EXPECT_EQ(Import(text, block), ByteByByte(text))
          << "list " << list << ", blocks of " << block;
  }
}

}  // namespace
}  // namespace quendral
