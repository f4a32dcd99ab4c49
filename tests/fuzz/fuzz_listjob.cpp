// Fuzz target: two list files made from the input, the whole comparison
// job run on them, and the report held against the model (listjob_check.h).

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "listjob_check.h"

namespace {

[[noreturn]] void Die(const char* what) {
  std::perror(what);
  std::abort();
}

// The job works in the current directory, while libFuzzer reads and writes
// its corpus and reproducers relative to the directory it was started in;
// so each run goes into a scratch directory of this process and back.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fuzz_listjob-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) Die("mkdtemp");
    path_ = pattern;
    home_ = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (home_ < 0) Die("open .");
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  void Enter() const {
    if (::chdir(path_.c_str()) != 0) Die("chdir to the scratch directory");
  }
  void Leave() const {
    if (::fchdir(home_) != 0) Die("chdir back");
  }

 private:
  std::string path_;
  int home_;
};

const ScratchDirectory& Scratch() {
  static const ScratchDirectory scratch;
  return scratch;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Scratch();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > quendral::fuzzing::kMaxListJobInput) return -1;
  Scratch().Enter();
  const std::string failure =
      quendral::fuzzing::CheckListJob(std::string_view(reinterpret_cast<const char*>(data), size));
  Scratch().Leave();
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_listjob: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
