#include "archives/decoded.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

namespace quendral::archives {
namespace {

// Every container and stand-alone format returns through DecodeInto: what
// it promises is what a caller may rely on whichever decoder ran.
TEST(Decoded, DecodeIntoKeepsOnlyWhatSucceeded) {
  std::string out = "left from before";
  EXPECT_TRUE(DecodeInto(out, [&] {
                out += "member";
                return Decoded{};
              }).ok());
  EXPECT_EQ(out, "member");

  const Decoded damaged = DecodeInto(out, [&] {
    out.assign(1 << 20, 'x');
    return Damaged("CRC-16 differs");
  });
  EXPECT_EQ(damaged.error, DecodeError::kDamaged);
  EXPECT_EQ(damaged.reason, "CRC-16 differs");
  EXPECT_TRUE(out.empty());
  EXPECT_LT(out.capacity(), std::size_t{1} << 20) << "the failed member's memory is kept";

  const Decoded no_memory = DecodeInto(out, [&]() -> Decoded {
    out = "half a member";
    throw std::bad_alloc();
  });
  EXPECT_EQ(no_memory.error, DecodeError::kOutOfMemory);
  EXPECT_EQ(no_memory.reason, "out of memory");
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace quendral::archives
