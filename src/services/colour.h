// Colour strings: up to five comma-separated items (standard, enhanced,
// border, background, unselected), each "fg/bg" built from the letters
// N B G R W (black blue green red white; combinations such as GB, RB, GR),
// '+' for intensity and '*' for blink. An item left out keeps its value.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quendral {

using Attribute = uint8_t;  // bits 0-2 fg, 3 intensity, 4-6 bg, 7 blink

enum ColourItem { kStandard = 0, kEnhanced, kBorder, kBackground, kUnselected, kColourItems };

class ColourSet {
 public:
  ColourSet();  // "W/N,N/W,N,N,N/W"
  // Applies the items present in `s`; the others stay.
  void Apply(std::string_view s);
  // The five items as one string, in the same notation.
  std::string ToString() const;
  Attribute Get(ColourItem item) const { return items_[item]; }

 private:
  std::array<Attribute, kColourItems> items_;
};

// Parses one "fg/bg" item; returns false when it holds no colour at all
// (an empty item leaves the setting unchanged).
bool ParseColourItem(std::string_view item, Attribute& out);
std::string FormatColourItem(Attribute attr);

}  // namespace quendral
