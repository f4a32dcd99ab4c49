// The key rule: what makes two list lines name the same file. A line that
// begins with a blank loses its leading white space (blanks, tabs, CR, LF)
// and is padded again with blanks; its key is then its text up to its
// first blank or dot, a to z raised to upper case, cut to the key's width
// and padded with blanks. Only the key's width of the line is looked at:
// a blank or dot further on cuts nothing.
//
// The exact names' rule keeps the whole name instead: the text up to the
// first blank or tab, a to z raised, padded with blanks to the key's width,
// which is the line's own so that no name is cut (the same leading-white
// rule first).
//
// The rule is a value: the comparison engine takes one and applies it to
// every record as its line is imported. Each rule has a plain form and a
// vector form that give the same bytes; Apply uses the vector form,
// which falls back to the plain one where it cannot serve (no SSE2, a line
// shorter than kLineHeadBytes, a key longer than that). The exact names'
// rule, which keys are wider than one load, has the plain form only.
#pragma once

#include <cstddef>

#include "tables/keysort.h"

namespace quendral {

// The vector form reads a line's first 16 bytes in one load; the engine
// asks the import to store them once more in one store, so that the load
// need not wait for the two stores of the line's copy it would otherwise
// span.
inline constexpr size_t kLineHeadBytes = 16;

class KeyRule {
 public:
  // Applies the rule to `line` (line_width bytes, changed in place) and
  // writes the key to key[0, key_width).
  using Form = void (*)(char* line, size_t line_width, char* key, size_t key_width);

  // The design's rule: 12 bytes up to the first blank or dot.
  static KeyRule NameBeforeBlankOrDot();
  // Exact names: the whole name, keys of `width` bytes (the line's width).
  static KeyRule WholeName(size_t width);

  // Bytes of the keys the rule makes.
  size_t width() const { return width_; }

  void Apply(char* line, size_t line_width, char* key) const {
    vector_(line, line_width, key, width_);
  }
  // The two forms, for the tests that hold them to each other.
  void ApplyPlain(char* line, size_t line_width, char* key) const {
    plain_(line, line_width, key, width_);
  }
  void ApplyVector(char* line, size_t line_width, char* key) const {
    vector_(line, line_width, key, width_);
  }

 private:
  KeyRule(size_t width, Form plain, Form vector) : width_(width), plain_(plain), vector_(vector) {}

  size_t width_;
  Form plain_;
  Form vector_;
};

// The design's keys are as long as the bytes a packed index key holds
// itself: the index needs no key tails for them.
inline constexpr size_t kDesignKeyWidth = 12;
static_assert(kDesignKeyWidth == kPackedBytes);
static_assert(kDesignKeyWidth <= kLineHeadBytes);

}  // namespace quendral
