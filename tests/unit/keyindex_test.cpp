/*
 * Checks that an index built from a table's character field lists its keys by unsigned bytes, and
 * equal keys by record number. A helper writes keys into a new table, and the index made from it
 * is compared with a hand-written order, a stable sort or an index built another way. Further
 * tests vary the thread count, limit the address space, write an index to a file and open it
 * again, and search from every starting hint. Each test sets up its temporary directory before it
 * makes a table.
 */
#include "tables/keyindex.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// A table with one character field of `width` holding `keys` in record order.
std::unique_ptr<Table> TableOf(const std::vector<std::string>& keys, int width) {
  IoStatus status;
  auto table =
      Table::Create("K.DBF", {{"NAME", 'C', 3, 0}, {"KEY", 'C', width, 0}}, {2026, 1, 1}, status);
  for (const std::string& key : keys) {
    char* record = table->AppendBlank();
    // Byte 0 of a DBF record is the deletion flag and NAME takes bytes 1 to 3, so KEY starts at
    // byte 4. A key longer than the field is cut to its width.
    std::memcpy(record + 4, key.data(), std::min<size_t>(key.size(), width));
  }
  return table;
}

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

std::vector<uint32_t> Order(const KeyIndex& index) {
  std::vector<uint32_t> order;
  for (size_t pos = 0; pos < index.size(); ++pos) order.push_back(index.RecNo(pos));
  return order;
}

TEST(KeyIndex, OrdersByUnsignedBytesThenRecordNumber) {
  TempDir dir;
  struct Case {
    const char* name;
    int width;
    std::vector<std::string> keys;
    // Record numbers count from 1. For the keys \xb3, Z, a and blank the order is {4, 2, 3, 1}:
    // 0x20, 0x5A, 0x61, 0xB3, which holds only when bytes compare unsigned.
    std::vector<uint32_t> order;
  } cases[] = {
      {"plain", 12, {"GAMMA", "ALPHA", "BETA"}, {2, 3, 1}},
      {"equal keys keep record order", 12, {"B", "A", "B", "A"}, {2, 4, 1, 3}},
      {"bytes above 127 after ASCII", 12, {"\xb3", "Z", "a", " "}, {4, 2, 3, 1}},
      {"blanks sort first, no case folding", 12, {"foo", "FOO", "", "FOOBAR"}, {3, 2, 4, 1}},
      {"keys longer than 12 bytes",
       20,
       {"SAMEFIRST12BYTESzz", "SAMEFIRST12BYTESaa", "SAMEFIRST12BYTES", "A"},
       {4, 3, 2, 1}},
      {"one-byte keys", 1, {"b", "a", "\xff", "\x01"}, {4, 2, 1, 3}},
      {"no records", 12, {}, {}},
  };
  for (const Case& c : cases) {
    auto table = TableOf(c.keys, c.width);
    auto index = KeyIndex::Build(*table, 1, "KEY");
    ASSERT_TRUE(index) << c.name;
    EXPECT_EQ(Order(*index), c.order) << c.name;
    for (size_t pos = 0; pos < index->size(); ++pos)
      EXPECT_EQ(index->Key(pos), Pad(c.keys[index->RecNo(pos) - 1], c.width)) << c.name;
  }
}

TEST(KeyIndex, ManyRecordsSortLikeAStableSort) {
  TempDir dir;
  for (int width : {12, 20}) {
    std::mt19937 random(7);
    std::vector<std::string> keys(200000);
    for (std::string& key : keys) {
      // Long runs of equal bytes, so that keys of 20 differ only in their tails.
      key.assign(random() % 2 ? 12 : random() % 4, 'A');
      // At most 12 + 5 = 17 bytes: the narrow table cuts them to 12, the wide one pads them to 20.
      for (size_t extra = random() % 6; extra > 0; --extra) key += "AB\xb3 "[random() % 4];
    }
    auto table = TableOf(keys, width);
    std::vector<uint32_t> expected(keys.size());
    for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
    // Brought to the form the table holds, because the comparison below reads a full field width
    // from each string.
    for (std::string& key : keys) key = Pad(key.substr(0, width), width);
    // The record numbers start out ascending and the sort is stable, so equal keys stay in record
    // order, the tie rule the index must follow.
    std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
      return std::memcmp(keys[a - 1].data(), keys[b - 1].data(), width) < 0;
    });
    for (size_t threads : {1, 3, 16}) {
      auto index = KeyIndex::Build(*table, 1, "KEY", threads);
      EXPECT_EQ(Order(*index), expected) << "width " << width << ", " << threads << " threads";
    }
  }
}

TEST(KeyIndex, FromGatheredKeysAsBuiltFromTheTable) {
  TempDir dir;
  // One width equal to the 12 bytes a packed key holds, one longer, which needs tails, and one
  // shorter.
  for (int width : {12, 20, 5}) {
    std::mt19937 random(3);
    std::vector<std::string> keys(150000);
    // Numbers up to 19999 have at most five digits, so even the width of 5 cuts none; 150000
    // records on 20000 values make equal keys certain.
    for (std::string& key : keys) key = Pad(std::to_string(random() % 20000), width);
    auto table = TableOf(keys, width);
    auto from_table = KeyIndex::Build(*table, 1, "KEY");
    for (size_t threads : {1, 4}) {
      GatheredKeys gathered(width);
      // Add takes no record number: the order of the calls stands for it.
      for (const std::string& key : keys) gathered.Add(key.data());
      // Memory left from another use, not cleared, serves as well as fresh.
      BigBuffer spare(keys.size() * 16 + 100);
      std::memset(spare.As<char>(), 0x5a, spare.bytes());
      auto from_gathered = KeyIndex::FromKeys(gathered, std::move(spare), threads);
      ASSERT_TRUE(from_gathered);
      ASSERT_EQ(from_gathered->size(), from_table->size());
      for (size_t pos = 0; pos < from_table->size(); ++pos) {
        ASSERT_EQ(from_gathered->Key(pos), from_table->Key(pos)) << width << " at " << pos;
        // Equal keys have the same bytes, so only the record number shows whether ties came out in
        // the same order.
        ASSERT_EQ(from_gathered->RecNo(pos), from_table->RecNo(pos)) << width << " at " << pos;
      }
    }
  }
}

// The address space this process has mapped, in bytes.
size_t MappedBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // From a line such as "VmSize: 1234 kB" the label's seven characters are dropped, stoul skips
  // the blanks and stops at the unit, and 1234 * 1024 is returned. If no line matches, the result
  // is 0.
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
  return 0;
}

// Under a limit on the address space that leaves room for the index but
// none for a thread's stack, no helper thread can start; the sort is then
// done by the calling thread. (Run in one process after other tests, the
// helpers may start on stacks that earlier threads left cached.)
TEST(KeyIndex, BuiltWhenNoHelperThreadCanStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers map more than any such limit allows";
#endif
  TempDir dir;
  std::mt19937 random(11);
  std::vector<std::string> keys(200000);
  for (std::string& key : keys) key = std::to_string(random() % 50000);
  auto table = TableOf(keys, 12);
  // Measured once the table exists, so that the limit bounds only what comes after it.
  const size_t mapped = MappedBytes();
  ASSERT_GT(mapped, 0u);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &saved), 0);
  // Only the soft limit is lowered; the hard one keeps its value, so the soft one can be raised
  // again.
  rlimit limit = saved;
  // Leaves 200000 * 16 + 1048576 = 4248576 bytes above what is mapped now.
  limit.rlim_cur = mapped + keys.size() * 16 + (size_t{1} << 20);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limit), 0);
  std::unique_ptr<KeyIndex> index;
  std::string failure;
  try {
    index = KeyIndex::Build(*table, 1, "KEY");
  } catch (const std::exception& e) {
    failure = e.what();
  }
  // Put back before the assertion, which leaves the test when it fails and would keep the rest of
  // the process under the limit.
  setrlimit(RLIMIT_AS, &saved);
  ASSERT_TRUE(index) << failure;
  std::vector<uint32_t> expected(keys.size());
  for (uint32_t i = 0; i < expected.size(); ++i) expected[i] = i + 1;
  for (std::string& key : keys) key = Pad(key, 12);
  std::stable_sort(expected.begin(), expected.end(),
                   [&](uint32_t a, uint32_t b) { return keys[a - 1] < keys[b - 1]; });
  EXPECT_EQ(Order(*index), expected);
}

TEST(KeyIndex, FileRoundTrip) {
  TempDir dir;
  auto table = TableOf({"FOO", "BAR", "\xb3", "BAR"}, 12);
  // The lower-case expression must still find the field KEY, and the file keeps it as written.
  auto index = KeyIndex::Build(*table, 1, "key");
  ASSERT_TRUE(index->Write("K.NTX").ok());
  const std::string file = ReadFile("K.NTX");
  // A header of 64 bytes, then 16 for each record: 12 of key and 4 of record number.
  ASSERT_EQ(file.size(), 64u + 4 * 16);
  EXPECT_EQ(file.substr(0, 8), std::string("QNTX\x01\x00\x0c\x00", 8));
  EXPECT_EQ(file.substr(8, 4), std::string("\x04\0\0\0", 4));
  EXPECT_EQ(file.substr(12, 4), std::string("key\0", 4));
  EXPECT_EQ(file.substr(64, 16), Pad("BAR", 12) + std::string("\x02\0\0\0", 4));

  IoStatus status;
  auto again = KeyIndex::Open("K.NTX", status);
  ASSERT_TRUE(again) << status.what();
  EXPECT_EQ(again->expression(), "key");
  EXPECT_EQ(again->key_length(), 12u);
  EXPECT_EQ(Order(*again), Order(*index));
}

TEST(KeyIndex, OpenRefusesABadFile) {
  TempDir dir;
  auto table = TableOf({"FOO", "BAR"}, 12);
  KeyIndex::Build(*table, 1, "KEY")->Write("GOOD.NTX");
  const std::string good = ReadFile("GOOD.NTX");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"signature", "XNTX" + good.substr(4)},
      {"version", good.substr(0, 4) + "\x02" + good.substr(5)},
      {"short", good.substr(0, good.size() - 1)},
      {"count too large", good.substr(0, 8) + "\x03" + good.substr(9)},
      {"key length 0", good.substr(0, 6) + std::string(2, '\0') + good.substr(8)},
  };
  IoStatus status;
  // The good file has 64 + 2 * 16 = 96 bytes; a count raised from 2 to 3 would need 112.
  for (const Case& c : cases) {
    WriteFile("BAD.NTX", c.bytes);
    EXPECT_FALSE(KeyIndex::Open("BAD.NTX", status)) << c.name;
    EXPECT_EQ(status.code, StatusCode::kNotAnIndex) << c.name;
  }
  // The link leads to the file that Write made, so the refusal is for the link itself, and with a
  // different status.
  std::filesystem::create_symlink("GOOD.NTX", "LINK.NTX");
  EXPECT_FALSE(KeyIndex::Open("LINK.NTX", status));
  EXPECT_EQ(status.code, StatusCode::kOpenError);
  EXPECT_FALSE(KeyIndex::Build(*table, 1, "KEY")->Write("LINK.NTX").ok());
  EXPECT_EQ(ReadFile("GOOD.NTX"), good);
}

// Every hint gives the answer of a plain lower bound over the prefix.
TEST(KeyIndex, LowerBoundFromAnyHint) {
  TempDir dir;
  std::vector<std::string> keys = {"A", "B", "B", "BA", "C", "FOO", "FOOBAR", "FOOD", "\xb3"};
  auto table = TableOf(keys, 12);
  auto index = KeyIndex::Build(*table, 1, "KEY");
  const std::string values[] = {"",
                                " ",
                                "A",
                                "B",
                                "B" + std::string(11, ' '),
                                "BA",
                                "BB",
                                "FOO",
                                "FOO" + std::string(9, ' '),
                                "FOOB",
                                "FOOBAZ",
                                "Z",
                                "\xb3",
                                "\xff",
                                Pad("FOO", 12) + "longer than the key"};
  for (const std::string& value : values) {
    size_t expected = 0;
    // Only the value's own bytes count, up to the key's 12: an empty value gives 0, BB gives 4
    // (before C), and \xff gives 9, the end.
    const size_t n = std::min<size_t>(12, value.size());
    while (expected < index->size() &&
           std::memcmp(index->Key(expected).data(), value.data(), n) < 0)
      ++expected;
    // With nine keys the hints run from 0 to 11, so some lie past the end.
    for (size_t hint = 0; hint <= index->size() + 2; ++hint)
      EXPECT_EQ(index->LowerBound(value, hint), expected) << "'" << value << "' hint " << hint;
  }
}

}  // namespace
}  // namespace quendral
