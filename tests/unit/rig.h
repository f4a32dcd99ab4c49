// A whole program context in memory: fake clock, scripted keys, recorded
// tones, and a screen to look at.
#pragma once

#include <string>

#include "services/context.h"
#include "services/fake_console.h"

namespace quendral::testing {

struct Rig {
  explicit Rig(bool color = true, double seconds = 12 * 3600.0)
      : clock(seconds), console(&clock, color), ctx(screen, console, clock, speaker) {}

  Screen screen;
  FakeClock clock;
  FakeConsole console;
  RecordingSpeaker speaker;
  Context ctx;
};

// The characters of `count` cells of a row from `col`, as bytes.
inline std::string Cells(const Screen& screen, int row, int col, int count) {
  return screen.RowText(row).substr(static_cast<size_t>(col), static_cast<size_t>(count));
}

}  // namespace quendral::testing

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace quendral::testing {

// A fresh directory that is the current one for the object's lifetime.
class InTempDir {
 public:
  InTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quendral-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(path_);
  }
  ~InTempDir() {
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  InTempDir(const InTempDir&) = delete;
  InTempDir& operator=(const InTempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  void WriteFile(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary) << bytes;
  }

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;
};

}  // namespace quendral::testing
