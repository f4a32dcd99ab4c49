#include "tables/listsource.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <optional>

#include "tables/archivereader.h"
#include "tables/filenames.h"

namespace quendral {

namespace {

constexpr size_t kCopyBlock = size_t{256} << 10;
// The most a list read from a stream or an archive may hold: it is held
// in memory.
constexpr uint64_t kInMemoryBound = archives::kNoHeaderBound;
// The first bytes of a file, which tell an archive from a list.
constexpr size_t kArchiveHead = size_t{64} << 10;
// A member is taken for text by its first bytes.
constexpr size_t kTextSniff = 4096;
// Members named in a message, at most; the rest are counted.
constexpr size_t kMembersNamed = 12;
constexpr const char* kListExtensions[] = {".LST", ".TXT", ".BBS", ".DIR"};

bool Readable(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) ||
                                            S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode));
}

// A list's path as a file and, for ARCHIVE:MEMBER, the member's name.
struct Located {
  std::string file;
  std::optional<std::string> member;
};

std::optional<Located> Locate(const std::string& path) {
  if (Readable(path)) return Located{path, std::nullopt};
  // A member's name may hold a colon too: the archive is the longest part
  // before one that names a file.
  for (size_t colon = path.rfind(':'); colon != std::string::npos && colon > 0;
       colon = path.rfind(':', colon - 1)) {
    std::string archive = ResolveGivenPath(path.substr(0, colon));
    if (Readable(archive)) return Located{archive, path.substr(colon + 1)};
  }
  return std::nullopt;
}

std::string_view LastComponent(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool SameLetters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && ::strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Text as lists hold it: no control byte but tab, line ends, form feed,
// Ctrl-Z and Esc (of colour codes).
bool LooksLikeText(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    const auto byte = static_cast<unsigned char>(data[i]);
    if (byte < 32 && byte != 9 && byte != 10 && byte != 12 && byte != 13 && byte != 26 &&
        byte != 27)
      return false;
  }
  return true;
}

// A failure of the list's copy in memory (a limit on file sizes, no
// memory, no descriptor left), which is no failure of the list's file: the
// message says which it was.
IoStatus MemoryCopyFailed(int error) {
  const char* words = strerrordesc_np(error);
  return {StatusCode::kWriteError, 0,
          std::string("its copy in memory failed: ") + (words ? words : "unknown error") + " (" +
              std::to_string(error) + ")"};
}

// Copies what is left of the stream `fd`, up to the bound of what is held
// in memory.
IoStatus CopyStream(int fd, FileCloser& memory) {
  memory.Reset(::memfd_create("quendral-list", MFD_CLOEXEC));
  if (memory.fd < 0) return MemoryCopyFailed(errno);
  std::vector<char> block(kCopyBlock);
  for (uint64_t copied = 0;;) {
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, block.data(), block.size()); });
    if (n < 0) return {StatusCode::kReadError, errno};
    if (n == 0) return {};
    copied += static_cast<uint64_t>(n);
    if (copied > kInMemoryBound)
      return {StatusCode::kTooLarge, 0,
              "more than 1 GiB, the most a list read from a stream may hold"};
    if (const int error = WriteAll(memory.fd, block.data(), static_cast<size_t>(n)); error != 0)
      return MemoryCopyFailed(error);
  }
}

std::string MemberList(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < kMembersNamed; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > kMembersNamed)
    list += ", ... (" + std::to_string(names.size()) + " members in all)";
  return list;
}

// The bytes of a regular file, mapped for reading.
class Mapping {
 public:
  Mapping() = default;
  ~Mapping() {
    if (size_ > 0) ::munmap(data_, size_);
  }
  Mapping(const Mapping&) = delete;
  Mapping& operator=(const Mapping&) = delete;

  IoStatus Map(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return {kOpenError, errno};
    size_ = static_cast<size_t>(st.st_size);
    if (size_ == 0) return {};
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
    if (data_ == MAP_FAILED) {
      size_ = 0;
      return {kOpenError, errno};
    }
    return {};
  }
  Bytes bytes() const { return {static_cast<const uint8_t*>(data_), size_}; }

 private:
  void* data_ = nullptr;
  size_t size_ = 0;
};

// A decoder's failure as the error line words it: the member first, then
// what failed.
IoStatus DecodeStatus(const archives::Decoded& decoded, const std::string& member) {
  const std::string named = member.empty() ? "" : member + ": ";
  switch (decoded.error) {
    case archives::DecodeError::kNone:
      return {};
    case archives::DecodeError::kDamaged:
      return {StatusCode::kDamagedArchive, 0, named + decoded.reason};
    case archives::DecodeError::kTooLarge:
      return {StatusCode::kTooLarge, 0, named + decoded.reason};
    case archives::DecodeError::kUnsupported:
      return {StatusCode::kUnreadable, 0,
              (member.empty() ? "it" : member) + " uses " + decoded.reason +
                  ", which QUENDRAL cannot read"};
    case archives::DecodeError::kOutOfMemory:
      return {StatusCode::kOutOfMemory, 0, member};
  }
  return {StatusCode::kDamagedArchive, 0, named + decoded.reason};
}

// The list inside an archive held in memory: the member named, the one
// named like the archive, or its only text member. A member that is an
// archive in turn is read when it is named as ARCHIVE:INNER:MEMBER, and
// one that is a compressed file of one stream (gzip, squeezed, crunched)
// is unpacked.
class ArchiveList {
 public:
  // `within` names an archive inside the list's own by its members'
  // names from there (INNER.LBR, or MID.ARC:INNER.LBR); empty for the
  // list's own.
  explicit ArchiveList(std::string archive_path, std::string within = {})
      : archive_path_(std::move(archive_path)), within_(std::move(within)) {}

  // What the readers of this archive, and of those read inside it, read
  // past, in words that follow the list's name.
  const std::vector<std::string>& warnings() const { return warnings_; }

  // Reads the list out of `bytes` into `out`; `plain` tells that the bytes
  // are no archive, and then nothing is read.
  IoStatus Read(Bytes bytes, const std::optional<std::string>& member, std::string& out,
                bool& plain) {
    std::unique_ptr<ArchiveReader> reader;
    if (IoStatus status = DecodeStatus(OpenArchive(bytes, reader), ""); !status.ok()) return status;
    plain = !reader;
    if (plain) return {};
    reader_ = std::move(reader);
    if (!reader_->warning().empty())
      warnings_.push_back("read past " + reader_->warning() +
                          (within_.empty() ? "" : " in " + within_));
    for (const archives::Member& m : reader_->members()) names_.push_back(m.name);
    if (member && member->empty()) {
      out = Directory();
      return {};
    }
    std::optional<std::string> rest;
    IoStatus status;
    const std::optional<size_t> chosen = member ? Named(*member, rest, status) : Chosen(status);
    if (!chosen) return status;
    if (status = Extract(*chosen, out); !status.ok()) return status;
    return Inner(*chosen, rest, out);
  }

 private:
  static IoStatus NoList(std::string words) { return {StatusCode::kNoList, 0, std::move(words)}; }
  std::string HowToName() const { return "; name one as " + archive_path_ + ":MEMBER"; }

  IoStatus Extract(size_t index, std::string& out) {
    const archives::Member& m = reader_->members()[index];
    if (m.link) return NoList(m.name + " is a symbolic link");
    // A compressed file's one stream has no name of its own.
    const std::string named = reader_->single_stream() ? "" : m.name;
    try {
      return DecodeStatus(reader_->Extract(index, out), named);
    } catch (const std::bad_alloc&) {
      // Our decoders say so themselves; libarchive's reader grows its
      // output here.
      return DecodeStatus(archives::OutOfMemory(), named);
    }
  }

  // What the member read into `out` holds in turn: the member `rest` names
  // of an archive, or the stream of a compressed file.
  IoStatus Inner(size_t index, const std::optional<std::string>& rest, std::string& out) {
    const std::string inner_path = archive_path_ + ":" + names_[index];
    const std::string bytes = std::move(out);
    const Bytes inner(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    std::unique_ptr<ArchiveReader> reader;
    archives::Decoded opened = OpenArchive(inner, reader);
    if (!opened.ok()) return DecodeStatus(opened, names_[index]);
    if (!reader || (!rest && !reader->single_stream())) {
      if (rest) return NoList("not an archive, so it has no member " + *rest);
      // A member that is an archive itself is not taken for text.
      if (reader)
        return NoList(names_[index] + " is an archive itself; name one of its members as " +
                      inner_path + ":MEMBER");
      out = bytes;
      return {};
    }
    bool plain = false;
    ArchiveList archive(inner_path,
                        within_.empty() ? names_[index] : within_ + ":" + names_[index]);
    IoStatus status = archive.Read(inner, rest, out, plain);
    warnings_.insert(warnings_.end(), archive.warnings().begin(), archive.warnings().end());
    return status;
  }

  // The member `member` names, letter case aside, or, when none has that
  // name, the member its part before a colon names, whose own member the
  // rest names.
  std::optional<size_t> Named(const std::string& member, std::optional<std::string>& rest,
                              IoStatus& status) {
    if (std::optional<size_t> found = Find(member)) return found;
    for (size_t colon = member.find(':'); colon != std::string::npos;
         colon = member.find(':', colon + 1)) {
      if (std::optional<size_t> found = Find(member.substr(0, colon))) {
        rest = member.substr(colon + 1);
        return found;
      }
    }
    status = names_.empty()
                 ? NoList("no member " + member + ": the archive is empty")
                 : NoList("no member " + member + " (members: " + MemberList(names_) + ")");
    return std::nullopt;
  }

  std::optional<size_t> Find(std::string_view member) const {
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameLetters(names_[i], member)) return i;
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameLetters(LastComponent(names_[i]), member)) return i;
    return std::nullopt;
  }

  std::optional<size_t> Chosen(IoStatus& status) {
    const auto& members = reader_->members();
    if (members.empty()) {
      status = NoList("the archive is empty");
      return std::nullopt;
    }
    if (reader_->single_stream()) return 0;
    if (std::all_of(members.begin(), members.end(), [](const auto& m) { return m.link; })) {
      status = NoList(std::string(members.size() == 1 ? "the archive holds only a symbolic link ("
                                                      : "the archive holds only symbolic links (") +
                      MemberList(names_) + ")");
      return std::nullopt;
    }
    if (std::optional<size_t> like = NamedLikeTheArchive()) return like;
    std::vector<size_t> texts;
    if (status = FindTexts(texts); !status.ok()) return std::nullopt;
    if (texts.size() == 1) return texts.front();
    status =
        texts.empty()
            ? NoList("no text member (members: " + MemberList(names_) + ")" + HowToName())
            : NoList("several text members (" + MemberList(TextNames(texts)) + ")" + HowToName());
    return std::nullopt;
  }

  // The member whose name is the archive's with a list-like extension.
  std::optional<size_t> NamedLikeTheArchive() const {
    std::string_view stem = LastComponent(archive_path_);
    stem = stem.substr(0, stem.rfind('.'));
    for (const char* extension : kListExtensions) {
      const std::string wanted = std::string(stem) + extension;
      for (size_t i = 0; i < names_.size(); ++i)
        if (SameLetters(LastComponent(names_[i]), wanted)) return i;
    }
    return std::nullopt;
  }

  // The members that read as text. One that uses a method no decoder
  // reads is passed over; when nothing else is text, that is what the
  // user is told.
  IoStatus FindTexts(std::vector<size_t>& texts) {
    IoStatus unreadable;
    std::string bytes;
    for (size_t i = 0; i < names_.size(); ++i) {
      if (reader_->members()[i].link) continue;
      IoStatus status = Extract(i, bytes);
      if (status.code == StatusCode::kUnreadable) {
        if (unreadable.ok()) unreadable = std::move(status);
        continue;
      }
      if (!status.ok()) return status;
      if (LooksLikeText(bytes.data(), std::min(bytes.size(), kTextSniff))) texts.push_back(i);
    }
    return texts.empty() && !unreadable.ok() ? unreadable : IoStatus{};
  }

  std::vector<std::string> TextNames(const std::vector<size_t>& texts) const {
    std::vector<std::string> names;
    for (size_t i : texts) names.push_back(names_[i]);
    return names;
  }

  // The members as a list of files, one a line: its name, its size and
  // its date as the boards' lists give them. A board's list names a file
  // without its folder, so a member's name is its path's last part; the
  // folder follows as the line's description, which keeps two members of
  // one name apart. A folder's own entry is no file.
  std::string Directory() const {
    std::string text;
    char line[64];
    for (const archives::Member& m : reader_->members()) {
      const size_t slash = m.name.find_last_of("/\\");
      const std::string_view folder = slash == std::string::npos
                                          ? std::string_view()
                                          : std::string_view(m.name).substr(0, slash + 1);
      std::string name = m.name.substr(folder.size());
      if (name.empty()) continue;
      const int n = m.year == 0 ? std::snprintf(line, sizeof line, " %10llu",
                                                static_cast<unsigned long long>(m.size))
                                : std::snprintf(line, sizeof line, " %10llu  %02d-%02d-%02d",
                                                static_cast<unsigned long long>(m.size), m.month,
                                                m.day, m.year % 100);
      if (name.size() < 12) name.resize(12, ' ');
      text += name + std::string(line, static_cast<size_t>(std::max(n, 0)));
      if (!folder.empty()) text += "  " + std::string(folder);
      text += "\r\n";
    }
    return text;
  }

  std::string archive_path_;
  std::string within_;
  std::unique_ptr<ArchiveReader> reader_;
  std::vector<std::string> names_;  // of the members, in order
  std::vector<std::string> warnings_;
};

// Tells by the first bytes of the file `fd` whether it is an archive, so
// that a plain list is not held in memory. An empty file is an empty list.
IoStatus LooksLikeAnArchive(int fd, bool& plain) {
  std::vector<uint8_t> head(kArchiveHead);
  const ssize_t n = RetryOnEintr([&] { return ::pread(fd, head.data(), head.size(), 0); });
  if (n < 0) return {StatusCode::kReadError, errno};
  plain = n == 0 || !BeginsLikeAnArchive({head.data(), static_cast<size_t>(n)});
  return {};
}

IoStatus WriteMemory(const std::string& bytes, FileCloser& memory) {
  memory.Reset(::memfd_create("quendral-list", MFD_CLOEXEC));
  if (memory.fd < 0) return MemoryCopyFailed(errno);
  if (const int error = WriteAll(memory.fd, bytes.data(), bytes.size()); error != 0)
    return MemoryCopyFailed(error);
  return {};
}

}  // namespace

bool ListExists(const std::string& path) { return Locate(path).has_value(); }

int ListAccessError(const std::string& path) {
  if (ListExists(path)) return 0;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 || errno == ENOENT || errno == ENOTDIR) return 0;
  return errno;
}

std::string ListDiskPath(const std::string& path) {
  const std::optional<Located> located = Locate(path);
  return located ? located->file : path;
}

CallerDescriptors CallerDescriptors::NotedNow() {
  CallerDescriptors noted;
  noted.open_.resize(kNoted);
  for (int fd = 0; fd < kNoted; ++fd)
    noted.open_[static_cast<size_t>(fd)] = ::fcntl(fd, F_GETFD) >= 0;
  return noted;
}

bool CallerDescriptors::Given(int fd) const {
  if (fd < 0) return false;
  if (fd >= kNoted) return ::fcntl(fd, F_GETFD) >= 0;
  return open_[static_cast<size_t>(fd)];
}

int DescriptorNamed(std::string_view path) {
  constexpr std::pair<std::string_view, int> kStandard[] = {
      {"/dev/stdin", 0}, {"/dev/stdout", 1}, {"/dev/stderr", 2}};
  for (const auto& [name, fd] : kStandard)
    if (path == name) return fd;
  for (const std::string_view folder : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!path.starts_with(folder)) continue;
    const std::string_view digits = path.substr(folder.size());
    if (digits.empty() || digits.size() > 9 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return -1;
    return std::stoi(std::string(digits));
  }
  return -1;
}

const ListSources::Copy* ListSources::EarlierCopy(const struct stat& named,
                                                  const std::optional<std::string>& member) const {
  if (S_ISREG(named.st_mode)) return nullptr;
  for (const Copy& copy : copies_)
    if (copy.ino != 0 && copy.dev == named.st_dev && copy.ino == named.st_ino &&
        copy.member == member)
      return &copy;
  return nullptr;
}

bool ListIsStream(const std::string& path) {
  const std::optional<Located> located = Locate(path);
  struct stat st {};
  return located && ::stat(located->file.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

IoStatus ListSources::Prepare(const std::string& path) {
  for (const Copy& copy : copies_)
    if (copy.path == path) return {};
  const std::optional<Located> located = Locate(path);
  if (!located) return {kOpenError, ENOENT};
  // The program's own descriptors (the terminal's, its pipes) hold no list.
  if (const int fd = DescriptorNamed(located->file); fd >= 0 && !given_.Given(fd))
    return {kOpenError, EBADF};
  // A stream named before under another name has been read to its end:
  // opening it again would wait for a writer that never comes.
  struct stat named {};
  if (::stat(located->file.c_str(), &named) == 0)
    if (const Copy* earlier = EarlierCopy(named, located->member)) {
      FileCloser again{::fcntl(earlier->memory.fd, F_DUPFD_CLOEXEC, 0)};
      if (again.fd < 0) return {kOpenError, errno};
      copies_.push_back(
          {path, std::move(again), earlier->dev, earlier->ino, earlier->member, earlier->warnings});
      return {};
    }
  FileCloser file{::open(located->file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return {kOpenError, errno};
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return {kOpenError, errno};
  if (::isatty(file.fd))
    return {StatusCode::kNoList, 0, "it is a terminal: give the list as a file or through a pipe"};
  const bool stream = !S_ISREG(st.st_mode);
  if (stream) {
    FileCloser memory;
    if (IoStatus status = CopyStream(file.fd, memory); !status.ok()) return status;
    file = std::move(memory);
  }
  std::string list;
  bool plain = false;
  Mapping mapping;
  std::vector<std::string> warnings;
  if (IoStatus status = LooksLikeAnArchive(file.fd, plain); !status.ok()) return status;
  if (!plain) {
    if (IoStatus status = mapping.Map(file.fd); !status.ok()) return status;
    ArchiveList archive(located->file);
    if (IoStatus status = archive.Read(mapping.bytes(), located->member, list, plain); !status.ok())
      return status;
    warnings = archive.warnings();
  }
  if (plain) {
    if (located->member)
      return {StatusCode::kNoList, 0, "not an archive, so it has no member " + *located->member};
    if (stream) copies_.push_back({path, std::move(file), st.st_dev, st.st_ino, std::nullopt, {}});
    return {};
  }
  FileCloser member;
  if (IoStatus status = WriteMemory(list, member); !status.ok()) return status;
  // Only a stream's member is kept by the stream's inode: an archive on
  // the disk can be read again.
  copies_.push_back({path, std::move(member), stream ? st.st_dev : 0, stream ? st.st_ino : 0,
                     located->member, std::move(warnings)});
  return {};
}

std::vector<std::string> ListSources::Warnings(const std::string& path) const {
  for (const Copy& copy : copies_)
    if (copy.path == path) return copy.warnings;
  return {};
}

IoStatus ListSources::Open(const std::string& path, int& fd) const {
  for (const Copy& copy : copies_) {
    if (copy.path != path) continue;
    // A descriptor of its own, which reads from the start whatever another
    // reader of the same copy has read.
    const std::string self = "/proc/self/fd/" + std::to_string(copy.memory.fd);
    fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    return fd < 0 ? IoStatus{kOpenError, errno} : IoStatus{};
  }
  return OpenRegular(path.c_str(), O_RDONLY, fd, /*follow_links=*/true);
}

}  // namespace quendral
