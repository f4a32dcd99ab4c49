#include "services/lineout.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "services/quit.h"
#include "support/cpu_limit.h"
#include "support/quit_status.h"
#include "support/rig.h"
#include "support/tempdir.h"

namespace quendral {
namespace {

using test::Cells;
using test::CpuLimit;
using test::Rig;
using test::TempDir;
using test::WriteFile;

std::string Contents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LineOutput, PrinterFileGetsExactBytesOnceClosed) {
  TempDir dir;
  WriteFile("OUT.TXT", "old contents that must go");
  Rig rig;
  LineOutput& out = rig.ctx.out;
  out.SetPrinterFile("OUT.TXT");
  out.SetScreenEcho(false);
  out.SetPrinterEcho(true);
  const std::string before = rig.screen.SAVESCREEN(0, 0, 24, 79);
  out.NewLine();
  out.Out("abc  ");
  out.NewLine();
  out.Out("x");
  out.SetPrinterEcho(false);
  EXPECT_EQ(rig.screen.SAVESCREEN(0, 0, 24, 79), before) << "screen echo off";
  out.Out("not printed");
  out.FinishPrinter();
  EXPECT_EQ(Contents("OUT.TXT"), "old contents that must go") << "replaced before the close";
  EXPECT_EQ(Contents("OUT.TXT.partial"), "\r\nabc  \r\nx") << "finished, not yet in place";
  out.ClosePrinter();
  EXPECT_EQ(Contents("OUT.TXT"), "\r\nabc  \r\nx");
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial"));
}

// A file finished but never put in place (a run that fails after it) is
// removed, and the old one stays; so does one of a run that quits with a
// failure.
TEST(LineOutput, OnlyTheCloseReplacesTheOldFile) {
  TempDir dir;
  WriteFile("OUT.TXT", "old");
  for (const bool finished : {false, true}) {
    {
      Rig rig;
      rig.ctx.out.SetPrinterFile("OUT.TXT");
      rig.ctx.out.SetPrinterEcho(true);
      rig.ctx.out.Out("new");
      rig.ctx.out.SetPrinterEcho(false);
      if (finished) rig.ctx.out.FinishPrinter();
      EXPECT_THROW(rig.ctx.Quit(1), QuitProgram);
    }
    EXPECT_EQ(Contents("OUT.TXT"), "old") << finished;
    EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial")) << finished;
  }
  Rig rig;
  rig.ctx.out.SetPrinterFile("OUT.TXT");
  rig.ctx.out.SetPrinterEcho(true);
  rig.ctx.out.Out("new");
  EXPECT_THROW(rig.ctx.Quit(0), QuitProgram);
  EXPECT_EQ(Contents("OUT.TXT"), "new");
}

// The new file has the old one's permission bits when the old one is the
// user's, and none of the bits beyond them: a setuid, setgid or sticky
// report would be a hazard. Without an old file, or over another user's,
// it has 0666 less the umask: another user's mode says nothing of who may
// read this user's lines.
TEST(LineOutput, NewFileKeepsTheOldOnesPermissionsOnly) {
  constexpr mode_t kNoOldFile = 0;
  constexpr uid_t kAnotherUser = 54321;
  struct Case {
    mode_t old_mode;
    bool others = false;  // the old file is another user's
    mode_t new_mode;
  };
  const mode_t umask_before = ::umask(022);
  for (const Case& c :
       {Case{0600, false, 0600}, Case{0640, false, 0640}, Case{0666, false, 0666},
        Case{04755, false, 0755}, Case{02750, false, 0750}, Case{01777, false, 0777},
        Case{07644, false, 0644}, Case{kNoOldFile, false, 0644}, Case{0666, true, 0644},
        Case{0600, true, 0644}}) {
    if (c.others && ::geteuid() != 0) continue;  // only root can give a file away
    TempDir dir;
    if (c.old_mode != kNoOldFile) {
      WriteFile("OUT.TXT", "old");
      ASSERT_EQ(::chmod("OUT.TXT", c.old_mode), 0);
      if (c.others) {
        ASSERT_EQ(::chown("OUT.TXT", kAnotherUser, kAnotherUser), 0);
      }
    }
    Rig rig;
    rig.ctx.out.SetPrinterFile("OUT.TXT");
    rig.ctx.out.SetPrinterEcho(true);
    rig.ctx.out.Out("new");
    rig.ctx.out.SetPrinterEcho(false);
    rig.ctx.out.ClosePrinter();
    struct stat st {};
    ASSERT_EQ(::stat("OUT.TXT", &st), 0);
    EXPECT_EQ(Contents("OUT.TXT"), "new");
    EXPECT_EQ(st.st_mode & 07777, c.new_mode)
        << std::oct << "old mode " << c.old_mode << (c.others ? ", another user's" : "");
  }
  ::umask(umask_before);
}

// What stands under the partial name is removed as a stopped run's
// leftover only when it is known to be one: a regular file of this user's,
// with no other name, that starts as every file the caller prints does.
// The user's own file of that name stays, and the printer file is refused
// the name, by that name, before anything is written.
TEST(LineOutput, OnlyALeftoverOfOursIsRemoved) {
  struct Case {
    const char* what;
    std::string bytes;
    bool second_name;
    bool removed;
  };
  const std::string start = "\r\n\r\n Report";
  for (const Case& c : {Case{"a stopped run's", start + " cut short", false, true},
                        Case{"the user's notes", "my own notes", false, false},
                        Case{"an empty file", "", false, false},
                        Case{"shorter than the start", "\r\n", false, false},
                        Case{"with a second name", start + " linked", true, false}}) {
    TempDir dir;
    WriteFile("OUT.TXT", "old");
    WriteFile("OUT.TXT.partial", c.bytes);
    if (c.second_name) std::filesystem::create_hard_link("OUT.TXT.partial", "KEPT");
    LineOutput::RemoveLeftover("OUT.TXT", start);
    EXPECT_EQ(!std::filesystem::exists("OUT.TXT.partial"), c.removed) << c.what;
    if (c.removed) continue;
    EXPECT_EQ(Contents("OUT.TXT.partial"), c.bytes) << c.what;
    Rig rig;
    rig.console.Push('N');
    EXPECT_THROW(rig.ctx.out.SetPrinterFile("OUT.TXT"), QuitProgram) << c.what;
    EXPECT_NE(rig.screen.RowText(0).find("open error OUT.TXT.partial: File exists"),
              std::string::npos)
        << c.what << ": " << rig.screen.RowText(0);
    EXPECT_EQ(Contents("OUT.TXT.partial"), c.bytes) << c.what;
    EXPECT_EQ(Contents("OUT.TXT"), "old") << c.what;
  }
}

TEST(LineOutput, DefaultExtensionIsPrn) {
  TempDir dir;
  Rig rig;
  rig.ctx.out.SetPrinterFile("REPORT");
  rig.ctx.out.ClosePrinter();
  EXPECT_TRUE(std::filesystem::exists("REPORT.PRN"));
}

TEST(LineOutput, SymbolicLinkIsAnOpenErrorAndYRetries) {
  TempDir dir;
  WriteFile("target", "keep me");
  std::filesystem::create_symlink("target", "OUT.TXT");
  Rig rig;
  std::string row0;
  rig.console.OnRead([&] {
    row0 = rig.screen.RowText(0);
    std::filesystem::remove("OUT.TXT");  // the user mends the cause, then answers Y
  });
  rig.console.Push('Y');
  rig.ctx.out.SetPrinterFile("OUT.TXT");
  rig.ctx.out.ClosePrinter();
  EXPECT_NE(row0.find("open error OUT.TXT"), std::string::npos) << row0;
  EXPECT_EQ(row0.substr(65, 12), "Retry? (Y/N)");
  EXPECT_EQ(Contents("target"), "keep me");
  EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status("OUT.TXT")));
  ASSERT_EQ(rig.console.diagnostics().size(), 1u);
}

TEST(LineOutput, AnswerNEndsWithStatusOne) {
  TempDir dir;
  std::filesystem::create_directory("OUT.TXT");
  Rig rig;
  rig.console.Push('N');
  EXPECT_EQ(test::QuitStatus([&] { rig.ctx.out.SetPrinterFile("OUT.TXT"); }), 1);
}

// What holds the partial name and is no leftover of ours (a folder, a link)
// is said at once, by that name, with a retry; Y after it is taken away
// writes the report.
TEST(LineOutput, APartialNameHeldIsAnOpenErrorOfThatName) {
  for (const bool folder : {true, false}) {
    TempDir dir;
    if (folder)
      std::filesystem::create_directory("OUT.TXT.partial");
    else
      std::filesystem::create_symlink("elsewhere", "OUT.TXT.partial");
    Rig rig;
    std::string row0;
    rig.console.OnRead([&] {
      row0 = rig.screen.RowText(0);
      std::filesystem::remove("OUT.TXT.partial");
    });
    rig.console.Push('Y');
    rig.ctx.out.SetPrinterFile("OUT.TXT");
    rig.ctx.out.SetPrinterEcho(true);
    rig.ctx.out.Out("new");
    rig.ctx.out.SetPrinterEcho(false);
    rig.ctx.out.ClosePrinter();
    EXPECT_NE(row0.find("open error OUT.TXT.partial: File exists (17)"), std::string::npos)
        << folder << ": " << row0;
    EXPECT_EQ(Contents("OUT.TXT"), "new") << folder;
  }
}

// A device is never written to, not even /dev/null: the file would not be
// a report.
TEST(LineOutput, ADeviceIsAnOpenError) {
  Rig rig;
  rig.console.Push('N');
  EXPECT_EQ(test::QuitStatus([&] { rig.ctx.out.SetPrinterFile("/dev/null."); }), 1);
  EXPECT_NE(rig.screen.RowText(0).find("open error /dev/null: not a regular file"),
            std::string::npos)
      << rig.screen.RowText(0);
}

// A run that stops before the echo is switched off (an error, the end of
// the program) leaves the old file as it was and no partial one; the next
// run removes a partial file that a killed run left.
TEST(LineOutput, AStoppedRunLeavesTheOldFile) {
  TempDir dir;
  WriteFile("OUT.TXT", "old");
  {
    Rig rig;
    rig.ctx.out.SetPrinterFile("OUT.TXT");
    rig.ctx.out.SetPrinterEcho(true);
    rig.ctx.out.Out(std::string(100000, 'x'));
    // Written as an unnamed file: nothing a killed run could leave.
    EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial"));
    EXPECT_EQ(Contents("OUT.TXT"), "old");
  }
  EXPECT_EQ(Contents("OUT.TXT"), "old");
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial"));

  WriteFile("OUT.TXT.partial", "REPORT left by a killed run");
  LineOutput::RemoveLeftover("OUT.TXT", "REPORT");
  EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial"));
  EXPECT_EQ(Contents("OUT.TXT"), "old");

  // A link or a folder of that name is not ours: it stays, and so does
  // what the link leads to.
  std::filesystem::create_symlink("OUT.TXT", "OUT.TXT.partial");
  LineOutput::RemoveLeftover("OUT.TXT", "old");
  EXPECT_TRUE(std::filesystem::is_symlink("OUT.TXT.partial"));
  EXPECT_EQ(Contents("OUT.TXT"), "old");
  std::filesystem::remove("OUT.TXT.partial");
  std::filesystem::create_directory("OUT.TXT.partial");
  LineOutput::RemoveLeftover("OUT.TXT", "REPORT");
  EXPECT_TRUE(std::filesystem::is_directory("OUT.TXT.partial"));
}

// A limit on the size of any file this process writes, for as long as the
// object lives; a write past it fails with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_)(int) = SIG_DFL;
};

// The write fails early, or after parts of the file were sent to the disk;
// on one CPU, where each write is made as its buffer fills, or on more,
// where it goes on while the next fills and its failure is found later.
TEST(LineOutput, AFileThatCannotBeWrittenWholeNeverReplacesTheOld) {
  for (const size_t cpus : {size_t{1}, size_t{CPU_SETSIZE}})
    for (const rlim_t limit_bytes : {rlim_t{100000}, rlim_t{9} << 20}) {
      CpuLimit cpu_limit(cpus);
      TempDir dir;
      WriteFile("OUT.TXT", "old");
      Rig rig;
      int status = test::kReturned;
      {
        FileSizeLimit limit(limit_bytes);
        status = test::QuitStatus([&] {
          rig.ctx.out.SetPrinterFile("OUT.TXT");
          rig.ctx.out.SetPrinterEcho(true);
          const std::string line(70, 'x');
          for (rlim_t written = 0; written <= limit_bytes; written += line.size() + 2) {
            rig.ctx.out.NewLine();
            rig.ctx.out.Out(line);
          }
          rig.ctx.out.SetPrinterEcho(false);
        });
      }
      EXPECT_EQ(status, 1) << limit_bytes << " bytes, " << cpus << " CPUs";
      EXPECT_EQ(Contents("OUT.TXT"), "old") << limit_bytes << " bytes, " << cpus << " CPUs";
      EXPECT_FALSE(std::filesystem::exists("OUT.TXT.partial"));
      EXPECT_NE(rig.screen.RowText(0).find("write error OUT.TXT: File too large (" +
                                           std::to_string(EFBIG) + ")"),
                std::string::npos)
          << rig.screen.RowText(0);
    }
}

void LargeFilesComeOutWholeOn(size_t cpus) {
  TempDir dir;
  WriteFile("OUT.TXT", "old");
  std::ifstream old_reader("OUT.TXT", std::ios::binary);
  Rig rig;
  LineOutput& out = rig.ctx.out;
  for (const size_t lines : {size_t{150000}, size_t{70001}}) {
    out.SetPrinterFile("OUT.TXT");
    out.SetScreenEcho(false);
    out.SetPrinterEcho(true);
    std::string expected;
    for (size_t i = 0; i < lines; ++i) {
      const std::string line = std::to_string(i) + std::string(i % 97, '.');
      out.NewLine();
      out.Out(line);
      expected += "\r\n" + line;
    }
    out.SetPrinterEcho(false);
    out.ClosePrinter();
    EXPECT_EQ(Contents("OUT.TXT"), expected) << lines << " lines, " << cpus << " CPUs";
  }
  std::stringstream old;
  old << old_reader.rdbuf();
  EXPECT_EQ(old.str(), "old");
}

// Files of several megabytes, sent to the disk in steps while they are
// written, come out whole, one after another through the same output; the
// file each replaces stays readable to whoever has it open. On one CPU and
// on more (each buffer written while the next fills).
TEST(LineOutput, LargeFilesComeOutWhole) {
  for (const size_t cpus : {size_t{1}, size_t{CPU_SETSIZE}}) {
    CpuLimit cpu_limit(cpus);
    LargeFilesComeOutWholeOn(cpus);
  }
}

}  // namespace
}  // namespace quendral
