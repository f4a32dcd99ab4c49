#include "tables/structure.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/tempdir.h"
#include "tables/workarea.h"

namespace quendral {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

constexpr CivilDate kToday{2026, 12, 22};

// The structure table describes the fields in order, one record each.
TEST(Structure, WrittenAndReadBack) {
  TempDir dir;
  const std::vector<FieldDef> fields = {
      {"INPLINE", 'C', 70, 0}, {"KEY", 'C', 12, 0}, {"SIZE", 'N', 9, 2}};
  ASSERT_TRUE(WriteStructure("S.DBF", fields, kToday).ok());
  const std::string bytes = ReadFile("S.DBF");
  ASSERT_EQ(bytes.size(), 32u + 4 * 32 + 1 + 3 * 18 + 1);
  EXPECT_EQ(bytes.substr(161, 54), " INPLINE   C 70  0 KEY       C 12  0 SIZE      N  9  2");

  // As the work areas read it back.
  WorkAreas db(kToday);
  ASSERT_TRUE(db.USE("S").ok());
  std::vector<std::string> records;
  for (db.GoTop(); !db.EOF_(); db.SKIP())
    records.push_back(
        std::string(db.Field("FIELD_NAME")) + "|" + std::string(db.Field("FIELD_TYPE")) + "|" +
        std::string(db.Field("FIELD_LEN")) + "|" + std::string(db.Field("FIELD_DEC")));
  EXPECT_EQ(records, (std::vector<std::string>{"INPLINE   |C| 70|  0", "KEY       |C| 12|  0",
                                               "SIZE      |N|  9|  2"}));
}

// Text is cut to the field or padded with blanks, also from the record
// itself; a number is right-aligned with the field's decimals, asterisks
// when it does not fit.
TEST(Structure, FieldsHoldTheirValues) {
  const FieldInfo key{{"KEY", 'C', 12, 0}, 1};
  struct Text {
    std::string value;
    std::string held;
  } texts[] = {
      {"ABC", "ABC         "}, {"VERYLONGNAME123", "VERYLONGNAME"}, {"", std::string(12, ' ')}};
  std::string record(13, 'x');
  for (const Text& t : texts) {
    StoreText(record.data(), key, t.value);
    EXPECT_EQ(FieldText(record.data(), key), t.held) << t.value;
    EXPECT_EQ(record[0], 'x') << t.value;
  }
  StoreText(record.data(), key, "   moved");
  StoreText(record.data(), key, FieldText(record.data(), key).substr(3));
  EXPECT_EQ(FieldText(record.data(), key), "moved       ");

  struct Number {
    double value;
    int width, decimals;
    const char* text;
  } numbers[] = {{70, 3, 0, " 70"}, {0, 3, 0, "  0"},    {999, 3, 0, "999"},    {12.7, 3, 0, " 13"},
                 {-5, 3, 0, " -5"}, {1000, 3, 0, "***"}, {3.25, 6, 2, "  3.25"}};
  for (const Number& n : numbers)
    EXPECT_EQ(NumberText(n.value, n.width, n.decimals), n.text) << n.value;
}

}  // namespace
}  // namespace quendral
