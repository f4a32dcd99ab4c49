#include "archives/zip.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "archives/explode.h"
#include "archives/unreduce.h"
#include "archives/unshrink.h"
#include "support/archive_data.h"
#include "support/sha256.h"

namespace quendral::archives {
namespace {

using test::ReadArchiveFile;
using test::Sha256Hex;
using zip::Extract;
using zip::List;
using zip::Recognised;

struct Expected {
  const char* archive;
  size_t members;      // files, in the central directory's order
  const char* sha256;  // of every member as the reference extracts it, one after another
};

// Extracted once with the reference tool, member by member.
const Expected kArchives[] = {
    {"1AH0286.ZIP", 4, "7f52d868bd41a6f6bbfe806af6eacda342e2b9393d48480edf4ab7fad14281ad"},
    {"1AH0586.ZIP", 4, "bdb7930a7ebea5fd712782b8b2fb3d4d1207fdff4d2a43b240ec22d35b810d2e"},
    {"ANYDISK.ZIP", 4, "6fd8109e001320b6571fd3adef687dc2b6a6b769923daaa88bbb42852c6fcb8d"},
    {"BASGRAFX.ZIP", 33, "a65a0a15e69a6640ca680844647c343f6c3b5189be4dfdc32948cdc744c65a6e"},
    {"BEEHIVE.ZIP", 1, "68ad981b1e9f625d8839642d5d08ba7a8932e7e1f697b3bff1929756b630923a"},
    {"BEENEW.ZIP", 1, "49f93ce3930a3d432774fa39e71ac5a6944177fc73f3e8cc36cb7e1ec99607d9"},
    {"CFX09.ZIP", 5, "af3bace94875b4e8f250e2d12d0d00854359d28808e416ecf834f01dd33da11f"},
    {"CPM3SCB.ZIP", 3, "ab95359a4ed5dc84a1e9522372cdb71decc55d8ddd2f56579094f68dea61dfe5"},
    {"CPMORE30.ZIP", 15, "34683113b03ec5a181610e917aa95a4e35542df8ac6c7aabe3466d1b64f19061"},
    {"CPMREAD.ZIP", 5, "19ef377ec59ae7e66db8800386c250f2f3dfe1e36459246166569e4410765a9d"},
    {"G017.ZIP", 4, "c6a0698b126dfb37e9da7835f7889e17cf0e5ac069e78a73d93928839731d2fe"},
    {"G039.ZIP", 4, "1cfc45e7ae28ee0aac4523dbd1601599abf0747c7a1c22474daa59eb4206273b"},
    {"G043.ZIP", 4, "213c59fae917f8fa4305c72967142913bafff9e2b366386a990d8ace1120462f"},
    {"G143.ZIP", 4, "c2abf4d92757719d1b3ebdbad663eb53baa28f2969664581e93d6c23d260315c"},
    {"MYZ80102.ZIP", 6, "c7b9943c5f57c2285fd19153927b4151d2497ffd518b93a79295791e72735d1a"},
    {"MYZ80103.ZIP", 7, "4bec84dadf608c91d9882e4f12561696c1b767b551b362d7027ece8e315987ef"},
    {"MYZ80111.ZIP", 8, "5559a63dec9f980bc8f2b1e93b75ab4632caae5db08e50e686c09a8667701f26"},
    {"NEUR-S3.ZIP", 4, "e6d0a8cca47dd04f620a70a9f6720ec57298706ca2f7f34a4337fe33e5612438"},
    {"NOTESPAD.ZIP", 2, "e8fe3995c71db8ac8424ebca14212466ae3522f6c01e3e571a49602cfdb3b89a"},
    {"PLANETS.ZIP", 1, "f42b172e53d09ee627f87de2b01a25b5a7daad8a75785efb6609e25b93388007"},
    {"SFX.ZIP", 4, "3e158ad357078ea271637e198b2f197edf8a4ffc0c6ec3d42dd7913344349a16"},
    {"TESS-033.ZIP", 29, "d5bffe3ee379efdd866e37f55f907d6214bedf8f1532b1e87a6a66a39ea346e1"},
    {"TESS-034.ZIP", 22, "ecd3cb444fac02d90340f3b4e459b1603fb706763e5aaa12ce5bfbf4340fe5a2"},
    {"TSRMEM.ZIP", 13, "c84102b88b74c6c1e5a0c97008ebf41582c8926e169a0d47656b6ecdc121fb3b"},
    {"TURBOPAS.ZIP", 71, "345bee86a93623abe180abc09eae7d829efddc0ff4638b5dedd261da6ba2047b"},
    {"UNIXSHEL.ZIP", 42, "7465dd66f044f3d50357eb99ea1192fff3d0a4be5250ef75745b10228fce715a"},
    {"VDE-GEM.ZIP", 4, "147f66374dfd31ee5e788a756b784d752f96ce622f28502b43ad32212a282fae"},
    {"VDE-PRO2.ZIP", 3, "3c2c44d5167bc3694ae10515d2d904e136e5699f70be54a00e3fbda71f906c22"},
    {"VDEMAC2.ZIP", 5, "91fa2decf8e91dc4c71a78c6aa2728644425f08bf2ba5e0128df5f0e179b7519"},
    {"ZLL106.ZIP", 6, "77c8470d983fadc7692c16f53b9a69be48c70ca0fa5b195a75c709a3bcb1567d"},
    {"ZLL112.ZIP", 8, "07bc3c830170f585c4d2272285541b1cda5b26a0c37e8b9006e582ca8c44db54"},
    {"ZLL122.ZIP", 5, "1e27407cb5c95ad1aaf5d2fb748bd677cf276d369277d785e7bda02e2a782639"},
    {"ZLL132.ZIP", 9, "2a96078cdaae1e3856466ec4120efc474f7d86961373d3cb579a548018d7a11c"},
    {"ZLL189.ZIP", 7, "b001324808d3652888d850ef3eb2b9604de207445a14ea7bf84c8ea47b0df468"},
    {"ZLL191.ZIP", 66, "f11391d9e8d1d692f854b9de0943b32cbcc320df1cf3109c9f6add125f2bd986"},
    {"ZLL193.ZIP", 31, "bd74cb1ee6acc9039e3e1faa95f6718eabfff7679f5257b46961a9a8ad16e37d"},
    {"ZLL198.ZIP", 4, "9d829604878bbfe7adef8e6e3522e421d063b327afbd1bf22b0274bd7d8c89be"},
    {"ZLL205.ZIP", 33, "ed49199c004c15d01f10eb6c6c42bf93aa28f5ad121b695156845a4abf60cc4f"},
    {"ZNIXCLIB.ZIP", 61, "7fd490d7ea3b18ca513d263eaf70e176b91b0a9cb397022e425ba066d49437da"},
};

TEST(Zip, ReadsEveryRealMemberAsTheReferenceExtractsIt) {
  size_t read = 0;
  for (const Expected& row : kArchives) {
    SCOPED_TRACE(row.archive);
    const std::vector<std::uint8_t> archive = ReadArchiveFile("zip", row.archive);
    ASSERT_TRUE(Recognised(archive));
    std::vector<Member> members;
    const Decoded listed = List(archive, members);
    ASSERT_TRUE(listed.ok()) << listed.reason;
    ASSERT_EQ(members.size(), row.members);
    std::string all;
    for (const Member& member : members) {
      const Decoded result = Extract(archive, member, all);
      EXPECT_TRUE(result.ok()) << member.name << " (" << member.method << "): " << result.reason;
      read += result.ok();
    }
    EXPECT_EQ(Sha256Hex(all), row.sha256);
  }
  EXPECT_EQ(read, 542u);
}

TEST(Zip, ListsNamesSizesDatesAndMethods) {
  const std::vector<std::uint8_t> archive = ReadArchiveFile("zip", "BEEHIVE.ZIP");
  std::vector<Member> members;
  ASSERT_TRUE(List(archive, members).ok());
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].method, "imploded");
  EXPECT_TRUE(members[0].readable);
  EXPECT_GT(members[0].size, members[0].packed);
  EXPECT_GE(members[0].year, 1989);
}

// A small archive of one stored member, built here, that the refusals
// below change.
std::vector<std::uint8_t> StoredArchive(const std::string& text, std::uint16_t method = 0) {
  std::vector<std::uint8_t> out;
  const auto put16 = [&](std::uint32_t v) {
    out.push_back(v & 0xFF);
    out.push_back((v >> 8) & 0xFF);
  };
  const auto put32 = [&](std::uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const std::string name = "LIST.TXT";
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
  const auto header = [&](bool central) {
    put32(central ? 0x02014B50 : 0x04034B50);
    if (central) put16(10);
    put16(10);
    put16(0);
    put16(method);
    put16(0x6000);
    put16(0x1A21);
    put32(crc);
    put32(static_cast<std::uint32_t>(text.size()));
    put32(static_cast<std::uint32_t>(text.size()));
    put16(static_cast<std::uint32_t>(name.size()));
    put16(0);
    if (central) {
      put16(0);
      put16(0);
      put16(0);
      put32(0);
      put32(0);
    }
    out.insert(out.end(), name.begin(), name.end());
  };
  header(false);
  out.insert(out.end(), text.begin(), text.end());
  const auto directory = static_cast<std::uint32_t>(out.size());
  header(true);
  const auto directory_size = static_cast<std::uint32_t>(out.size()) - directory;
  put32(0x06054B50);
  put16(0);
  put16(0);
  put16(1);
  put16(1);
  put32(directory_size);
  put32(directory);
  put16(0);
  return out;
}

Decoded ExtractOnly(const std::vector<std::uint8_t>& archive, std::string& out) {
  std::vector<Member> members;
  if (Decoded listed = List(archive, members); !listed.ok()) return listed;
  if (members.size() != 1) return Damaged("not one member");
  return Extract(archive, members[0], out);
}

TEST(Zip, ReadsABuiltStoredMember) {
  std::string out;
  const Decoded result = ExtractOnly(StoredArchive("FILE.ARC  12k  A file\r\n"), out);
  ASSERT_TRUE(result.ok()) << result.reason;
  EXPECT_EQ(out, "FILE.ARC  12k  A file\r\n");
}

TEST(Zip, RefusesWhatIsNotWhole) {
  const std::string text = "FILE.ARC  12k  A file\r\n";
  const std::vector<std::uint8_t> sound = StoredArchive(text);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> archive;
    DecodeError error;
    const char* reason;
  };
  std::vector<Case> cases;
  cases.push_back({"cut", {sound.begin(), sound.end() - 30}, DecodeError::kDamaged, "cut short"});
  std::vector<std::uint8_t> changed = sound;
  changed[30 + 8 + 3] ^= 0x20;  // a byte of the member's text
  cases.push_back({"changed byte", changed, DecodeError::kDamaged, "CRC-32 differs"});
  cases.push_back({"unknown method", StoredArchive(text, 7), DecodeError::kUnsupported,
                   "ZIP method 7 (tokenized)"});
  std::vector<std::uint8_t> bomb = sound;
  const size_t central_size = sound.size() - 22 - (46 + 8) + 24;
  bomb[central_size + 3] = 0xC0;  // claims 3 GiB
  cases.push_back({"bomb", bomb, DecodeError::kTooLarge, "claims 3221225495 bytes"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out;
    const Decoded result = ExtractOnly(c.archive, out);
    EXPECT_EQ(result.error, c.error);
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
  }
}

TEST(Zip, RefusesEveryRealMemberWithAChangedByte) {
  const std::vector<std::uint8_t> sound = ReadArchiveFile("zip", "ZLL205.ZIP");
  std::vector<Member> members;
  ASSERT_TRUE(List(sound, members).ok());
  for (const Member& member : members) {
    if (member.packed == 0) continue;
    SCOPED_TRACE(member.name + " " + member.method);
    std::vector<std::uint8_t> changed = sound;
    changed[member.offset + 30 + member.name.size() + member.packed / 2] ^= 0x10;
    std::string out;
    const Decoded result = Extract(changed, member, out);
    EXPECT_FALSE(result.ok());
    EXPECT_LE(out.size(), member.size);
  }
}

// The method decoders stop at the end of their input and at their size.
TEST(ZipMethods, StopAtTheEndOfTheirInputAndTheirSize) {
  const std::vector<std::uint8_t> noise(64, 0x5A);
  const Bytes in(noise);
  for (std::uint64_t size : {std::uint64_t{10}, std::uint64_t{1} << 20}) {
    std::string shrunk, reduced, imploded;
    const Decoded a = Unshrink(in, size, shrunk);
    const Decoded b = Unreduce(in, 4, size, reduced);
    const Decoded c = Explode(in, {true, true, 3}, size, imploded);
    for (const auto* out : {&shrunk, &reduced, &imploded}) EXPECT_LE(out->size(), size);
    if (size > 1000) {
      EXPECT_EQ(a.error, DecodeError::kDamaged);
      EXPECT_EQ(b.error, DecodeError::kDamaged);
      EXPECT_EQ(c.error, DecodeError::kDamaged);
    }
  }
}

}  // namespace
}  // namespace quendral::archives
