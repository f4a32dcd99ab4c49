#include "tables/keyrule.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quendral {

namespace {

bool LeadingWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Moves the line left over its leading white space, blanks filling in.
void DropLeadingWhite(char* line, size_t width, size_t white) {
  std::memmove(line, line + white, width - white);
  std::memset(line + width - white, ' ', white);
}

void DropLeadingWhiteOfIndented(char* line, size_t line_width) {
  if (line_width == 0 || line[0] != ' ') return;
  size_t white = 0;
  while (white < line_width && LeadingWhite(line[white])) ++white;
  DropLeadingWhite(line, line_width, white);
}

// The key: the line's first bytes up to the first `Stop`, a to z raised.
template <bool (*Stop)(char)>
void KeyUpTo(const char* line, size_t line_width, char* key, size_t key_width) {
  const size_t scan = std::min(line_width, key_width);
  size_t n = 0;
  while (n < scan && !Stop(line[n])) {
    key[n] = Upper(line[n]);
    ++n;
  }
  std::memset(key + n, ' ', key_width - n);
}

bool BlankOrDot(char c) { return c == ' ' || c == '.'; }
bool BlankOrTab(char c) { return c == ' ' || c == '\t'; }

void NameBeforeBlankOrDotPlain(char* line, size_t line_width, char* key, size_t key_width) {
  DropLeadingWhiteOfIndented(line, line_width);
  KeyUpTo<BlankOrDot>(line, line_width, key, key_width);
}

void WholeNamePlain(char* line, size_t line_width, char* key, size_t key_width) {
  DropLeadingWhiteOfIndented(line, line_width);
  KeyUpTo<BlankOrTab>(line, line_width, key, key_width);
}

#if defined(__SSE2__)
// The number of leading white bytes of line[0, width). Continuation lines
// start with some thirty blanks: those are counted sixteen at a time.
size_t LeadingWhiteCount(const char* line, size_t width) {
  size_t white = 0;
  for (; white + 16 <= width; white += 16) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + white));
    const __m128i blank_or_tab = _mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8(' ')),
                                              _mm_cmpeq_epi8(text, _mm_set1_epi8('\t')));
    const __m128i cr_or_lf = _mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8('\r')),
                                          _mm_cmpeq_epi8(text, _mm_set1_epi8('\n')));
    const unsigned other =
        ~static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(blank_or_tab, cr_or_lf))) & 0xffffu;
    if (other != 0) return white + static_cast<size_t>(__builtin_ctz(other));
  }
  while (white < width && LeadingWhite(line[white])) ++white;
  return white;
}

// The key of a line of kLineHeadBytes bytes or more, without a branch per
// byte: the names that start the lines vary in length, and a loop that
// stops at their end is mispredicted on nearly every line.
void NameBeforeBlankOrDotVector(char* line, size_t line_width, char* key, size_t key_width) {
  if (line_width < kLineHeadBytes || key_width > kLineHeadBytes)
    return NameBeforeBlankOrDotPlain(line, line_width, key, key_width);
  if (line[0] == ' ') DropLeadingWhite(line, line_width, LeadingWhiteCount(line, line_width));
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const int stops = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8(' ')),
                                                   _mm_cmpeq_epi8(text, _mm_set1_epi8('.'))));
  const int n =
      std::min(static_cast<int>(key_width), __builtin_ctz(static_cast<unsigned>(stops) | 0x10000u));
  // a to z, moved to the 26 lowest signed byte values, are the bytes below -102.
  const __m128i lower =
      _mm_cmplt_epi8(_mm_add_epi8(text, _mm_set1_epi8(128 - 'a')), _mm_set1_epi8(-128 + 26));
  const __m128i upper = _mm_sub_epi8(text, _mm_and_si128(lower, _mm_set1_epi8(32)));
  const __m128i kept =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)),
                     _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m128i made =
      _mm_or_si128(_mm_and_si128(kept, upper), _mm_andnot_si128(kept, _mm_set1_epi8(' ')));
  if (key_width == kPackedBytes) {
    // Stored as 8 bytes and 4, the two loads that pack the key for the
    // index read it back with: each then waits on one store only.
    static_assert(kPackedBytes == sizeof(uint64_t) + sizeof(uint32_t));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(key), made);
    const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(made, 8));
    std::memcpy(key + 8, &last, sizeof last);
    return;
  }
  alignas(16) char bytes[kLineHeadBytes];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), made);
  std::memcpy(key, bytes, key_width);
}
#else
void NameBeforeBlankOrDotVector(char* line, size_t line_width, char* key, size_t key_width) {
  NameBeforeBlankOrDotPlain(line, line_width, key, key_width);
}
#endif

}  // namespace

KeyRule KeyRule::NameBeforeBlankOrDot() {
  return KeyRule(kDesignKeyWidth, NameBeforeBlankOrDotPlain, NameBeforeBlankOrDotVector);
}

KeyRule KeyRule::WholeName(size_t width) { return KeyRule(width, WholeNamePlain, WholeNamePlain); }

}  // namespace quendral
