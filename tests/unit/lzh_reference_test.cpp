// The reference tools, where they are installed, run over every LZH
// archive, CP/M library and crunched file of tests/data/archives, and what
// our decoders extract compared with theirs byte for byte. The tables of
// lzh_test, lbr_test and crunched_test hold the same results fixed once;
// this finds a member they lack and tells the counts.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sstream>

#include "archives/crunched.h"
#include "archives/lbr.h"
#include "archives/lzh.h"
#include "archives/squeezed.h"
#include "support/archive_data.h"
#include "support/tempdir.h"

namespace quendral::archives {
namespace {

namespace fs = std::filesystem;

// Built from the source directory fixed at compile time, so the result does not depend on the
// current directory.
fs::path DataDir(const char* folder) {
  return fs::path(QUENDRAL_SOURCE_DIR) / "tests/data/archives" / folder;
}

// The shell's "command -v" exits with 0 when it finds the tool, and std::system then returns 0.
bool Installed(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a reference tool; a damaged archive makes some of them fail, which
// shows in what they leave.
void RunReference(const std::string& command) {
  [[maybe_unused]] int status = std::system((command + " >/dev/null 2>&1").c_str());
}

// Single quotes keep the shell from splitting a path at spaces or expanding a dollar sign.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

// Gives a command's output line by line without line ends; a command that cannot be started gives
// no lines.
std::vector<std::string> Lines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return lines;
  char buffer[512];
  // fgets takes at most 511 characters at a time, so a longer line would arrive as several.
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
    std::string line(buffer);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

std::vector<fs::path> Files(const char* folder) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(DataDir(folder))) files.push_back(entry.path());
  // A directory iterator promises no order; sorting makes the runs and their traces repeatable.
  std::sort(files.begin(), files.end());
  return files;
}

Bytes Of(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

// At the end of the LZH test, read and refused must add up to members; a member that differs from
// the reference is in neither.
struct Counts {
  int members = 0, read = 0, refused = 0;
};

TEST(ReferenceTools, LzhMembersAsLhasaAndUnarExtractThem) {
  if (!Installed("lha") || !Installed("unar")) GTEST_SKIP() << "lhasa and unar are not installed";
  test::TempDir dir;
  Counts counts;
  for (const fs::path& archive : Files("lzh")) {
    SCOPED_TRACE(archive.filename().string());
    // One folder per archive and tool, because archives share member names: ZMP-SR2.LZH and
    // ZMP-SRC.LZH both hold CC.COM.
    const fs::path by_lhasa = dir.path() / "lha" / archive.filename();
    const fs::path by_unar = dir.path() / "unar" / archive.filename();
    fs::create_directories(by_lhasa);
    RunReference("lha xqfw=" + Quoted(by_lhasa) + " " + Quoted(archive));
    RunReference("unar -q -f -D -o " + Quoted(by_unar) + " " + Quoted(archive));
    const std::string bytes = test::ReadFile(archive.string());
    std::vector<Member> members;
    ASSERT_TRUE(lzh::List(Of(bytes), members).ok());
    for (const Member& member : members) {
      SCOPED_TRACE(member.name);
      ++counts.members;
      std::string out;
      // What the tool left on disk is the evidence, since its exit status is ignored.
      const bool lhasa_read = fs::exists(by_lhasa / member.name);
      // A refusal is accepted only where lhasa, too, left no file for the member.
      if (!lzh::Extract(Of(bytes), member, out).ok()) {
        ++counts.refused;
        EXPECT_FALSE(lhasa_read) << "lhasa extracts what we refuse";
        continue;
      }
      // Lhasa does not list level-0 members without a CRC; unar reads them.
      const fs::path reference = lhasa_read ? by_lhasa / member.name : by_unar / member.name;
      const bool same = test::ReadFile(reference.string()) == out;
      EXPECT_TRUE(same);
      counts.read += same ? 1 : 0;
    }
  }
  std::printf("LZH: %d of %d members read as the reference extracts them, %d refused\n",
              counts.read, counts.members, counts.refused);
  EXPECT_EQ(counts.read + counts.refused, counts.members);
}

// A library member or stand-alone file as unar extracts it: squeezed and
// crunched ones expanded, LZH-crunched ones as they are.
std::string AsUnarExtracts(const std::string& file) {
  // Both unpackers also give a name, which is not used here; only the content is compared.
  std::string name, out;
  // Squeezed is tried before crunched, and whatever neither recognises passes through unchanged.
  if (squeezed::Recognised(Of(file))) {
    EXPECT_TRUE(squeezed::Unpack(Of(file), name, out).ok());
  } else if (crunched::Recognised(Of(file))) {
    EXPECT_TRUE(crunched::Unpack(Of(file), name, out).ok());
  } else {
    out = file;
  }
  return out;
}

TEST(ReferenceTools, LibraryAndCrunchedFilesAsUnarExtractsThem) {
  if (!Installed("unar") || !Installed("lsar")) GTEST_SKIP() << "unar is not installed";
  test::TempDir dir;
  Counts libraries, files;
  for (const fs::path& library : Files("lbr")) {
    SCOPED_TRACE(library.filename().string());
    const fs::path by_unar = dir.path() / library.filename();
    RunReference("unar -q -f -D -o " + Quoted(by_unar) + " " + Quoted(library));
    std::vector<std::string> names = Lines("lsar " + Quoted(library));
    ASSERT_FALSE(names.empty());
    names.erase(names.begin());  // the library's own line
    const std::string bytes = test::ReadFile(library.string());
    std::vector<Member> members;
    ASSERT_TRUE(lbr::List(Of(bytes), members).ok());
    // Our members and lsar's lines are paired by position below, so their counts must agree first.
    ASSERT_EQ(members.size(), names.size());
    for (std::size_t i = 0; i < members.size(); ++i) {
      SCOPED_TRACE(members[i].name);
      ++libraries.members;
      std::string out;
      ASSERT_TRUE(lbr::Extract(Of(bytes), members[i], out).ok());
      std::string file_name = names[i];
      // A CP/M name may contain a slash, which a file name on disk cannot: "A/B.COM" is looked up
      // as "A_B.COM".
      std::replace(file_name.begin(), file_name.end(), '/', '_');
      // lbr::Extract gives the member as stored, while unar goes on to expand it, so ours is
      // expanded before the comparison.
      const bool same = test::ReadFile((by_unar / file_name).string()) == AsUnarExtracts(out);
      EXPECT_TRUE(same);
      libraries.read += same ? 1 : 0;
    }
  }
  for (const fs::path& file : Files("crunched")) {
    SCOPED_TRACE(file.filename().string());
    const fs::path by_unar = dir.path() / "crunched" / file.filename();
    RunReference("unar -q -f -D -o " + Quoted(by_unar) + " " + Quoted(file));
    ++files.members;
    // The extracted file may bear another name than the crunched one, so the folder's first entry
    // is taken, whatever it is called.
    const auto extracted = fs::directory_iterator(by_unar);
    // A default-made iterator marks the end; being equal to it means an empty folder, with nothing
    // to dereference below.
    ASSERT_NE(extracted, fs::directory_iterator());
    const bool same =
        test::ReadFile(extracted->path().string()) == AsUnarExtracts(test::ReadFile(file.string()));
    EXPECT_TRUE(same);
    files.read += same ? 1 : 0;
  }
  std::printf("LBR: %d of %d members read as the reference extracts them\n", libraries.read,
              libraries.members);
  std::printf("crunched: %d of %d files read as the reference extracts them\n", files.read,
              files.members);
}

}  // namespace
}  // namespace quendral::archives
