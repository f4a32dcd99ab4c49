/*
 * Translates between colour strings such as "GB+/B,N/BG" and attribute bytes. An item is a
 * foreground and a background split at a slash; one letter scanner reads both halves, and
 * ParseColourItem packs the result into a byte that FormatColourItem can spell out again.
 * ColourSet holds a fixed row of these bytes, and Apply replaces just the items that parse.
 */
#include "services/colour.h"

#include <cctype>

namespace quendral {

namespace {

// Hardware colour order: 1 blue, 2 green, 4 red.
int ParseColourLetters(std::string_view part, bool& bright, bool& blink, bool& any) {
  // Letters combine as bits in any order: "GB" and "BG" both give 2 | 1 = 3. Unknown characters
  // are skipped.
  int colour = 0;
  for (char ch : part) {
    switch (std::toupper(static_cast<unsigned char>(ch))) {
      case 'B':
        colour |= 1;
        any = true;
        break;
      case 'G':
        colour |= 2;
        any = true;
        break;
      case 'R':
        colour |= 4;
        any = true;
        break;
      case 'W':
        colour |= 7;
        any = true;
        break;
      case 'N':
        any = true;
        break;
      case 'U':
        colour |= 1;
        any = true;
        break;  // underline shows as blue
      case 'I':
        colour = 0;
        any = true;
        break;  // inverse: treated as black
      case '+':
        bright = true;
        break;
      case '*':
        blink = true;
        break;
      default:
        break;
    }
  }
  return colour;
}

const char* ColourLetters(int colour) {
  static const char* const kNames[8] = {"N", "B", "G", "BG", "R", "RB", "GR", "W"};
  return kNames[colour & 7];
}

}  // namespace

bool ParseColourItem(std::string_view item, Attribute& out) {
  size_t slash = item.find('/');
  std::string_view fg_part = item.substr(0, slash);
  std::string_view bg_part = slash == std::string_view::npos ? "" : item.substr(slash + 1);
  bool bright = false, blink = false, any = false;
  // For "GB+/B" the foreground is 3 with the bright bit 0x08 and the background is 1, shifted to
  // 0x10, so the byte is 0x1B.
  int fg = ParseColourLetters(fg_part, bright, blink, any);
  bool bg_bright = false;
  int bg = ParseColourLetters(bg_part, bg_bright, blink, any);
  // "N" adds no bits but sets `any`, so black is told apart from an empty item, which leaves `out`
  // untouched.
  if (!any && !bright && !blink) return false;
  // A '+' on the background asks for a bright background, shown as blink off.
  out = static_cast<Attribute>(fg | (bright ? 0x08 : 0) | (bg << 4) | (blink ? 0x80 : 0));
  return true;
}

std::string FormatColourItem(Attribute attr) {
  std::string s = ColourLetters(attr & 7);
  if (attr & 0x08) s += '+';
  if (attr & 0x80) s += '*';
  s += '/';
  s += ColourLetters((attr >> 4) & 7);
  return s;
}

ColourSet::ColourSet() : items_{0x07, 0x70, 0x00, 0x00, 0x70} {}

void ColourSet::Apply(std::string_view s) {
  size_t index = 0;
  size_t start = 0;
  while (index < kColourItems) {
    size_t comma = s.find(',', start);
    std::string_view item =
        s.substr(start, comma == std::string_view::npos ? s.npos : comma - start);
    Attribute attr;
    // An empty item keeps its place and its old colour: "W+/N,,N/W" sets items 0 and 2 and leaves
    // item 1 alone.
    if (ParseColourItem(item, attr)) items_[index] = attr;
    if (comma == std::string_view::npos) break;
    start = comma + 1;
    ++index;
  }
}

std::string ColourSet::ToString() const {
  std::string s;
  for (size_t i = 0; i < kColourItems; ++i) {
    if (i) s += ',';
    s += FormatColourItem(items_[i]);
  }
  return s;
}

}  // namespace quendral
