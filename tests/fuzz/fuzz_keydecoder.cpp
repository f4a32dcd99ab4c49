// Fuzz target: bytes and the passing of time played to the key decoder,
// its keys checked (keydecoder_check.h).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keydecoder_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string failure = quendral::fuzzing::CheckKeyDecoder(
      std::string_view(reinterpret_cast<const char*>(data), size));
  if (!failure.empty()) {
    std::fprintf(stderr, "fuzz_keydecoder: %s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
