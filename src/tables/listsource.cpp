#include "tables/listsource.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

#include "tables/filenames.h"

namespace quendral {

namespace {

constexpr size_t kCopyBlock = size_t{256} << 10;
// What the archive reader asks of the file at a time.
constexpr size_t kArchiveBlock = size_t{64} << 10;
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

IoStatus CopyInto(FileCloser& memory, const std::function<long(char*, size_t)>& read) {
  memory.Reset(::memfd_create("quendral-list", MFD_CLOEXEC));
  if (memory.fd < 0) return {kOpenError, errno};
  std::vector<char> block(kCopyBlock);
  for (;;) {
    const long n = read(block.data(), block.size());
    if (n < 0) return {StatusCode::kReadError, static_cast<int>(-n)};
    if (n == 0) return {};
    if (const int error = WriteAll(memory.fd, block.data(), static_cast<size_t>(n)); error != 0)
      return {StatusCode::kWriteError, error};
  }
}

// Copies what is left of the stream `fd`; a read error as -errno.
IoStatus CopyStream(int fd, FileCloser& memory) {
  return CopyInto(memory, [fd](char* data, size_t size) -> long {
    const ssize_t n = RetryOnEintr([&] { return ::read(fd, data, size); });
    return n >= 0 ? n : -errno;
  });
}

// One pass over an archive in the regular file `fd`, from its start.
class ArchivePass {
 public:
  explicit ArchivePass(int fd) : archive_(archive_read_new()) {
    archive_read_support_format_zip(archive_);
    archive_read_support_format_lha(archive_);
    archive_read_support_format_7zip(archive_);
    // Takes any file as one stream; what the caller trusts only when a
    // compression was found on it.
    archive_read_support_format_raw(archive_);
    archive_read_support_filter_gzip(archive_);
    archive_read_support_filter_bzip2(archive_);
    archive_read_support_filter_xz(archive_);
    opened_ = ::lseek(fd, 0, SEEK_SET) == 0 &&
              archive_read_open_fd(archive_, fd, kArchiveBlock) == ARCHIVE_OK;
  }
  ~ArchivePass() { archive_read_free(archive_); }
  ArchivePass(const ArchivePass&) = delete;
  ArchivePass& operator=(const ArchivePass&) = delete;

  // The next member that is a file; null at the end or on a failure.
  archive_entry* NextFile() {
    if (!opened_) return nullptr;
    for (;;) {
      archive_entry* entry = nullptr;
      const int result = archive_read_next_header(archive_, &entry);
      if (result == ARCHIVE_EOF) {
        ended_ = true;
        return nullptr;
      }
      if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return nullptr;
      if (archive_entry_filetype(entry) == AE_IFREG) return entry;
    }
  }
  // True when the file is one stream with no compression found: not an
  // archive. Asked after the first NextFile.
  bool Plain() const {
    return archive_format(archive_) == ARCHIVE_FORMAT_RAW &&
           archive_filter_code(archive_, 0) == ARCHIVE_FILTER_NONE;
  }
  bool SingleStream() const { return archive_format(archive_) == ARCHIVE_FORMAT_RAW; }
  // False after a failure, which Failure() puts in words.
  bool ended() const { return ended_; }
  std::string Failure() const {
    const char* given = archive_error_string(archive_);
    // The reader ends some of its messages with a line end of its own.
    std::string_view words = given ? given : "unreadable";
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.remove_suffix(1);
    // A member locked with a passphrase is whole; telling the user it is
    // damaged would send them after a download that was good.
    const bool locked = archive_read_has_encrypted_entries(archive_) > 0;
    return std::string(locked ? "encrypted archive, which needs a passphrase ("
                              : "damaged archive (") +
           std::string(words) + ")";
  }
  // Reads the current member's data; -1 on a failure.
  long Read(char* data, size_t size) {
    const la_ssize_t n = archive_read_data(archive_, data, size);
    return n < 0 ? -1 : static_cast<long>(n);
  }

 private:
  archive* archive_;
  bool opened_ = false;
  bool ended_ = false;
};

// libarchive's gzip reader checks neither a member's CRC-32 nor its length,
// so a gzip file whose data was changed may inflate to other lines without
// a word. This pass inflates the file `fd` once more with zlib, which
// checks both, member after member. Empty when the file is no gzip file or
// every member is whole, else what is wrong, in zlib's words.
std::string GzipDamage(int fd) {
  constexpr unsigned char kMagic[] = {0x1f, 0x8b};
  std::vector<unsigned char> in(kArchiveBlock), out(kArchiveBlock);
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "out of memory";
  std::string damage;
  off_t at = 0;
  bool end_of_file = false, member_ended = false;
  for (;;) {
    if (!end_of_file && z.avail_in < sizeof kMagic) {
      if (z.avail_in > 0) std::memmove(in.data(), z.next_in, z.avail_in);
      const ssize_t n = RetryOnEintr(
          [&] { return ::pread(fd, in.data() + z.avail_in, in.size() - z.avail_in, at); });
      if (n < 0) {
        damage = std::strerror(errno);
        break;
      }
      if (at == 0 && (n < 2 || std::memcmp(in.data(), kMagic, sizeof kMagic) != 0)) break;
      at += n;
      end_of_file = n == 0;
      z.next_in = in.data();
      z.avail_in += static_cast<uInt>(n);
    }
    if (member_ended) {
      // Another member follows only where its magic does; what else trails
      // the last one is left alone, as libarchive leaves it.
      if (z.avail_in < sizeof kMagic || std::memcmp(z.next_in, kMagic, sizeof kMagic) != 0) break;
      inflateReset(&z);
      member_ended = false;
    }
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = inflate(&z, Z_NO_FLUSH);
    if (result == Z_STREAM_END) {
      member_ended = true;
    } else if (result == Z_BUF_ERROR && end_of_file) {
      damage = "truncated gzip data";
      break;
    } else if (result != Z_OK && result != Z_BUF_ERROR) {
      damage = z.msg ? z.msg : "damaged gzip data";
      break;
    }
  }
  inflateEnd(&z);
  return damage;
}

std::string MemberList(const std::vector<std::string>& names) {
  std::string list;
  for (size_t i = 0; i < names.size() && i < kMembersNamed; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > kMembersNamed)
    list += ", ... (" + std::to_string(names.size()) + " members in all)";
  return list;
}

// The archive at `archive_path` (open as `fd`) read for its list.
class ArchiveList {
 public:
  ArchiveList(int fd, std::string archive_path) : fd_(fd), archive_path_(std::move(archive_path)) {}

  // Finds the members; plain() then tells whether it is an archive at all.
  IoStatus Survey() {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return {kOpenError, errno};
    // An empty file is an empty list; nothing reads it as an archive.
    plain_ = st.st_size == 0;
    if (plain_) return {};
    ArchivePass pass(fd_);
    archive_entry* entry = pass.NextFile();
    plain_ = pass.Plain();
    if (plain_) return {};
    single_stream_ = pass.SingleStream();
    for (; entry; entry = pass.NextFile()) {
      const char* name = archive_entry_pathname(entry);
      names_.emplace_back(name ? name : "");
    }
    return pass.ended() ? IoStatus{} : Damaged(pass);
  }
  bool plain() const { return plain_; }

  // Copies the member to read into `memory`: `member` when one is named.
  IoStatus Extract(const std::optional<std::string>& member, FileCloser& memory) {
    IoStatus status;
    const std::optional<size_t> chosen = member ? Named(*member, status) : Chosen(status);
    if (!chosen) return status;
    ArchivePass pass(fd_);
    for (size_t i = 0; i <= *chosen; ++i) {
      if (!pass.NextFile()) return Damaged(pass);
    }
    status = CopyInto(memory, [&pass](char* data, size_t size) { return pass.Read(data, size); });
    if (status.code == StatusCode::kReadError) return Damaged(pass);
    if (!status.ok()) return status;
    if (const std::string damage = GzipDamage(fd_); !damage.empty())
      return {kOpenError, 0, "damaged archive (" + damage + ")"};
    return status;
  }

 private:
  static IoStatus Damaged(const ArchivePass& pass) { return {kOpenError, 0, pass.Failure()}; }
  static IoStatus NoList(std::string words) { return {StatusCode::kNoList, 0, std::move(words)}; }
  std::string HowToName() const { return "; name one as " + archive_path_ + ":MEMBER"; }

  std::optional<size_t> Named(const std::string& member, IoStatus& status) {
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameLetters(names_[i], member)) return i;
    for (size_t i = 0; i < names_.size(); ++i)
      if (SameLetters(LastComponent(names_[i]), member)) return i;
    status = names_.empty()
                 ? NoList("no member " + member + ": the archive is empty")
                 : NoList("no member " + member + " (members: " + MemberList(names_) + ")");
    return std::nullopt;
  }

  std::optional<size_t> Chosen(IoStatus& status) {
    if (names_.empty()) {
      status = NoList("the archive is empty");
      return std::nullopt;
    }
    if (single_stream_) return 0;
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

  IoStatus FindTexts(std::vector<size_t>& texts) {
    ArchivePass pass(fd_);
    std::vector<char> start(kTextSniff);
    for (size_t i = 0; i < names_.size(); ++i) {
      if (!pass.NextFile()) return Damaged(pass);
      const long n = pass.Read(start.data(), start.size());
      if (n < 0) return Damaged(pass);
      if (LooksLikeText(start.data(), static_cast<size_t>(n))) texts.push_back(i);
    }
    return {};
  }

  std::vector<std::string> TextNames(const std::vector<size_t>& texts) const {
    std::vector<std::string> names;
    for (size_t i : texts) names.push_back(names_[i]);
    return names;
  }

  int fd_;
  std::string archive_path_;
  bool plain_ = false;
  bool single_stream_ = false;
  std::vector<std::string> names_;  // of the members that are files, in order
};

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
  FileCloser file{::open(located->file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) return {kOpenError, errno};
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return {kOpenError, errno};
  const bool stream = !S_ISREG(st.st_mode);
  if (stream) {
    FileCloser memory;
    if (IoStatus status = CopyStream(file.fd, memory); !status.ok()) return status;
    file = std::move(memory);
  }
  ArchiveList archive(file.fd, located->file);
  if (IoStatus status = archive.Survey(); !status.ok()) return status;
  if (archive.plain()) {
    if (located->member)
      return {StatusCode::kNoList, 0, "not an archive, so it has no member " + *located->member};
    if (stream) copies_.push_back({path, std::move(file)});
    return {};
  }
  FileCloser member;
  if (IoStatus status = archive.Extract(located->member, member); !status.ok()) return status;
  copies_.push_back({path, std::move(member)});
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
