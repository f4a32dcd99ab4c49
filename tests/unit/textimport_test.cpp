#include "tables/textimport.h"

#include <gtest/gtest.h>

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
  LineEndProbe probe;
  for (size_t at = 0; at < text.size(); at += block)
    if (probe.Feed(text.data() + at, std::min(block, text.size() - at))) break;
  std::vector<std::string> done;
  TextImport import(*table, probe.line_end(),
                    [&](char* record) { done.emplace_back(record + 1, 82); });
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

std::string Padded(std::string_view s) {
  std::string padded(s);
  padded.resize(82, ' ');
  return padded;
}

TEST(TextImport, ByteRules) {
  const std::string long_line = std::string(70, 'a') + std::string(12, 'b') + std::string(118, 'c');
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
  TempDir dir;
  for (const Case& c : cases) {
    // Every block size must give the same records as one block.
    for (size_t block : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}})
      EXPECT_EQ(Import(c.text, block), c.records) << c.name << ", blocks of " << block;
  }
}

}  // namespace
}  // namespace quendral
