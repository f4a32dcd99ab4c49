#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "run/entries.h"
#include "run/phases.h"
#include "run/quendral.h"
#include "toolkit/box.h"
#include "toolkit/progressbar.h"

namespace quendral {

namespace {

bool LeadingWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The number of leading white bytes of line[0, width). Continuation lines
// start with some thirty blanks: those are counted sixteen at a time.
size_t LeadingWhiteCount(const char* line, size_t width) {
  size_t white = 0;
#if defined(__SSE2__)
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
#endif
  while (white < width && LeadingWhite(line[white])) ++white;
  return white;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// Writes to key[0, key_width) the first `scan` bytes of `line` up to its
// first blank or dot, upper case, then blanks.
void MakeKey(const char* line, size_t scan, char* key, size_t key_width) {
  size_t n = 0;
  while (n < scan && line[n] != ' ' && line[n] != '.') {
    key[n] = Upper(line[n]);
    ++n;
  }
  std::memset(key + n, ' ', key_width - n);
}

#if defined(__SSE2__)
// MakeKey for a line of 16 bytes or more and a key of 16 or fewer, without
// a branch per byte: the names that start the lines vary in length, and a
// loop that stops at their end is mispredicted on nearly every line.
void MakeShortKey(const char* line, size_t scan, char* key, size_t key_width) {
  const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
  const int stops = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(text, _mm_set1_epi8(' ')),
                                                   _mm_cmpeq_epi8(text, _mm_set1_epi8('.'))));
  const int n =
      std::min(static_cast<int>(scan), __builtin_ctz(static_cast<unsigned>(stops) | 0x10000u));
  // a to z, moved to the 26 lowest signed byte values, are the bytes below -102.
  const __m128i lower =
      _mm_cmplt_epi8(_mm_add_epi8(text, _mm_set1_epi8(128 - 'a')), _mm_set1_epi8(-128 + 26));
  const __m128i upper = _mm_sub_epi8(text, _mm_and_si128(lower, _mm_set1_epi8(32)));
  const __m128i kept =
      _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n)),
                     _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
  const __m128i made =
      _mm_or_si128(_mm_and_si128(kept, upper), _mm_andnot_si128(kept, _mm_set1_epi8(' ')));
  if (key_width == 12) {
    // Stored as 8 bytes and 4, the way the index reads keys back at once.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(key), made);
    const int32_t last = _mm_cvtsi128_si32(_mm_srli_si128(made, 8));
    std::memcpy(key + 8, &last, sizeof last);
    return;
  }
  alignas(16) char bytes[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(bytes), made);
  std::memcpy(key, bytes, key_width);
}
#endif

// The percentage PERCENTBAR shows after `done` of `total` records.
int PercentShown(double done, double total) {
  const double scaled = std::trunc(done / total * 100);
  return scaled >= 100 ? 100 : scaled > 0 ? static_cast<int>(scaled) : 0;
}

}  // namespace

std::vector<double> BarChanges(double NUMRECS) {
  std::vector<double> changes;
  if (NUMRECS < 1) return changes;
  changes.push_back(1);
  for (int percent = PercentShown(1, NUMRECS) + 1; percent <= 100; ++percent) {
    // The first record count that shows `percent` or more.
    double NUMDONE = std::max(1.0, std::floor(percent * NUMRECS / 100) - 1);
    while (NUMDONE <= NUMRECS && PercentShown(NUMDONE, NUMRECS) < percent) NUMDONE = NUMDONE + 1;
    if (NUMDONE > NUMRECS) break;
    changes.push_back(NUMDONE);
    percent = PercentShown(NUMDONE, NUMRECS);
  }
  return changes;
}

namespace {

void WalkTable(RunContext& ctx, int area, std::string_view message) {
  WorkAreas& db = ctx.tables;
  ctx.ClearScreen();
  CENTER2(ctx, kBanner, 1);
  CREATEBAR(ctx);
  CENTER2(ctx, message, 15);

  db.SELECT(area);
  db.GoTop();
  const double NUMRECS = static_cast<double>(db.LASTREC());
  // Every record got its key as it was imported (KeyGiver). The bar after
  // every record is the bar after the records where it changes: after any
  // other record PERCENTBAR draws nothing new.
  for (double NUMDONE : BarChanges(NUMRECS)) PERCENTBAR(ctx, NUMDONE / NUMRECS);
  db.SKIP(db.LASTREC());
  // The pass's last state, 100 Percent Complete, reaches the terminal
  // before the next screen replaces it.
  ctx.console.Flush();
}

}  // namespace

// A line that begins with a blank loses its leading white space (blanks,
// tabs, CR, LF), padded again with blanks; the key is the line up to its
// first blank or dot, upper case, cut to the key's width. Only the key's
// width of the line is looked at: a blank or dot further on cuts nothing.
TextImport::LineDone KeyGiver(WorkAreas& db, std::vector<bool>* entries) {
  const WorkAreas::FieldSpan INPLINE = db.Span("INPLINE");
  const WorkAreas::FieldSpan KEY = db.Span("KEY");
  return [INPLINE, KEY, entries](char* record) {
    char* line = record + INPLINE.offset;
    const size_t width = INPLINE.width;
    if (entries) entries->push_back(IsEntry({line, width}));
    if (line[0] == ' ') {
      const size_t white = LeadingWhiteCount(line, width);
      std::memmove(line, line + white, width - white);
      std::memset(line + width - white, ' ', white);
    }
    char* key = record + KEY.offset;
    const size_t scan = std::min(width, KEY.width);
#if defined(__SSE2__)
    if (width >= 16 && KEY.width <= 16) return MakeShortKey(line, scan, key, KEY.width);
#endif
    MakeKey(line, scan, key, KEY.width);
  };
}

void ExtractKeys(RunContext& ctx) {
  WalkTable(ctx, 1, " Processing BBS file list. ");
  WalkTable(ctx, 2, " Processing YOUR file list. ");
}

}  // namespace quendral
