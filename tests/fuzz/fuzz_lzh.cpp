// Fuzz target: the decoders of LZH archives, CP/M libraries and crunched
// and LZH-crunched files, their results checked (lzh_check.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "lzh_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = quendral::fuzzing::CheckLzhDecoders(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_lzh: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
