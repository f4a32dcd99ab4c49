// The structure table: one record per field of another table, in the
// fields' order, with the fields FIELD_NAME (C 10), FIELD_TYPE (C 1),
// FIELD_LEN and FIELD_DEC (N 3). And the rules by which any field holds a
// value: text cut to the field's width or padded with blanks; a number
// right-aligned with the field's decimals, asterisks when it does not fit.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/date.h"
#include "tables/status.h"
#include "tables/table.h"

namespace quendral {

// Makes the structure table at `path` anew (as Table::Create does), one
// record describing each of `fields`, and closes it.
IoStatus WriteStructure(const std::string& path, const std::vector<FieldDef>& fields,
                        CivilDate today);

// Stores `value` into `field` of `record`, cut or padded.
void StoreText(char* record, const FieldInfo& field, std::string_view value);
// A number as a field `width` wide with `decimals` places holds it.
std::string NumberText(double value, int width, int decimals);

// Field `field` of `record`, at full width.
inline std::string_view FieldText(const char* record, const FieldInfo& field) {
  return {record + field.offset, static_cast<size_t>(field.def.length)};
}

}  // namespace quendral
