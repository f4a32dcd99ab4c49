// The digests of what a reference tool extracted from the real archives in
// tests/data/archives/, as tests/data/reference/<format>.sha256 keeps them:
// one member a line, "SHA-256  ARCHIVE/MEMBER", in the archive's order.
#pragma once

#include <string>
#include <vector>

namespace quendral::test {

struct ReferenceMember {
  std::string name;
  std::string sha256;
};

struct ReferenceArchive {
  std::string file;  // the archive's name in its folder
  std::vector<ReferenceMember> members;
};

// The archives of `table` in its order; empty when it cannot be read.
std::vector<ReferenceArchive> ReadReference(const std::string& table);

}  // namespace quendral::test
