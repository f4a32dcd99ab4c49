/*
 * Writes a table that describes another table's fields, and holds the two rules by which text and
 * numbers are fitted to a field's width. WriteStructure creates the table, appends a record per
 * field and fills it through StoreText, with numbers first put into words by NumberText.
 */
#include "tables/structure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quendral {

namespace {

// These index the fields of the new table, so their order must be that of the rows in
// StructureFields.
enum StructureField { kName, kType, kLength, kDecimals };

const std::vector<FieldDef>& StructureFields() {
  static const std::vector<FieldDef> kStructure = {{"FIELD_NAME", 'C', 10, 0},
                                                   {"FIELD_TYPE", 'C', 1, 0},
                                                   {"FIELD_LEN", 'N', 3, 0},
                                                   {"FIELD_DEC", 'N', 3, 0}};
  return kStructure;
}

}  // namespace

IoStatus WriteStructure(const std::string& path, const std::vector<FieldDef>& fields,
                        CivilDate today) {
  IoStatus status;
  std::unique_ptr<Table> table = Table::Create(path, StructureFields(), today, status);
  if (!table) return status;
  const std::vector<FieldInfo>& info = table->fields();
  auto number = [&](StructureField at, int value) {
    const FieldDef& def = info[at].def;
    return NumberText(value, def.length, def.decimals);
  };
  for (const FieldDef& field : fields) {
    char* record = table->AppendBlank();
    // The failure stays in the table's status, which Close returns below.
    if (!record) break;
    StoreText(record, info[kName], field.name);
    StoreText(record, info[kType], std::string_view(&field.type, 1));
    StoreText(record, info[kLength], number(kLength, field.length));
    StoreText(record, info[kDecimals], number(kDecimals, field.decimals));
  }
  return table->Close();
}

void StoreText(char* record, const FieldInfo& field, std::string_view value) {
  const size_t width = static_cast<size_t>(field.def.length);
  const size_t n = std::min(value.size(), width);
  char* to = record + field.offset;
  // The value may be a part of the record itself.
  if (n > 0) std::memmove(to, value.data(), n);
  std::memset(to + n, ' ', width - n);
}

std::string NumberText(double value, int width, int decimals) {
  char buffer[400];
  const int n = std::snprintf(buffer, sizeof buffer, "%*.*f", width, decimals, value);
  // snprintf returns the length the number needs, so 1000 in a width of 3 gives 4 and is stored as
  // "***", not cut to a wrong number.
  if (n < 0 || n > width) return std::string(static_cast<size_t>(width), '*');
  return std::string(buffer, static_cast<size_t>(n));
}

}  // namespace quendral
