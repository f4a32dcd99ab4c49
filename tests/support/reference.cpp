#include "support/reference.h"

#include <fstream>

namespace quendral::test {

std::vector<ReferenceArchive> ReadReference(const std::string& table) {
  std::vector<ReferenceArchive> archives;
  std::ifstream in(table);
  constexpr std::size_t kDigest = 64, kGap = 2;
  for (std::string line; std::getline(in, line);) {
    if (line.size() <= kDigest + kGap) continue;
    const std::string path = line.substr(kDigest + kGap);
    // A member's own name may hold a slash (CP/M allowed one); the
    // archive's may not.
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) continue;
    const std::string file = path.substr(0, slash);
    if (archives.empty() || archives.back().file != file) archives.push_back({file, {}});
    archives.back().members.push_back({path.substr(slash + 1), line.substr(0, kDigest)});
  }
  return archives;
}

}  // namespace quendral::test
