#include "run/formats.h"

#include <cstdio>

#include "textutil/cp437.h"

namespace quendral {

namespace {

std::string_view Trimmed(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  return line;
}

// The other versions of a file, a line for each place and direction after
// the file's own: "  newer on the board: CMAZE25.LBR, CMAZE26.LBR".
void WriteVersionLines(const ReportedFile& file, std::string& text) {
  for (size_t i = 0; i < file.versions.size(); ++i) {
    const OtherVersion& version = file.versions[i];
    const bool same_line = i > 0 && file.versions[i - 1].newer == version.newer &&
                           file.versions[i - 1].where == version.where;
    if (same_line) {
      text += ", ";
    } else {
      text += "\r\n  ";
      text += version.newer ? "newer" : "older";
      text += (version.where == "your list" ? " in " : " on ") + version.where + ": ";
    }
    text += version.name;
  }
}

// The design's line: the line kept whole, blanks after it included; with
// several boards, its board and the count of that board's other lines of
// the file after it. Other versions follow on lines of their own.
void WriteReportLine(const ReportedFile& file, std::string& text) {
  if (!file.board_shown) {
    text += file.line;
    WriteVersionLines(file, text);
    return;
  }
  text += Trimmed(file.line);
  text += "  ";
  text += file.board;
  if (file.more > 0)
    text += " (and " + std::to_string(file.more) + " more line" + (file.more == 1 ? "" : "s") +
            " there)";
  for (size_t i = 0; i < file.also_on.size(); ++i) {
    text += i == 0 ? ", also on " : ", ";
    text += file.also_on[i];
  }
  WriteVersionLines(file, text);
}

void WriteName(const ReportedFile& file, std::string& text) {
  text += file.layout.Columns(file.line).name;
}

// Where a string's bytes come from. A list's text is code page 437, as the
// screen shows it; a board's path is the system's, written as it is when it
// is UTF-8, so that a script can open the file it names.
enum class Bytes { kList, kPath };

bool TakenAsIs(std::string_view value, Bytes bytes) {
  return bytes == Bytes::kPath && IsUtf8(value);
}

// A column in UTF-8, as the JSON strings are, so that a spreadsheet reads
// one encoding. A tab or a line end in a column would split its row. A
// column that begins with a quote (a list's ditto mark) is quoted, its
// quotes doubled, since spreadsheets and CSV readers take a leading quote
// as the start of a quoted column; a quote further in is read as it is.
void AppendTsvColumn(std::string_view column, std::string& text, Bytes bytes = Bytes::kList) {
  const bool quoted = column.starts_with('"');
  const bool as_is = TakenAsIs(column, bytes);
  if (quoted) text += '"';
  for (const char ch : column) {
    if (ch == '\t' || ch == '\r' || ch == '\n')
      text += ' ';
    else if (ch == '"' && quoted)
      text += "\"\"";
    else if (as_is)
      text += ch;
    else
      AppendCp437AsUtf8(text, {&ch, 1});
  }
  if (quoted) text += '"';
}

void WriteTsvRow(const ReportedFile& file, std::string& text) {
  const EntryColumns columns = file.layout.Columns(file.line);
  AppendTsvColumn(columns.name, text);
  text += '\t';
  AppendTsvColumn(file.board, text, Bytes::kPath);
  for (std::string_view column : {columns.size, columns.date, columns.description}) {
    text += '\t';
    AppendTsvColumn(column, text);
  }
}

// A JSON string in UTF-8. A list's bytes are code page 437, so each byte
// above 127 is the character the screen shows for it; control bytes are
// escaped, DEL too, as it would be invisible.
void AppendJsonString(std::string_view value, std::string& text, Bytes bytes = Bytes::kList) {
  const bool as_is = TakenAsIs(value, bytes);
  text += '"';
  for (const char byte : value) {
    const auto ch = static_cast<unsigned char>(byte);
    if (ch == '"' || ch == '\\') {
      text += '\\';
      text += byte;
    } else if (ch < 0x20 || ch == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", ch);
      text += escaped;
    } else if (as_is) {
      text += byte;
    } else {
      AppendCp437AsUtf8(text, {&byte, 1});
    }
  }
  text += '"';
}

void AppendJsonStringOrNull(std::string_view value, std::string& text, Bytes bytes = Bytes::kList) {
  if (value.empty())
    text += "null";
  else
    AppendJsonString(value, text, bytes);
}

// The size column's number, thousands commas left out; null without one.
void AppendJsonSize(std::string_view size, std::string& text) {
  if (size.empty()) {
    text += "null";
    return;
  }
  for (char ch : size)
    if (ch != ',') text += ch;
}

void WriteJsonObject(const ReportedFile& file, std::string& text) {
  const EntryColumns columns = file.layout.Columns(file.line);
  text += "{\"name\": ";
  AppendJsonString(columns.name, text);
  text += ", \"board\": ";
  AppendJsonStringOrNull(file.board, text, Bytes::kPath);
  text += ", \"size\": ";
  AppendJsonSize(columns.size, text);
  text += ", \"date\": ";
  AppendJsonStringOrNull(columns.date, text);
  text += ", \"description\": ";
  AppendJsonString(columns.description, text);
  if (file.more > 0) text += ", \"more_lines\": " + std::to_string(file.more);
  if (!file.also_on.empty()) {
    text += ", \"also_on\": [";
    for (size_t i = 0; i < file.also_on.size(); ++i) {
      if (i > 0) text += ", ";
      AppendJsonString(file.also_on[i], text, Bytes::kPath);
    }
    text += ']';
  }
  for (const bool newer : {true, false}) {
    bool first = true;
    for (const OtherVersion& version : file.versions) {
      if (version.newer != newer) continue;
      text += first ? (newer ? ", \"newer\": [" : ", \"older\": [") : ", ";
      first = false;
      AppendJsonString(version.name, text);
    }
    if (!first) text += ']';
  }
  text += '}';
}

constexpr ReportFormat kFormats[] = {
    {"report", "the report for reading (the default)", true, "", "\r\n", "", WriteReportLine},
    {"names", "one name a line", false, "", "", "\n", WriteName},
    {"tsv", "a header row, then name, board, size, date, description", false,
     "name\tboard\tsize\tdate\tdescription\n", "", "\n", WriteTsvRow},
    {"json", "JSON Lines: one object a file, with the same fields", false, "", "", "\n",
     WriteJsonObject},
};

}  // namespace

std::span<const ReportFormat> ReportFormats() { return kFormats; }

const ReportFormat* FindReportFormat(std::string_view name) {
  for (const ReportFormat& format : kFormats)
    if (format.name == name) return &format;
  return nullptr;
}

std::string ReportFormatNames() {
  std::string names;
  const size_t count = std::size(kFormats);
  for (size_t i = 0; i < count; ++i)
    names += std::string(i == 0           ? ""
                         : i + 1 == count ? " or "
                                          : ", ") +
             std::string(kFormats[i].name);
  return names;
}

}  // namespace quendral
