// The entry rule: which lines of a list are file entries, as opposed to
// headings, descriptions and the lines under them, and the name each
// entry gives. A list's layout (EntryLayout) is read from its first lines
// before its import; each line is then asked for its name as imported.
//
// Layouts:
//  - names in the first column (the usual file list);
//  - a catalogue: a catalogue number (`C01.01`, `C88.44A`, `S01`) first,
//    the name in the column where the list's names line up after it;
//  - a long listing (`ls -l`, `ls -lR`): the name last, after the mode,
//    links, owner, group, size and date; only regular files are entries,
//    and a path's last part is the name;
//  - several names a line (a CP/M directory, `ADIR25  .LBR 106r : ...`):
//    the list is read through NameLines, which gives each name a line of
//    its own, `ADIR25.LBR 106r`; a line so written is an entry. The
//    members listed under "Library directory for ..." or "Archive
//    directory for ..." are the contents of one of the board's files, not
//    files of the board: none is an entry.
//
// Names in the first column. Name characters are the letters, the digits
// and ! # $ % & ' ( ) - @ ^ _ ` { } ~; a wide name may also hold + / ?,
// has any length, and an extension of any length after its dot, or no
// dot. A name is followed by a blank, a tab or the end of the line, and an
// entry is one of:
//  - an 8.3 name (1 to 8 name characters, a dot, 1 to 3) at the very start
//    of the line, whatever follows: `FOO.ZIP` alone, `FOO.ZIP  A tool`;
//  - a wide name with an extension at the start of the line and a tab
//    after it: `DATE+.LBR<TAB>A tool`;
//  - any name, at the start or after blanks, followed by a size column and
//    a date column: `I2COUNT  5808  07-13-94`, ` 2ALL.ZIP  11,449  07-22-92`.
//    A size is digits with thousands commas; a date is 1-2 digits, - or /,
//    1-2 digits, the same mark, 2 to 4 digits, then a blank, a * or the end;
//  - in a list whose entries' text lines up in one column (the text
//    column, read from its 8.3 entries), any name at the start of the line,
//    a trailing dot allowed, with blanks after it up to that column or to
//    the line's end: `INSULTS.      A collection`, `FIDO         FIDO Network`;
//  - in a list whose 8.3 names at the start of a line have a size and a
//    date after them nearly all (999 in 1000), only lines with them are
//    entries, an 8.3 name at the start needing only a size's first digit
//    after it: a title `ZCPR3.3 Files` is none;
//  - in a list whose 8.3 entries are mostly followed by ` - ` (a category),
//    any name at the start of the line so followed: `MIDI/1.LBR - GENERAL`.
// So a line that starts with a tab or a '|' is never an entry, and an
// indented line only with the size and date after its name. A name's
// trailing dot is not part of it: `READTHIS.` names READTHIS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendral {

// The columns of a line as far as its layout gives them (EntryLayout::
// Columns). Views into the line.
struct EntryColumns {
  std::string_view name;
  std::string_view size;  // as written, thousands commas kept
  std::string_view date;  // as written, a new file's '*' left out
  std::string_view description;
};

class EntryLayout {
 public:
  // kNoNameColumn: a catalogue whose names stand at no one column; the
  // list gives no entry, and problem() says why.
  enum class Kind : uint8_t {
    kFirstColumn,
    kCatalogue,
    kLongListing,
    kSeveralNames,
    kNoNameColumn
  };

  // Names in the first column, no text column: the layout of a list whose
  // first lines tell nothing else.
  EntryLayout() = default;

  // The layout of a list read from its first bytes, `head` (as many whole
  // lines as it holds; bytes as in the list file).
  static EntryLayout Read(std::string_view head);

  // The name of the entry `line` (as imported: leading blanks kept, blanks
  // after the text) is, a view into it; empty when it is no entry.
  std::string_view Name(std::string_view line) const;

  // The line's columns: the name its entry gives (for a line that is no
  // entry, its first word after any leading blanks); the size and date
  // columns where both follow the name as the first-column rule reads them,
  // or, in a long listing, the size and date before it; and the rest after
  // the name, without blanks around it, as the description.
  EntryColumns Columns(std::string_view line) const;

  Kind kind() const { return kind_; }
  // Whether the list is read through NameLines: its names stand several a
  // line, or it lists the members of its libraries or archives.
  bool ReadByNameLines() const { return kind_ == Kind::kSeveralNames || members_; }
  // Why the list's entries cannot be read, in a few plain words; empty when
  // they can.
  std::string_view problem() const;

 private:
  EntryLayout(Kind kind, size_t column, bool dash = false, bool sized = false)
      : kind_(kind), column_(column), dash_(dash), sized_(sized) {}

  std::string_view FirstColumnName(std::string_view line) const;
  std::string_view CatalogueName(std::string_view line) const;

  Kind kind_ = Kind::kFirstColumn;
  size_t column_ = 0;     // the text column, or the catalogue's name column; 0 for none
  bool dash_ = false;     // names in the first column are followed by " - "
  bool sized_ = false;    // entries have a size and a date column
  bool members_ = false;  // sections list a library's or an archive's members
};

// Rewrites a list's text as it is read. In a list of several names a line,
// each name of a directory line becomes a line of its own: the name with
// its padding blanks taken out (a trailing dot too), a blank, its size.
// The lines of a library's or an archive's members, from a heading
// "Library directory for ..." or "Archive directory for ..." up to a blank
// line (in a directory, up to any line that is no directory line), are
// kept with a tab before them: never entries, in any layout. Every other
// line, and every line end, is kept as it stands.
class NameLines {
 public:
  // For a list of that layout: only a several-names list's lines are split.
  explicit NameLines(const EntryLayout& layout)
      : split_(layout.kind() == EntryLayout::Kind::kSeveralNames) {}

  // Appends to `out` the text for `text`, the list's next bytes; a line not
  // yet ended is held until it is.
  void Take(std::string_view text, std::string& out);
  // Appends to `out` the text for the line still held, at the list's end.
  void Finish(std::string& out);

 private:
  void Line(std::string_view line, std::string& out);

  bool split_;
  std::string held_;
  bool in_members_ = false;
};

// The rule as the comparison engine is given it: every list's layout is
// read from the list itself.
class EntryRule {
 public:
  // Bytes of a list's start its layout is read from.
  static constexpr size_t kHeadBytes = size_t{256} << 10;
  EntryLayout Layout(std::string_view head) const { return EntryLayout::Read(head); }
};

}  // namespace quendral
