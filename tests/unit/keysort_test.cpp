#include "tables/keysort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace quendral {
namespace {

// Record numbers in the order of a stable sort of `keys` by their bytes.
std::vector<uint32_t> StableOrder(const std::vector<std::string>& keys) {
  std::vector<uint32_t> order(keys.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i + 1;
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    // The length comes from the left key alone, so the keys of a list must all be equally long.
    // Equal keys compare as neither less and keep their record order: B, A, B, A gives 2, 4, 1, 3.
    return std::memcmp(keys[a - 1].data(), keys[b - 1].data(), keys[a - 1].size()) < 0;
  });
  return order;
}

std::vector<uint32_t> RecNos(const std::vector<PackedKey>& sorted) {
  std::vector<uint32_t> recnos;
  for (const PackedKey& k : sorted) recnos.push_back(k.recno);
  return recnos;
}

struct Keys {
  std::vector<PackedKey> packed;
  std::vector<unsigned char> tails;
  KeyTails Tails(size_t length) const {
    // Guards the unsigned subtraction: 20-byte keys leave a tail of 8, while lengths 12 and 1 give
    // 0 and not a wrapped-around size. The pointer leads into this object's vector, so the object
    // must outlive the sort.
    return {tails.data(), length > kPackedBytes ? length - kPackedBytes : 0};
  }
};

Keys PackAll(const std::vector<std::string>& keys, size_t length) {
  Keys all;
  for (uint32_t i = 0; i < keys.size(); ++i) {
    all.packed.push_back(Pack(keys[i].data(), length, i + 1));
    // Tails lie end to end in record order, so the tail of record r starts at (r - 1) times the
    // tail length: byte 16 for record 3 of 20-byte keys.
    if (length > kPackedBytes)
      all.tails.insert(all.tails.end(), keys[i].begin() + kPackedBytes, keys[i].end());
  }
  return all;
}

// Keys of `length` bytes from a few byte values, so that many share long
// prefixes and many are equal.
std::vector<std::string> FewValues(size_t count, size_t length, const std::string& values,
                                   unsigned seed) {
  std::mt19937 random(seed);
  std::vector<std::string> keys(count);
  for (std::string& key : keys) {
    // Picks a text length from 0 to `length`; the fill is overwritten at once, and the resize
    // below pads with blanks to the full length.
    key.assign(random() % (length + 1), values[0]);
    for (char& c : key) c = values[random() % values.size()];
    key.resize(length, ' ');
  }
  return keys;
}

// FewValues behind one shared prefix: one large bucket, sorted two bytes at
// a time.
std::vector<std::string> AfterPrefix(const std::string& prefix, size_t count, size_t length,
                                     const std::string& values, unsigned seed) {
  // `length` includes the prefix, which may not be longer, or the unsigned difference would wrap.
  std::vector<std::string> keys = FewValues(count, length - prefix.size(), values, seed);
  for (std::string& key : keys) key.insert(0, prefix);
  return keys;
}

// One prefix, then two bytes of names, then a short tail of few values: the
// pieces after the two-byte pass are small, and many of their keys equal.
std::vector<std::string> SmallPiecesOfEqualKeys(size_t count, unsigned seed) {
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::mt19937 random(~seed);  // apart from the tails' own
  std::vector<std::string> keys = FewValues(count, 8, "AB", seed);
  for (std::string& key : keys)
    key.insert(0,
               std::string("QZ") + names[random() % names.size()] + names[random() % names.size()]);
  return keys;
}

// `size` equal keys but the last, which differs from them in its last byte
// only (the twelfth, or past the twelve packed bytes when `length` is
// longer) and goes first: a bucket that looks all equal at its start.
std::vector<std::string> AllEqualButTheLast(size_t size, size_t length) {
  std::vector<std::string> keys(size, "QZ" + std::string(length - 2, 'B'));
  keys.back().back() = 'A';
  return keys;
}

// Pieces of a few keys after a pass on two bytes, each placed by rank: in
// every piece the keys are equal but its last, which differs from them in
// byte 11 only and goes first.
std::vector<std::string> PiecesWhoseLastKeyDiffers(size_t per_piece) {
  const std::string names = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::vector<std::string> keys;
  for (size_t i = 0; i < per_piece; ++i)
    for (char a : names)
      for (char b : names)
        keys.push_back(std::string("QZ") + a + b + (i + 1 < per_piece ? "BBBBBBBB" : "BBBBBBBA"));
  return keys;
}

TEST(SortKeys, OrdersLikeAStableSortOfTheBytes) {
  struct Case {
    const char* name;
    size_t length;
    std::vector<std::string> keys;
  } cases[] = {
      {"names", 12, FewValues(300000, 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1)},
      {"few bytes: long equal prefixes", 12, FewValues(200000, 12, "AB", 2)},
      {"names behind one prefix", 12,
       AfterPrefix("QZ", 150000, 12, "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 6)},
      {"few bytes behind one prefix", 12, AfterPrefix("QZ", 100000, 12, "AB", 7)},
      {"small pieces of equal keys", 12, SmallPiecesOfEqualKeys(20000, 8)},
      {"bytes above 127 and below the blank", 12, FewValues(100000, 12, "\xb3\xff\x01 Z", 3)},
      {"one key for all", 12, std::vector<std::string>(70000, "\xb3           ")},
      {"one key for all but the last", 12, AllEqualButTheLast(3000, 12)},
      {"one packed key for all, the last's tail differs", 20, AllEqualButTheLast(3000, 20)},
      {"pieces placed by rank, each one's last key differs", 12, PiecesWhoseLastKeyDiffers(9)},
      {"longer than 12: told apart by the tails", 20, FewValues(100000, 20, "AB", 4)},
      {"one byte", 1, FewValues(100000, 1, "\x01\x80\xff A", 5)},
      {"a handful", 12, {"B           ", "A           ", "B           ", "A           "}},
      {"none", 12, {}},
  };
  for (const Case& c : cases) {
    const Keys all = PackAll(c.keys, c.length);
    const std::vector<uint32_t> expected = StableOrder(c.keys);
    for (size_t threads : {1, 2, 7}) {
      std::vector<PackedKey> sorted(all.packed.size());
      SortKeys(all.packed.data(), all.packed.size(), sorted.data(), all.Tails(c.length), threads);
      EXPECT_EQ(RecNos(sorted), expected) << c.name << ", " << threads << " threads";

      std::vector<PackedKey> in_place = all.packed;
      SortKeysInPlace(in_place.data(), in_place.size(), c.length, all.Tails(c.length), threads);
      EXPECT_EQ(RecNos(in_place), expected) << c.name << " in place, " << threads << " threads";
    }
  }
}

TEST(PackedKey, PacksAndUnpacksTheFirstTwelveBytes) {
  const char key[] = "ABCDEFGHIJKLMNOP";
  const struct {
    size_t length;
    std::string packed;
  } cases[] = {
      {16, "ABCDEFGHIJKL"},
      {12, "ABCDEFGHIJKL"},
      {11, std::string("ABCDEFGHIJK") + '\0'},
      {3, std::string("ABC") + std::string(9, '\0')},
  };
  for (const auto& c : cases) {
    // Bytes past the twelfth are dropped, and a shorter key is filled up with zero bytes: length 3
    // yields ABC and nine zeros, although D follows in the source.
    const PackedKey packed = Pack(key, c.length, 9);
    unsigned char bytes[kPackedBytes];
    Unpack(packed, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), kPackedBytes), c.packed) << c.length;
    EXPECT_EQ(packed.recno, 9u) << c.length;
  }
  EXPECT_LT(Pack("\x7f", 1, 2).hi, Pack("\x80", 1, 1).hi);  // bytes compare unsigned
}

TEST(GatheredKeys, HoldsEveryKeyInRecordOrderAsItGrows) {
  for (size_t length : {12, 20}) {
    GatheredKeys gathered(length);
    const size_t count = 300001;  // past the first two sizes of the array
    std::vector<std::string> keys(count);
    for (size_t i = 0; i < count; ++i) {
      // The multiplier shares no factor with count, so the keys are distinct and scattered: i = 1
      // gives 7919 and i = 38 gives 300922 - 300001 = 921. A key in the wrong place cannot match
      // by chance.
      keys[i] = std::to_string(i * 7919 % count);
      keys[i].resize(length, ' ');
      gathered.Add(keys[i].data());
    }
    ASSERT_EQ(gathered.size(), count);
    ASSERT_TRUE(gathered.complete());
    const PackedKey* all = gathered.keys();
    for (size_t at = 0; at < count; ++at) {
      ASSERT_EQ(all[at].recno, at + 1);
      unsigned char bytes[kPackedBytes];
      Unpack(all[at], bytes);
      ASSERT_EQ(std::memcmp(bytes, keys[at].data(), kPackedBytes), 0) << at;
    }
    const KeyTails tails = gathered.Tails();
    EXPECT_EQ(tails.length, length - 12);
    if (tails.length > 0) {
      EXPECT_EQ(std::memcmp(tails.bytes + 5 * tails.length, keys[5].data() + 12, tails.length), 0);
    }
    // Ownership of the memory passes to the caller here, so keys and tails have to be read before
    // this step; afterwards the object counts as empty and incomplete.
    const BigBuffer memory = gathered.TakeMemory();
    EXPECT_GE(memory.bytes(), count * sizeof(PackedKey));
    EXPECT_FALSE(gathered.complete());
    EXPECT_EQ(gathered.size(), 0u);
    gathered.Add(keys[0].data());  // given up for good
    EXPECT_EQ(gathered.size(), 0u);
  }
}

}  // namespace
}  // namespace quendral
