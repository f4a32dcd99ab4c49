// Fuzz target: the ZIP decoders, each run on the input
// and what they give checked (zip_check.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "zip_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = quendral::fuzzing::CheckZipDecoders(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_zip: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
