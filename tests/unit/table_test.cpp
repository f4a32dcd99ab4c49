#include "tables/table.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/tempdir.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

const std::vector<FieldDef> kFields = {{"INPLINE", 'C', 70, 0}, {"FIELD_LEN", 'N', 3, 0}};
constexpr CivilDate kToday{2026, 12, 22};

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}
// The first `size` bytes of a file, which may be too large to read whole.
std::string HeadOf(const std::string& name, size_t size) {
  std::ifstream in(name, std::ios::binary);
  std::string head(size, '\0');
  in.read(head.data(), static_cast<std::streamsize>(size));
  head.resize(static_cast<size_t>(in.gcount()));
  return head;
}

unsigned U16(const std::string& s, size_t at) {
  return static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8;
}

TEST(Table, FileLayout) {
  TempDir dir;
  IoStatus status;
  auto table = Table::Create("T.DBF", kFields, kToday, status);
  ASSERT_TRUE(table) << status.what();
  std::memcpy(table->AppendBlank() + 1, "HELLO", 5);
  std::memcpy(table->AppendBlank() + 71, " 70", 3);
  ASSERT_TRUE(table->Close().ok());

  const std::string file = ReadFile("T.DBF");
  const size_t header_length = 32 + 2 * 32 + 1, record_length = 1 + 70 + 3;
  ASSERT_EQ(file.size(), header_length + 2 * record_length + 1);
  EXPECT_EQ(file[0], 3);
  EXPECT_EQ(file.substr(1, 3), std::string("\x7e\x0c\x16", 3));  // 126 = 2026 - 1900
  EXPECT_EQ(U32(file, 4), 2u);
  EXPECT_EQ(U16(file, 8), header_length);
  EXPECT_EQ(U16(file, 10), record_length);
  EXPECT_EQ(file.substr(12, 20), std::string(20, '\0'));
  EXPECT_EQ(file.substr(32, 11), std::string("INPLINE\0\0\0\0", 11));
  EXPECT_EQ(file[32 + 11], 'C');
  EXPECT_EQ(static_cast<unsigned char>(file[32 + 16]), 70);
  EXPECT_EQ(file.substr(64, 11), std::string("FIELD_LEN\0\0", 11));
  EXPECT_EQ(file[64 + 11], 'N');
  EXPECT_EQ(file[64 + 16], 3);
  EXPECT_EQ(file[64 + 17], 0);
  EXPECT_EQ(file[96], '\x0d');
  EXPECT_EQ(file.substr(97, 6), " HELLO");
  EXPECT_EQ(file.substr(97 + record_length, 1), " ");
  EXPECT_EQ(file.substr(97 + record_length + 71, 3), " 70");
  EXPECT_EQ(file.back(), '\x1a');
}

// Appended with and without the write behind, where a read in the middle
// of the appends must find what was handed over.
class TableRoundTrip : public testing::TestWithParam<bool> {};

TEST_P(TableRoundTrip, BeyondOneWindow) {
  TempDir dir;
  IoStatus status;
  constexpr uint32_t kCount = 40000;  // several windows of records
  {
    auto table = Table::Create("BIG.DBF", kFields, kToday, status);
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->WriteBehind(GetParam()));
    for (uint32_t i = 1; i <= kCount; ++i) {
      char* record = table->AppendBlank();
      ASSERT_TRUE(record);
      std::string text = std::to_string(i);
      std::memcpy(record + 1, text.data(), text.size());
      if (i == kCount / 2) {
        ASSERT_TRUE(table->Record(1));
        EXPECT_EQ(std::string(table->Record(1) + 1, 2), "1 ");
      }
    }
    ASSERT_TRUE(table->WriteBehind(false));
    ASSERT_TRUE(table->Close().ok());
  }
  auto table = Table::Open("BIG.DBF", kToday, status);
  ASSERT_TRUE(table) << status.what();
  ASSERT_EQ(table->RecordCount(), kCount);
  ASSERT_EQ(table->fields().size(), 2u);
  EXPECT_EQ(table->fields()[1].def.name, "FIELD_LEN");
  EXPECT_EQ(table->fields()[1].offset, 71u);
  // Out of order reads, and a change in the middle that must be written back.
  for (uint32_t recno : {kCount, 1u, 20000u, 20001u, 7u}) {
    const char* record = table->Record(recno);
    ASSERT_TRUE(record);
    EXPECT_EQ(std::string(record + 1, std::to_string(recno).size()), std::to_string(recno));
  }
  std::memcpy(table->MutableRecord(12345) + 1, "CHANGED", 7);
  for (uint32_t recno = 1; recno <= kCount; ++recno) ASSERT_TRUE(table->Record(recno));
  table->AppendBlank();
  ASSERT_TRUE(table->Close().ok());
  table = Table::Open("BIG.DBF", kToday, status);
  ASSERT_TRUE(table);
  EXPECT_EQ(table->RecordCount(), kCount + 1);
  EXPECT_EQ(std::string(table->Record(12345) + 1, 7), "CHANGED");
  EXPECT_EQ(std::string(table->Record(kCount + 1), 74), std::string(74, ' '));
}

INSTANTIATE_TEST_SUITE_P(WriteBehind, TableRoundTrip, testing::Bool());

// A write that fails behind the appends stops them at the next window.
TEST(Table, FailedWriteBehindStopsTheAppends) {
  TempDir dir;
  IoStatus status;
  auto table = Table::Create("FULL.DBF", kFields, kToday, status);
  ASSERT_TRUE(table);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limit = saved;
  limit.rlim_cur = 100000;
  auto* const previous = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  table->WriteBehind(true);
  uint32_t appended = 0;
  while (appended < 100000 && table->AppendBlank()) ++appended;
  table->WriteBehind(false);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  EXPECT_LT(appended, 100000u);
  EXPECT_EQ(table->status().code, StatusCode::kWriteError);
  EXPECT_EQ(table->status().error, EFBIG);
}

TEST(Table, CreateReplacesAFileButNotThroughALink) {
  TempDir dir;
  IoStatus status;
  WriteFile("OLD.DBF", std::string(5000, 'x'));
  auto table = Table::Create("OLD.DBF", kFields, kToday, status);
  ASSERT_TRUE(table);
  table->Close();
  EXPECT_EQ(std::filesystem::file_size("OLD.DBF"), 32u + 64 + 1 + 1);

  WriteFile("TARGET", "keep");
  std::filesystem::create_symlink("TARGET", "LINK.DBF");
  EXPECT_FALSE(Table::Create("LINK.DBF", kFields, kToday, status));
  EXPECT_EQ(status.code, StatusCode::kOpenError);
  EXPECT_EQ(status.error, ELOOP);
  EXPECT_FALSE(Table::Open("LINK.DBF", kToday, status));
  EXPECT_EQ(status.code, StatusCode::kOpenError);
  EXPECT_EQ(ReadFile("TARGET"), "keep");
}

TEST(Table, RefusesWhatIsNotATable) {
  TempDir dir;
  IoStatus status;
  auto table = Table::Create("GOOD.DBF", kFields, kToday, status);
  table->Close();
  const std::string good = ReadFile("GOOD.DBF");
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "FOO.ZIP  some description\r\n"},
      {"wrong version", "\x04" + good.substr(1)},
      {"no header end", good.substr(0, 96) + "X" + good.substr(97)},
      {"record length disagrees", good.substr(0, 10) + "\x05" + good.substr(11)},
      {"field of length 0", good.substr(0, 48) + std::string(1, '\0') + good.substr(49)},
  };
  for (const Case& c : cases) {
    WriteFile("BAD.DBF", c.bytes);
    EXPECT_FALSE(Table::Open("BAD.DBF", kToday, status)) << c.name;
    EXPECT_EQ(status.code, StatusCode::kNotATable) << c.name;
    EXPECT_EQ(status.error, 0) << c.name << ": the content is wrong, not the reading";
  }
  EXPECT_FALSE(Table::Open("MISSING.DBF", kToday, status));
  EXPECT_EQ(status.code, StatusCode::kOpenError);
  EXPECT_EQ(status.error, ENOENT);
}

// A header that cannot be read is a read error with the system's reason,
// not a file that is no table.
TEST(Table, AHeaderThatCannotBeReadIsAReadError) {
  TempDir dir;
  std::filesystem::create_directory("DIR.DBF");
  IoStatus status;
  EXPECT_FALSE(Table::Open(::open("DIR.DBF", O_RDONLY | O_DIRECTORY), "DIR.DBF", kToday, status));
  EXPECT_EQ(status.code, StatusCode::kReadError);
  EXPECT_EQ(status.error, EISDIR);
}

TEST(Table, RefusesABadStructure) {
  TempDir dir;
  IoStatus status;
  const std::vector<std::vector<FieldDef>> bad = {
      {}, {{"", 'C', 5, 0}}, {{"X", 'C', 0, 0}}, {{"X", 'Q', 5, 0}}, {{"ELEVENCHARS", 'C', 5, 0}}};
  for (const auto& fields : bad) {
    EXPECT_FALSE(Table::Create("S.DBF", fields, kToday, status));
    EXPECT_EQ(status.code, StatusCode::kBadStructure);
  }
  EXPECT_FALSE(std::filesystem::exists("S.DBF"));
}

// The record count is 32 bits: the append past its limit fails with
// "table full" and leaves the count and the file as they were. The file is
// sparse, made with its count set just below the limit.
TEST(Table, AppendPastTheCountLimitIsTableFull) {
  TempDir dir;
  IoStatus status;
  ASSERT_TRUE(Table::Create("F.DBF", {{"C", 'C', 1, 0}}, kToday, status));
  {
    std::string bytes = ReadFile("F.DBF");
    const uint32_t count = 0xFFFFFFFE;
    for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>(count >> (8 * i));
    WriteFile("F.DBF", bytes);
    std::filesystem::resize_file("F.DBF", bytes.size() - 1 + uintmax_t{count} * 2 + 1);
  }
  auto table = Table::Open("F.DBF", kToday, status);
  ASSERT_TRUE(table) << status.what();
  ASSERT_NE(table->AppendBlank(), nullptr) << table->status().what();
  EXPECT_EQ(table->RecordCount(), 0xFFFFFFFFu);
  EXPECT_EQ(table->AppendBlank(), nullptr);
  EXPECT_EQ(table->status().code, StatusCode::kTableFull);
  EXPECT_FALSE(table->status().retry_offered());
  EXPECT_EQ(table->RecordCount(), 0xFFFFFFFFu);
  EXPECT_EQ(table->Close().code, StatusCode::kTableFull);
  table.reset();
  // The count did not wrap, and every record it counts is in the file:
  // nothing was cut at closing. (After the failure nothing more is
  // written, so the file may count the last append or not.)
  const uint32_t counted = U32(HeadOf("F.DBF", 32), 4);
  EXPECT_GE(counted, 0xFFFFFFFEu);
  const uintmax_t header = 32 + 32 + 1, record = 2;
  EXPECT_GE(std::filesystem::file_size("F.DBF"), header + uintmax_t{counted} * record);
}

// A table left by a run that was killed before closing: its header counts
// the records written out so far, which are all in the file; so too while
// they are written on a thread of their own.
TEST(Table, TheHeaderCountFollowsTheRecordsWrittenOut) {
  for (const bool behind : {false, true}) {
    TempDir dir;
    IoStatus status;
    auto table = Table::Create("K.DBF", kFields, kToday, status);
    ASSERT_TRUE(table);
    ASSERT_TRUE(table->WriteBehind(behind));
    const uint32_t records = 40000;  // about 3 MB: several windows written out
    for (uint32_t i = 0; i < records; ++i) ASSERT_NE(table->AppendBlank(), nullptr);
    if (behind) {
      ASSERT_TRUE(table->WriteBehind(false));  // the last write handed over is done
    }
    const std::string on_disk = ReadFile("K.DBF");  // while the table is open
    const uint32_t counted = U32(on_disk, 4);
    const size_t header = U16(on_disk, 8), record = U16(on_disk, 10);
    EXPECT_GT(counted, 0u) << behind;
    EXPECT_LT(counted, records) << behind << ": the last window is not written yet";
    EXPECT_EQ(on_disk.size(), header + size_t{counted} * record) << behind;
  }
}

}  // namespace
}  // namespace quendral
