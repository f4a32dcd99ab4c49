// File entries of a list: the lines that start with a file name, as
// opposed to the description and continuation lines under them.
#pragma once

#include <string_view>

namespace quendral {

// True when `line`, as imported (leading blanks kept), starts with a file
// name in the 8.3 form: 1 to 8 name characters, a dot, 1 to 3 name
// characters, then a blank, a tab or the end of the line. Name characters
// are the letters, the digits and ! # $ % & ' ( ) - @ ^ _ ` { } ~. So a line
// that starts with a blank, a tab or a '|' is never an entry.
bool IsEntry(std::string_view line);

}  // namespace quendral
