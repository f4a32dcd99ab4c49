// File entries of a list: the lines that start with a file name, as
// opposed to headings and the description and continuation lines under
// them.
#pragma once

#include <string_view>

namespace quendral {

// True when `line`, as imported (leading blanks kept, blanks after the
// text), is a file entry. Name characters are the letters, the digits and
// ! # $ % & ' ( ) - @ ^ _ ` { } ~; a wide name may also hold + and /, has
// any length, and an extension of any length after its dot, or no dot.
// A name is followed by a blank, a tab or the end of the line, and an
// entry is one of:
//  - an 8.3 name (1 to 8 name characters, a dot, 1 to 3) at the very start
//    of the line, whatever follows: `FOO.ZIP` alone, `FOO.ZIP  A tool`;
//  - a wide name with an extension at the start of the line and a tab
//    after it: `DATE+.LBR<TAB>A tool`;
//  - any name, at the start or after blanks, followed by a size column and
//    a date column: `I2COUNT  5808  07-13-94`, ` 2ALL.ZIP  11,449  07-22-92`.
//    A size is digits with thousands commas; a date is 1-2 digits, - or /,
//    1-2 digits, the same mark, 2 to 4 digits, then a blank, a * or the end.
// So a line that starts with a tab or a '|' is never an entry, and an
// indented line only with the size and date after its name.
bool IsEntry(std::string_view line);

// The columns of a line as far as its layout gives them: the name (the
// first word, after any leading blanks), the size and date columns when
// both follow it as IsEntry reads them (the size as written, thousands
// commas kept; a date's new-file '*' left out), and the rest, without its
// leading and trailing blanks, as the description. Views into `line`.
struct EntryColumns {
  std::string_view name;
  std::string_view size;
  std::string_view date;
  std::string_view description;
};
EntryColumns ColumnsOf(std::string_view line);

}  // namespace quendral
