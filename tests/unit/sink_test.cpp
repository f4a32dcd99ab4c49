#include "archives/sink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quendral::archives {
namespace {

// However the output arrives, the string's capacity never passes what it
// may hold: what it held before plus the bound. (Below 31 bytes a string
// keeps a capacity of its own, so the bounds start above it.)
TEST(BoundedSink, CapacityNeverPassesTheBound) {
  struct Case {
    std::string before;
    std::size_t bound;
    std::size_t piece;
  };
  const Case cases[] = {
      {"", 40, 1},    {"", 100, 7},   {"", 1000, 1},     {"", 1000, 64},
      {"", 4097, 3},  {"", 65536, 1}, {"", 65537, 1000}, {std::string(50, 'p'), 200, 1},
      {"", 100, 100}, {"", 100, 150},
  };
  for (const Case& c : cases) {
    std::string out = c.before;
    const std::size_t limit = std::max(out.capacity(), c.before.size() + c.bound);
    BoundedSink sink(out, c.bound);
    const std::string piece(c.piece, 'x');
    std::size_t written = 0;
    while (sink.Write(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size())) {
      written += piece.size();
      ASSERT_LE(out.capacity(), limit) << c.bound << " after " << written;
    }
    EXPECT_LE(out.capacity(), limit) << c.bound;
    EXPECT_TRUE(sink.Full()) << c.bound;
    EXPECT_EQ(out, c.before + std::string(c.bound, 'x')) << c.bound;
  }
}

// The decoders that append byte by byte grow their output the same way.
TEST(PushWithin, CapacityNeverPassesTheLimit) {
  for (const std::size_t limit : {std::size_t{40}, std::size_t{1000}, std::size_t{65537}}) {
    std::string out;
    while (out.size() < limit) {
      PushWithin(out, 'x', limit);
      ASSERT_LE(out.capacity(), limit) << limit << " at " << out.size();
    }
    EXPECT_EQ(out, std::string(limit, 'x'));
  }
}

}  // namespace
}  // namespace quendral::archives
