/*
 * Checks how TextImport turns the bytes of a text list into table records: line ends, dropped
 * NULs, the cut at the record's width, Ctrl-Z and a byte-order mark. Everything goes through the
 * Import helper, which feeds the text in blocks of a chosen size and reads the table back. The
 * first two tests compare with records written out by hand, the third compares random lists with a
 * separate model of the rules. Each text is run with several block sizes, since a pair or a mark
 * split between two blocks must give the same result.
 */
#include "tables/textimport.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "../fuzz/listjob_check.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

using test::TempDir;

// The records a text gives in a work table (INPLINE 70 + KEY 12), fed in
// blocks of `block` bytes. Each record must have been handed to the
// importer's callback once, complete, in record order. `read_on_line`
// gets the importer's.
std::vector<std::string> Import(std::string_view text, size_t block,
                                uint32_t* read_on_line = nullptr) {
  IoStatus status;
  auto table =
      Table::Create("T.DBF", {{"INPLINE", 'C', 70, 0}, {"KEY", 'C', 12, 0}}, {2026, 1, 2}, status);
  EXPECT_TRUE(status.ok());
  std::vector<std::string> done;
  // The text starts one byte into the record, and 82 is 70 + 12, both fields together. The bytes
  // are copied at once, so a record handed over too early shows up as a difference from the table
  // below.
  TextImport import(*table, [&](char* record) { done.emplace_back(record + 1, 82); });
  size_t at = 0;
  // When Feed returns false the loop leaves `at` short of the end, and Finish is skipped. An empty
  // text never enters the loop but is still finished, since 0 >= 0.
  for (; at < text.size(); at += block)
    if (!import.Feed(text.data() + at, std::min(block, text.size() - at))) break;
  if (at >= text.size()) import.Finish();
  if (read_on_line) *read_on_line = import.read_on_line();
  std::vector<std::string> records;
  for (uint32_t recno = 1; recno <= table->RecordCount(); ++recno)
    records.emplace_back(table->Record(recno) + 1, 82);
  EXPECT_EQ(done, records) << "records handed over as their lines ended";
  return records;
}

// The rest of a record is blanks. Text longer than 82 would be cut here, just as the importer cuts
// it.
std::string Padded(std::string_view s) {
  std::string padded(s);
  padded.resize(82, ' ');
  return padded;
}

TEST(TextImport, ByteRules) {
  // 200 characters, of which the record keeps the 70 a's in INPLINE and the 12 b's in KEY; the c's
  // are skipped up to the line end.
  const std::string long_line = std::string(70, 'a') + std::string(12, 'b') + std::string(118, 'c');
  // CR LF and LF CR are one line end each, also with NULs between the two bytes, while a further
  // LF or a second CR gives a blank record. A line past 70 characters runs on into KEY: 75
  // characters put 5 there.
  struct Case {
    const char* name;
    // Texts with a NUL inside are built with an explicit length, because a plain literal would
    // stop at the first NUL. Literals are split after some hex escapes, because "\x1aFOO" would
    // take the F as another hex digit.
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
      {"LF ends lines",
       "FOO\nBAR\n\nBAZ",
       {Padded("FOO"), Padded("BAR"), Padded(""), Padded("BAZ")}},
      {"LF lines: NUL still dropped", std::string("F\0OO\n\0\n", 7), {Padded("FOO"), Padded("")}},
      {"bare LF after CR LF lines",
       "OLD.ZIP\r\nNEWFILE1.ZIP\nNEWFILE2.ZIP\nNEWFILE3.ZIP\n",
       {Padded("OLD.ZIP"), Padded("NEWFILE1.ZIP"), Padded("NEWFILE2.ZIP"), Padded("NEWFILE3.ZIP")}},
      {"LF CR is one line end", "FOO\n\rBAR\n\r", {Padded("FOO"), Padded("BAR")}},
      {"CR LF LF is a line and a blank one",
       "FOO\r\n\nBAR",
       {Padded("FOO"), Padded(""), Padded("BAR")}},
      {"NUL inside a CR LF pair", std::string("FOO\r\0\nBAR", 10), {Padded("FOO"), Padded("BAR")}},
      {"blank line", "\r\n", {Padded("")}},
      {"two CRs in a row", "A\r\rB", {Padded("A"), Padded(""), Padded("B")}},
      {"CR LF CR LF", "\r\n\r\n", {Padded(""), Padded("")}},
      {"last line without line end", "FOO\r\nBAR", {Padded("FOO"), Padded("BAR")}},
      {"CR LF then Ctrl-Z", "FOO\r\n\x1a", {Padded("FOO")}},
      {"text after Ctrl-Z ignored", "FOO\r\nBA\x1aR\r\nBAZ\r\n", {Padded("FOO"), Padded("BA")}},
      {"LF lines up to a Ctrl-Z", "FOO\nBAR\n\x1a\rBAZ\r", {Padded("FOO"), Padded("BAR")}},
      {"NUL dropped", std::string("F\0OO\r\n", 6), {Padded("FOO")}},
      {"LF and NUL after a CR LF line",
       std::string("FOO\r\n\n\0\n", 8),
       {Padded("FOO"), Padded(""), Padded("")}},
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
      {"runs of NULs between lines, in a line and in a line end",
       "FOO\r\n" + std::string(17, '\0') + "BAR" + std::string(33, '\0') + "X\r" +
           std::string(16, '\0') + "\nBAZ" + std::string(15, '\0') + "\r\n",
       {Padded("FOO"), Padded("BARX"), Padded("BAZ")}},
      {"dropped bytes do not count toward the width",
       std::string(41, 'y') + std::string(2, '\0') + std::string(41, 'z') + "Q\r\n",
       {std::string(41, 'y') + std::string(41, 'z')}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    // Every block size must give the same records as one block.
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}})
      EXPECT_EQ(Import(c.text, block), c.records) << c.name << ", blocks of " << block;
  }
}

// Where a Ctrl-Z ends the list and where the list goes on after it, and a
// byte-order mark: the records, and the line the importer says it read on
// past.
TEST(TextImport, CtrlZInsideAListAndByteOrderMark) {
  std::string rest;  // a list's tail, well over kReadOnBytes
  // Each line has 31 characters and CR LF, so the ten make 330 bytes.
  for (int n = 0; n < 10; ++n)
    rest += "MORE" + std::to_string(n) + ".ZIP  1234  01-01-94  more\r\n";
  std::vector<std::string> rest_records;
  for (int n = 0; n < 10; ++n)
    rest_records.push_back(Padded("MORE" + std::to_string(n) + ".ZIP  1234  01-01-94  more"));
  auto with_rest = [&](std::vector<std::string> head) {
    head.insert(head.end(), rest_records.begin(), rest_records.end());
    return head;
  };
  // One byte short of what makes the importer read on after a Ctrl-Z, so this tail must be
  // dropped.
  const std::string short_tail(kReadOnBytes - 1, 'x');
  // At 6000 bytes the padding is longer than the largest block and is always split. Alone it never
  // makes the importer read on, yet it counts toward kReadOnBytes: a single "x" line after it is
  // enough.
  const std::string padding = std::string(3000, '\x1a') + std::string(3000, '\0');
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
    // The line holding the Ctrl-Z that was read past, counted from 1, or 0 if there was none: "A",
    // Ctrl-Z, then the list gives 1, and a Ctrl-Z after "A" and its CR LF gives 2. The Ctrl-Z
    // itself ends a line, and a line end right behind it adds no blank record.
    uint32_t read_on_line;
  } cases[] = {
      {"fewer than kReadOnBytes after it",
       "A\r\nB\x1a" + short_tail,
       {Padded("A"), Padded("B")},
       0},
      {"exactly kReadOnBytes after it",
       "A\r\n\x1a" + std::string(kReadOnBytes - 2, 'x') + "\r\n",
       {Padded("A"), Padded(std::string(kReadOnBytes - 2, 'x'))},
       2},
      {"only Ctrl-Z and NUL after it", "A\r\n\x1a" + padding, {Padded("A")}, 0},
      {"padding, then one line", "A\r\n\x1a" + padding + "x\r\n", {Padded("A"), Padded("x")}, 2},
      {"padding, then a list", "A\r\n\x1a" + padding + rest, with_rest({Padded("A")}), 2},
      {"glued to the next line's name", "A\r\nB ends here. \x1a" + rest,
       with_rest({Padded("A"), Padded("B ends here. ")}), 2},
      {"before a line end that belongs to it", "A\x1a\r\n" + rest, with_rest({Padded("A")}), 1},
      {"at a line's start", "A\r\n\x1a\r\n" + rest, with_rest({Padded("A")}), 2},
      {"a second one near the end ends the list", "A\x1a" + rest + "B\x1a" + short_tail,
       [&] {
         // The first Ctrl-Z has the whole list behind it and is passed; the second has only the
         // short tail, so B is the last record. The line reported stays that of the first.
         std::vector<std::string> records = with_rest({Padded("A")});
         records.push_back(Padded("B"));
         return records;
       }(),
       1},
      {"byte-order mark dropped",
       "\xEF\xBB\xBF"
       "386.doc\r\nB\r\n",
       {Padded("386.doc"), Padded("B")},
       0},
      {"byte-order mark only", "\xEF\xBB\xBF", {}, 0},
      {"a mark's head is text",
       "\xEF\xBB"
       "A\r\n",
       {Padded("\xEF\xBB"
               "A")},
       0},
      {"a mark's head alone is text", "\xEF\xBB", {Padded("\xEF\xBB")}, 0},
      {"a mark past the start is text",
       "A\r\n\xEF\xBB\xBF"
       "B\r\n",
       {Padded("A"), Padded("\xEF\xBB\xBF"
                            "B")},
       0},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{100}, size_t{4096}}) {
      // No case expects 99, so a value that was never set cannot pass for a right one.
      uint32_t read_on_line = 99;
      EXPECT_EQ(Import(c.text, block, &read_on_line), c.records)
          << c.name << ", blocks of " << block;
      EXPECT_EQ(read_on_line, c.read_on_line) << c.name << ", blocks of " << block;
    }
  }
}

// Lists of many lines whose lengths sit at the edges of the importer's
// scans (16-byte steps) and of the record (82 characters), some holding a
// NUL, an LF, a CR or a Ctrl-Z, their line ends and the block edges
// falling everywhere, checked against the plain model of the byte rules.
TEST(TextImport, AgreesWithTheByteRulesByteByByte) {
  // The fixed seed gives the same lists on every run, so the list number in a failure message is
  // enough to find the case again.
  std::mt19937 random(11);
  const size_t lengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 47, 69, 70, 81, 82, 83, 100, 200};
  TempDir dir;
  for (int list = 0; list < 60; ++list) {
    const char* const line_ends[] = {"\n", "\r\n", "\r", "\n\r"};
    // One kind of line end for a whole list, so the 60 lists hold 15 of each kind.
    const std::string line_end = line_ends[list % 4];
    std::string text;
    // The lengths average about 55, so 80 lines come to some 4,400 bytes before line ends, and
    // even blocks of 4096 usually split a list.
    for (int n = 0; n < 80; ++n) {
      std::string line(lengths[random() % std::size(lengths)], 'x');
      for (char& c : line) c = static_cast<char>('a' + random() % 26);
      // About one line in four gets a rare byte. It replaces a character instead of adding one, so
      // the line's bytes still number one of the chosen lengths.
      if (!line.empty() && random() % 4 == 0) {
        const char rare[] = {'\0', kLineFeed, kCarriageReturn, '\x1a'};
        line[random() % line.size()] = rare[random() % std::size(rare)];
      }
      text += line + line_end;
    }
    // 16 matches the scan's step and 17 is one more, so block edges drift through every position
    // within a step.
    for (size_t block : {size_t{1}, size_t{5}, size_t{16}, size_t{17}, size_t{64}, size_t{4096}})
      EXPECT_EQ(Import(text, block), fuzzing::model::Import(text))
          << "list " << list << ", blocks of " << block;
  }
}

}  // namespace
}  // namespace quendral
