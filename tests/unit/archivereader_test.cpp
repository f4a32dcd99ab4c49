#include "tables/archivereader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archives/squeezed.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

// A compressed file's reader hands what it unpacked to the first Extract
// rather than copying it; a second Extract must still give the same bytes.
TEST(ArchiveReader, CompressedFileExtractsAlikeEachTime) {
  const std::string file =
      test::ReadFile(QUENDRAL_SOURCE_DIR "/tests/data/archives/squeezed/22CPM.DQC");
  const Bytes bytes(reinterpret_cast<const std::uint8_t*>(file.data()), file.size());
  std::string name, expected;
  ASSERT_TRUE(archives::squeezed::Unpack(bytes, name, expected).ok());
  ASSERT_FALSE(expected.empty());

  std::unique_ptr<ArchiveReader> reader;
  ASSERT_TRUE(OpenArchive(bytes, reader).ok());
  ASSERT_TRUE(reader);
  ASSERT_EQ(reader->members().size(), 1u);
  EXPECT_EQ(reader->members()[0].size, expected.size());
  for (int pass = 0; pass < 2; ++pass) {
    std::string out = "left over";
    ASSERT_TRUE(reader->Extract(0, out).ok()) << pass;
    EXPECT_EQ(out, expected) << pass;
  }
}

}  // namespace
}  // namespace quendral
