#include "tables/unmatched.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::TempDir;

// A table of LINE (20) and KEY (`key_width`, 4 by default) holding `keys`,
// each line naming its record.
std::unique_ptr<Table> TableOf(const std::string& path, const std::vector<std::string>& keys,
                               int key_width = 4) {
  IoStatus status;
  auto table =
      Table::Create(path, {{"LINE", 'C', 20, 0}, {"KEY", 'C', key_width, 0}}, {2026, 1, 1}, status);
  for (size_t i = 0; i < keys.size(); ++i) {
    char* record = table->AppendBlank();
    const std::string line = "line " + std::to_string(i + 1);
    std::memcpy(record + 1, line.data(), line.size());
    std::memcpy(record + 21, keys[i].data(),
                std::min<size_t>(keys[i].size(), static_cast<size_t>(key_width)));
  }
  return table;
}

std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

TEST(UnmatchedRecords, AreTheWalkEntriesALookUpWouldNotFind) {
  TempDir dir;
  std::mt19937 random(5);
  auto keys_of = [&](size_t n) {
    std::vector<std::string> keys(n);
    for (std::string& key : keys) key = std::string(1 + random() % 3, "ABC"[random() % 3]);
    return keys;
  };
  // Keys of four digits; where a third are to be unmatched, the lookup
  // lacks every key whose number is a multiple of 3.
  auto numbers_of = [&](size_t n, bool without_a_third) {
    std::vector<std::string> keys(n);
    for (std::string& key : keys) do {
        key = std::to_string(1000 + random() % 9000);
      } while (without_a_third && std::stoi(key) % 3 == 0);
    return keys;
  };
  struct Case {
    const char* name;
    size_t walk, lookup;
    bool third_unmatched;
  } cases[] = {{"both empty", 0, 0, false},
               {"nothing to look up in", 300, 0, false},
               {"small", 40, 30, false},
               {"many parts", 400000, 150000, false},
               {"many parts, a third unmatched", 400000, 150000, true}};
  for (const Case& c : cases) {
    const std::vector<std::string> walk_keys =
        c.third_unmatched ? numbers_of(c.walk, false) : keys_of(c.walk);
    const std::vector<std::string> lookup_keys =
        c.third_unmatched ? numbers_of(c.lookup, true) : keys_of(c.lookup);
    auto walk_table = TableOf("W.DBF", walk_keys), lookup_table = TableOf("L.DBF", lookup_keys);
    auto walk = KeyIndex::Build(*walk_table, 1, "KEY");
    auto lookup = KeyIndex::Build(*lookup_table, 1, "KEY");
    std::set<std::string> have;
    for (const std::string& key : lookup_keys) have.insert(Pad(key, 4));
    std::vector<uint32_t> expected;
    for (size_t pos = 0; pos < walk->size(); ++pos)
      if (!have.count(std::string(walk->Key(pos)))) expected.push_back(walk->RecNo(pos));
    if (c.third_unmatched) {
      EXPECT_NEAR(expected.size(), c.walk / 3.0, c.walk / 30.0);
    }
    for (size_t threads : {1, 4, 15})
      EXPECT_EQ(UnmatchedRecords(*walk, *lookup, threads), expected)
          << c.name << " on " << threads << " threads";
  }
}

// Long keys are compared a word at a time: keys that differ only in one
// byte, anywhere in the key or in the last word's overlap, and bytes above
// 0x7F (which sort after the others), with both indexes of one key length
// and of two (compared over the shorter).
TEST(UnmatchedRecords, ComparesLongKeysByteForByte) {
  TempDir dir;
  struct Case {
    int walk_width, lookup_width;
  } cases[] = {{7, 7},   {8, 8},   {9, 9},   {12, 12}, {15, 15}, {16, 16},
               {17, 17}, {25, 25}, {12, 20}, {20, 12}, {9, 8}};
  std::mt19937 random(11);
  for (const Case& c : cases) {
    const size_t shorter = static_cast<size_t>(std::min(c.walk_width, c.lookup_width));
    // Keys of one base with one byte changed, so that most pairs share
    // every byte but one.
    const std::string base(static_cast<size_t>(std::max(c.walk_width, c.lookup_width)), 'M');
    auto keys_of = [&](size_t n) {
      std::vector<std::string> keys(n, base);
      for (std::string& key : keys)
        key[random() % key.size()] = "A\x01\x7F\x80\xFE\xFFLN"[random() % 8];
      return keys;
    };
    // About half of the keys that can be made are looked up in.
    const std::vector<std::string> walk_keys = keys_of(400), lookup_keys = keys_of(4 * base.size());
    auto walk_table = TableOf("W.DBF", walk_keys, c.walk_width);
    auto lookup_table = TableOf("L.DBF", lookup_keys, c.lookup_width);
    auto walk = KeyIndex::Build(*walk_table, 1, "KEY");
    auto lookup = KeyIndex::Build(*lookup_table, 1, "KEY");
    std::set<std::string> have;
    for (const std::string& key : lookup_keys) have.insert(key.substr(0, shorter));
    std::vector<uint32_t> expected;
    for (size_t pos = 0; pos < walk->size(); ++pos)
      if (!have.count(std::string(walk->Key(pos).substr(0, shorter))))
        expected.push_back(walk->RecNo(pos));
    ASSERT_FALSE(expected.empty());
    ASSERT_LT(expected.size(), walk->size());
    EXPECT_EQ(UnmatchedRecords(*walk, *lookup, 1), expected)
        << "keys of " << c.walk_width << " and " << c.lookup_width;
  }
}

// The filter narrows both sides: uncounted lookup entries hide nothing,
// uncounted walk entries are not found, and with the walk in parts the
// entries of one key come from the first part that has a counted one.
TEST(UnmatchedRecords, AsTheFilterNarrowsThem) {
  TempDir dir;
  auto walk_table = TableOf("W.DBF", {"A", "B", "B", "C", "C", "D"});
  auto lookup_table = TableOf("L.DBF", {"A", "C", "E"});
  auto walk = KeyIndex::Build(*walk_table, 1, "KEY");
  auto lookup = KeyIndex::Build(*lookup_table, 1, "KEY");
  const std::vector<bool> all_but_first{false, true, true, true, true, true};
  const std::vector<bool> lookup_without_a{false, true, true};
  const std::vector<uint32_t> parts{3, 5};  // records 1-2, 3-4, 5-6
  struct Case {
    const char* name;
    UnmatchedFilter filter;
    std::vector<uint32_t> found;
  } cases[] = {
      {"none", {}, {2, 3, 6}},
      {"an uncounted lookup entry hides nothing",
       {.lookup_counted = &lookup_without_a},
       {1, 2, 3, 6}},
      {"an uncounted walk entry is not found", {.walk_counted = &all_but_first}, {2, 3, 6}},
      {"the first part of a key's entries", {.walk_parts = &parts}, {2, 6}},
      {"the first part with a counted entry",
       {.walk_counted = &all_but_first, .lookup_counted = &lookup_without_a, .walk_parts = &parts},
       {2, 6}},
  };
  for (const Case& c : cases)
    for (size_t threads : {1, 4})
      EXPECT_EQ(UnmatchedRecords(*walk, *lookup, threads, c.filter), c.found) << c.name;
  const std::vector<bool> second_b_only{true, false, true, true, true, true};
  EXPECT_EQ(
      UnmatchedRecords(*walk, *lookup, 1, {.walk_counted = &second_b_only, .walk_parts = &parts}),
      (std::vector<uint32_t>{3, 6}));
}

// On many entries, split between threads: the same as a plain reading of
// the rule, whatever runs of equal keys the slices' edges fall in.
TEST(UnmatchedRecords, FilterOnManyParts) {
  TempDir dir;
  std::mt19937 random(26);
  auto keys_of = [&](size_t n) {
    std::vector<std::string> keys(n);
    for (std::string& key : keys) key = std::string(1 + random() % 2, "ABCDEFGH"[random() % 8]);
    return keys;
  };
  const std::vector<std::string> walk_keys = keys_of(300000), lookup_keys = keys_of(12);
  auto walk_table = TableOf("W.DBF", walk_keys), lookup_table = TableOf("L.DBF", lookup_keys);
  auto walk = KeyIndex::Build(*walk_table, 1, "KEY");
  auto lookup = KeyIndex::Build(*lookup_table, 1, "KEY");
  std::vector<bool> walk_counted(walk_keys.size()), lookup_counted(lookup_keys.size());
  for (size_t i = 0; i < walk_counted.size(); ++i) walk_counted[i] = random() % 5 != 0;
  for (size_t i = 0; i < lookup_counted.size(); ++i) lookup_counted[i] = random() % 2 != 0;
  const std::vector<uint32_t> parts{1000, 150000, 150001, 299000};
  auto part_of = [&](uint32_t recno) {
    return std::upper_bound(parts.begin(), parts.end(), recno) - parts.begin();
  };
  std::set<std::string> hidden;
  for (size_t i = 0; i < lookup_keys.size(); ++i)
    if (lookup_counted[i]) hidden.insert(Pad(lookup_keys[i], 4));
  std::map<std::string, long> first_part;
  for (size_t i = 0; i < walk_keys.size(); ++i) {
    const std::string key = Pad(walk_keys[i], 4);
    const long part = part_of(static_cast<uint32_t>(i + 1));
    if (walk_counted[i] && !hidden.count(key) && (!first_part.count(key) || part < first_part[key]))
      first_part[key] = part;
  }
  std::vector<uint32_t> expected;
  for (size_t pos = 0; pos < walk->size(); ++pos) {
    const uint32_t recno = walk->RecNo(pos);
    const std::string key(walk->Key(pos));
    if (walk_counted[recno - 1] && first_part.count(key) && first_part[key] == part_of(recno))
      expected.push_back(recno);
  }
  ASSERT_FALSE(expected.empty());
  const UnmatchedFilter filter{&walk_counted, &lookup_counted, &parts};
  for (size_t threads : {1, 4, 15})
    EXPECT_EQ(UnmatchedRecords(*walk, *lookup, threads, filter), expected) << threads << " threads";
}

// 131072 entries make two slices: a run of one key across the point where
// they meet, from two parts of the walk, gives the entries of its first
// part, all of them and those alone, on any number of threads.
TEST(UnmatchedRecords, ARunAcrossTheSplitPointStaysWhole) {
  TempDir dir;
  constexpr uint32_t kEntries = 131072, kSecondPart = 60001;
  std::vector<std::string> walk_keys(kEntries, "RUN");
  // Other keys before and after the run, so that it spans the middle.
  for (uint32_t i = 0; i < 1000; ++i)
    walk_keys[i * 2] = "AAA", walk_keys[kEntries - 1 - i * 2] = "ZZZ";
  auto walk_table = TableOf("W.DBF", walk_keys), lookup_table = TableOf("L.DBF", {"QQQ"});
  auto walk = KeyIndex::Build(*walk_table, 1, "KEY");
  auto lookup = KeyIndex::Build(*lookup_table, 1, "KEY");
  const std::vector<uint32_t> parts{kSecondPart};
  std::vector<uint32_t> expected;
  for (size_t pos = 0; pos < walk->size(); ++pos) {
    const uint32_t recno = walk->RecNo(pos);
    const bool first_part = recno < kSecondPart;
    // AAA and RUN have entries in the first part, ZZZ only in the second.
    if (first_part || walk->Key(pos) == std::string_view("ZZZ ")) expected.push_back(recno);
  }
  const UnmatchedFilter filter{nullptr, nullptr, &parts};
  for (size_t threads : {2, 3, 4})
    EXPECT_EQ(UnmatchedRecords(*walk, *lookup, threads, filter), expected) << threads << " threads";
}

// The table is larger than its window, and changed records are not yet
// written out: values come from the file and from the window alike.
TEST(ReadFieldOf, ReadsTheRecordsAsTheyStand) {
  TempDir dir;
  auto table = TableOf("T.DBF", std::vector<std::string>(200000, "K"));
  std::memcpy(table->MutableRecord(7) + 1, "changed", 7);
  std::memcpy(table->MutableRecord(199999) + 1, "changed too", 11);
  const std::vector<uint32_t> recnos = {199999, 1, 7, 150000, 200000, 2};
  for (size_t threads : {1, 8}) {
    const BigBuffer values = ReadFieldOf(*table, 0, recnos, threads);
    ASSERT_TRUE(table->status().ok());
    std::vector<std::string> got;
    for (size_t i = 0; i < recnos.size(); ++i) got.emplace_back(values.As<char>() + i * 20, 20);
    EXPECT_EQ(got, (std::vector<std::string>{Pad("changed too", 20), Pad("line 1", 20),
                                             Pad("changed", 20), Pad("line 150000", 20),
                                             Pad("line 200000", 20), Pad("line 2", 20)}))
        << threads << " threads";
  }
}

// Each value in the order asked, whole, whatever the values' bytes come
// to: a count and width whose product is no multiple of 8 (the record
// numbers stand after the values in one buffer), the first record's value
// asked last, as a report in key order asks for it.
TEST(ReadFieldOf, GivesEachValueInTheOrderAsked) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int width;
    std::vector<uint32_t> recnos;
  };
  const std::vector<std::string> names = {"ZZZ.ZIP", "AAA.ZIP", "BBB.ZIP", "CCC.ZIP", "DDD.ZIP"};
  for (const Case& c :
       {Case{"five of 70 in key order", names, 70, {2, 3, 4, 5, 1}},
        Case{"three of 13", names, 13, {5, 1, 3}}, Case{"one of 1", {"Q"}, 1, {1}}}) {
    TempDir dir;
    auto table = TableOf("T.DBF", c.keys, c.width);
    for (size_t threads : {1, 4}) {
      const BigBuffer values = ReadFieldOf(*table, 1, c.recnos, threads);
      ASSERT_TRUE(table->status().ok()) << c.name;
      const size_t width = static_cast<size_t>(c.width);
      for (size_t i = 0; i < c.recnos.size(); ++i)
        EXPECT_EQ(std::string(values.As<char>() + i * width, width),
                  Pad(c.keys[c.recnos[i] - 1], width))
            << c.name << ", value " << i << ", " << threads << " threads";
    }
  }
}

TEST(ReadFieldOf, RefusesARecordTwiceOrOutOfRange) {
  TempDir dir;
  for (const std::vector<uint32_t>& recnos :
       {std::vector<uint32_t>{1, 1}, std::vector<uint32_t>{4}, std::vector<uint32_t>{0}}) {
    auto table = TableOf("T.DBF", {"A", "B", "C"});
    ReadFieldOf(*table, 0, recnos);
    EXPECT_FALSE(table->status().ok());
  }
}

}  // namespace
}  // namespace quendral
