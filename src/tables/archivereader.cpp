#include "tables/archivereader.h"

#include <archive.h>
#include <archive_entry.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <new>

#include "archives/arc.h"
#include "archives/crlzh.h"
#include "archives/crunched.h"
#include "archives/lbr.h"
#include "archives/lzh.h"
#include "archives/squeezed.h"
#include "archives/zip.h"

namespace quendral {

namespace {

using archives::Damaged;
using archives::Decoded;
using archives::DecodeError;
using archives::Member;

// What libarchive is handed, and takes back, at a time.
constexpr std::size_t kBlock = std::size_t{64} << 10;

// ZIP's methods 1 to 6, which only our reader decodes.
bool OldZipMethod(const Member& member) { return member.code >= 1 && member.code <= 6; }

// Encryption and the later methods (bzip2, LZMA, Zstandard, xz, PPMd),
// which libarchive reads and our reader does not.
bool LaterZipMethod(const Member& member) {
  constexpr std::uint16_t kEncrypted = 0x0001;
  const std::uint16_t code = member.code;
  return (member.flags & kEncrypted) || code == 12 || code == 14 || code == 93 || code == 95 ||
         code == 98;
}

// LZH's -lh1- and LArc's methods, which only our reader decodes.
bool OldLzhMethod(const Member& member) {
  return member.method == "-lh1-" || member.method.starts_with("-lz");
}

// -lh4- to -lh7-, which libarchive reads and our reader does not.
bool LaterLzhMethod(const Member& member) {
  return member.method.size() == 5 && member.method.starts_with("-lh") && member.method[3] >= '4' &&
         member.method[3] <= '7';
}

// A container format that src/archives reads.
struct Container {
  std::string_view name;
  bool (*recognised)(Bytes);
  Decoded (*list)(Bytes, std::vector<Member>&);
  Decoded (*extract)(Bytes, const Member&, std::string&);
  // Where libarchive reads the format too: the members that only it
  // decodes, and those that only our reader does. An archive that holds
  // one of the first and none of the second goes to libarchive. Null:
  // ours always.
  bool (*theirs)(const Member&);
  bool (*ours_only)(const Member&);
};

constexpr Container kContainers[] = {
    {"ZIP", archives::zip::Recognised, archives::zip::List, archives::zip::Extract, LaterZipMethod,
     OldZipMethod},
    {"LZH", archives::lzh::Recognised, archives::lzh::List, archives::lzh::Extract, LaterLzhMethod,
     OldLzhMethod},
    {"ARC", archives::arc::Recognised, archives::arc::List, archives::arc::Extract, nullptr,
     nullptr},
    {"LBR", archives::lbr::Recognised, archives::lbr::List, archives::lbr::Extract, nullptr,
     nullptr},
};

// A compressed file of one stream that src/archives reads.
struct Compressed {
  std::string_view name;
  bool (*recognised)(Bytes);
  Decoded (*unpack)(Bytes, std::string&, std::string&);
};

constexpr Compressed kCompressed[] = {
    {"squeezed", archives::squeezed::Recognised, archives::squeezed::Unpack},
    {"crunched", archives::crunched::Recognised, archives::crunched::Unpack},
    {"LZH-crunched", archives::crlzh::Recognised, archives::crlzh::Unpack},
};

class OwnReader : public ArchiveReader {
 public:
  OwnReader(const Container& format, Bytes bytes, std::vector<Member> members, std::string warning)
      : format_(format), bytes_(bytes) {
    members_ = std::move(members);
    warning_ = std::move(warning);
  }
  Decoded Extract(std::size_t index, std::string& out) override {
    out.clear();
    return format_.extract(bytes_, members_[index], out);
  }

 private:
  const Container& format_;
  Bytes bytes_;
};

// Our reader takes an archive unless libarchive reads members of it that
// ours cannot and ours reads none that libarchive cannot; libarchive also
// takes what our reader leaves (ZIP64, archives split over disks).
bool Ours(const Container& format, const Decoded& listed, const std::vector<Member>& members) {
  if (!format.theirs) return true;
  if (listed.error == DecodeError::kUnsupported) return false;
  const auto theirs = [&](const Member& m) { return !m.readable && format.theirs(m); };
  return std::none_of(members.begin(), members.end(), theirs) ||
         std::any_of(members.begin(), members.end(), format.ours_only);
}

// A compressed file, unpacked when it is opened: its one member is the
// name stored inside it. The first Extract hands over what was unpacked,
// so that a large list is never held twice; a later one unpacks again.
class UnpackedReader : public ArchiveReader {
 public:
  UnpackedReader(const Compressed& format, Bytes file, std::string name, std::string unpacked)
      : format_(format), file_(file), unpacked_(std::move(unpacked)) {
    Member member;
    member.name = std::move(name);
    member.size = unpacked_.size();
    member.method = format.name;
    members_.push_back(std::move(member));
    single_stream_ = true;
  }
  Decoded Extract(std::size_t, std::string& out) override {
    out.clear();
    if (!handed_over_) {
      handed_over_ = true;
      out.swap(unpacked_);
      return {};
    }
    std::string name;
    return format_.unpack(file_, name, out);
  }

 private:
  const Compressed& format_;
  Bytes file_;
  std::string unpacked_;
  bool handed_over_ = false;
};

// libarchive's gzip reader checks neither a member's CRC-32 nor its
// length, so a gzip file whose data was changed may inflate to other lines
// without a word. This inflates `bytes` once more with zlib, which checks
// both, member after member. Empty when they are no gzip file or every
// member is whole, else what is wrong, in zlib's words.
std::string GzipDamage(Bytes bytes) {
  constexpr unsigned char kMagic[] = {0x1f, 0x8b};
  const auto gzip_at = [&](std::size_t at) {
    return bytes.size() >= at + 2 && bytes[at] == kMagic[0] && bytes[at + 1] == kMagic[1];
  };
  if (!gzip_at(0)) return {};
  std::vector<unsigned char> out(kBlock);
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return "out of memory";
  std::string damage;
  std::size_t at = 0;
  while (damage.empty() && gzip_at(at)) {
    inflateReset(&z);
    z.next_in = const_cast<Bytef*>(bytes.data() + at);
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(bytes.size() - at, 1u << 30));
    for (;;) {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      const int result = inflate(&z, Z_NO_FLUSH);
      if (result == Z_STREAM_END) break;
      if (result == Z_BUF_ERROR || (result == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
        damage = "truncated gzip data";
        break;
      }
      if (result != Z_OK) {
        damage = z.msg ? z.msg : "damaged gzip data";
        break;
      }
    }
    // What trails the last member is left alone, as libarchive leaves it.
    at = static_cast<std::size_t>(z.next_in - bytes.data());
  }
  inflateEnd(&z);
  return damage;
}

// One pass over an archive in memory with libarchive, from its start.
class ArchivePass {
 public:
  explicit ArchivePass(Bytes bytes) : archive_(archive_read_new()) {
    archive_read_support_format_zip(archive_);
    archive_read_support_format_lha(archive_);
    archive_read_support_format_7zip(archive_);
    archive_read_support_format_tar(archive_);
    // Takes any file as one stream; what the caller trusts only when a
    // compression was found on it.
    archive_read_support_format_raw(archive_);
    // The raw format wants a byte to bid on; a sound compressed stream of
    // no bytes is this format's.
    archive_read_support_format_empty(archive_);
    archive_read_support_filter_gzip(archive_);
    archive_read_support_filter_bzip2(archive_);
    archive_read_support_filter_xz(archive_);
    opened_ = archive_read_open_memory(archive_, bytes.data(), bytes.size()) == ARCHIVE_OK;
  }
  ~ArchivePass() { archive_read_free(archive_); }
  ArchivePass(const ArchivePass&) = delete;
  ArchivePass& operator=(const ArchivePass&) = delete;

  // The next member that is a file or a link; null at the end or on a
  // failure.
  archive_entry* Next() {
    if (!opened_) return nullptr;
    for (;;) {
      archive_entry* entry = nullptr;
      const int result = archive_read_next_header(archive_, &entry);
      if (result == ARCHIVE_EOF) {
        ended_ = true;
        return nullptr;
      }
      if (result != ARCHIVE_OK && result != ARCHIVE_WARN) return nullptr;
      const auto type = archive_entry_filetype(entry);
      if (type == AE_IFREG || type == AE_IFLNK) return entry;
    }
  }
  // True when the file is one stream with no compression found: not an
  // archive. Asked after the first Next.
  bool Plain() const {
    return archive_format(archive_) == ARCHIVE_FORMAT_RAW &&
           archive_filter_code(archive_, 0) == ARCHIVE_FILTER_NONE;
  }
  bool SingleStream() const { return archive_format(archive_) == ARCHIVE_FORMAT_RAW || Empty(); }
  // A compressed stream that decompresses to nothing. Asked after Next
  // ended.
  bool Empty() const { return archive_format(archive_) == ARCHIVE_FORMAT_EMPTY; }
  // False after a failure, which Failure() puts in words.
  bool ended() const { return ended_; }
  Decoded Failure() const {
    const char* given = archive_error_string(archive_);
    // The reader ends some of its messages with a line end of its own.
    std::string_view words = given ? given : "unreadable";
    while (!words.empty() && (words.back() == '\n' || words.back() == ' ')) words.remove_suffix(1);
    // A member locked with a passphrase is whole; telling the user it is
    // damaged would send them after a download that was good.
    // An archive that libarchive could not open must not be asked more.
    if (opened_ && archive_read_has_encrypted_entries(archive_) > 0)
      return {DecodeError::kUnsupported, "encryption (" + std::string(words) + ")"};
    return Damaged(std::string(words));
  }
  // Reads the current member's data, at most `bound` bytes.
  Decoded Read(std::uint64_t bound, std::string& out) {
    out.clear();
    for (;;) {
      const std::size_t at = out.size();
      out.resize(at + kBlock);
      const la_ssize_t n = archive_read_data(archive_, out.data() + at, kBlock);
      out.resize(at + static_cast<std::size_t>(std::max<la_ssize_t>(n, 0)));
      if (n < 0) return Failure();
      if (n == 0) return {};
      if (out.size() > bound) return archives::TooLarge(bound);
    }
  }

 private:
  archive* archive_;
  bool opened_ = false;
  bool ended_ = false;
};

void SetModified(Member& member, std::time_t seconds) {
  std::tm local{};
  if (!localtime_r(&seconds, &local)) return;
  member.year = local.tm_year + 1900;
  member.month = local.tm_mon + 1;
  member.day = local.tm_mday;
  member.hour = local.tm_hour;
  member.minute = local.tm_min;
}

class LibarchiveReader : public ArchiveReader {
 public:
  explicit LibarchiveReader(Bytes bytes) : bytes_(bytes) {}

  // Finds the members; plain() then tells whether it is an archive at all.
  Decoded Survey() {
    ArchivePass pass(bytes_);
    archive_entry* entry = pass.Next();
    plain_ = pass.Plain();
    if (plain_) return {};
    single_stream_ = pass.SingleStream();
    if (pass.Empty()) {
      // The one stream still is the list, of no lines, named as the raw
      // format names a stream.
      empty_stream_ = true;
      members_.emplace_back().name = "data";
      return {};
    }
    for (; entry; entry = pass.Next()) {
      Member member;
      const char* name = archive_entry_pathname(entry);
      member.name = name ? name : "";
      member.size = static_cast<std::uint64_t>(std::max<la_int64_t>(archive_entry_size(entry), 0));
      member.link = archive_entry_filetype(entry) == AE_IFLNK;
      if (archive_entry_mtime_is_set(entry)) SetModified(member, archive_entry_mtime(entry));
      members_.push_back(std::move(member));
    }
    return pass.ended() ? Decoded{} : pass.Failure();
  }
  bool plain() const { return plain_; }

  Decoded Extract(std::size_t index, std::string& out) override {
    out.clear();
    if (!empty_stream_) {
      ArchivePass pass(bytes_);
      for (std::size_t i = 0; i <= index; ++i)
        if (!pass.Next()) return pass.Failure();
      if (Decoded read = pass.Read(archives::kNoHeaderBound, out); !read.ok()) return read;
    }
    if (const std::string damage = GzipDamage(bytes_); !damage.empty()) return Damaged(damage);
    return {};
  }

 private:
  Bytes bytes_;
  bool plain_ = false;
  bool empty_stream_ = false;
};

// The signatures of the formats, where they stand, and the fewest bytes a
// whole file of the format has. A file that begins so (or ends inside the
// signature) and holds a byte no text holds among its first bytes is that
// format: read by its reader, or refused as cut short or damaged, never
// taken for text.
struct Signature {
  std::string_view name;
  std::size_t at;  // where the signature stands
  std::string_view bytes;
  std::size_t whole;  // the shortest file of the format
};
constexpr Signature kSignatures[] = {
    {"ZIP", 0, {"PK\3\4", 4}, 22},
    {"ZIP", 0, {"PK\5\6", 4}, 22},
    {"gzip", 0, {"\x1f\x8b", 2}, 18},
    {"bzip2", 0, {"BZh", 3}, 14},
    {"xz",
     0,
     {"\xfd"
      "7zXZ\0",
      6},
     32},
    {"7z", 0, {"7z\xbc\xaf\x27\x1c", 6}, 32},
    {"LZH", 2, {"-l", 2}, 22},
    {"LBR", 0, {"\0           ", 12}, 128},
    {"squeezed", 0, {"\x76\xff", 2}, 6},
    {"crunched", 0, {"\x76\xfe", 2}, 6},
    {"LZH-crunched", 0, {"\x76\xfd", 2}, 6},
};
// How many of the first bytes must be text for a file to be text.
constexpr std::size_t kTextHead = 64;

bool TextByte(std::uint8_t byte) {
  return byte >= 32 || byte == 9 || byte == 10 || byte == 12 || byte == 13 || byte == 26 ||
         byte == 27;
}

const Signature* SignatureOf(Bytes bytes) {
  const Bytes head = bytes.first(std::min(bytes.size(), kTextHead));
  if (std::all_of(head.begin(), head.end(), TextByte)) return nullptr;
  for (const Signature& signature : kSignatures) {
    if (bytes.size() <= signature.at) continue;
    const std::size_t length = std::min(bytes.size() - signature.at, signature.bytes.size());
    if (std::memcmp(bytes.data() + signature.at, signature.bytes.data(), length) == 0)
      return &signature;
  }
  return nullptr;
}

// "PK" and then two control bytes: a ZIP whose signature was changed.
bool ChangedZipSignature(Bytes bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && !TextByte(bytes[2]) &&
         !TextByte(bytes[3]);
}

Decoded OpenOwn(const Container& format, Bytes bytes, std::unique_ptr<ArchiveReader>& reader,
                bool& declined) {
  std::vector<Member> members;
  const Decoded listed = format.list(bytes, members);
  if (!Ours(format, listed, members)) {
    declined = true;
    return {};
  }
  if (!listed.ok()) return listed;
  reader = std::make_unique<OwnReader>(format, bytes, std::move(members), listed.warning);
  return {};
}

}  // namespace

bool BeginsLikeAnArchive(Bytes head) {
  for (const Container& format : kContainers)
    if (format.recognised(head)) return true;
  for (const Compressed& format : kCompressed)
    if (format.recognised(head)) return true;
  if (SignatureOf(head) || ChangedZipSignature(head)) return true;
  LibarchiveReader archive(head);
  archive.Survey();
  return !archive.plain();
}

Decoded OpenArchive(Bytes bytes, std::unique_ptr<ArchiveReader>& reader) {
  reader.reset();
  // No bytes are no archive: an empty member or stream is an empty list.
  if (bytes.empty()) return {};
  try {
    for (const Compressed& format : kCompressed) {
      if (!format.recognised(bytes)) continue;
      std::string name, unpacked;
      if (Decoded result = format.unpack(bytes, name, unpacked); !result.ok()) return result;
      reader =
          std::make_unique<UnpackedReader>(format, bytes, std::move(name), std::move(unpacked));
      return {};
    }
    for (const Container& format : kContainers) {
      if (!format.recognised(bytes)) continue;
      bool declined = false;
      if (Decoded opened = OpenOwn(format, bytes, reader, declined); !opened.ok() || !declined)
        return opened;
      break;
    }
    const Signature* signature = SignatureOf(bytes);
    if (!signature && ChangedZipSignature(bytes))
      return Damaged("a ZIP signature that was changed");
    if (signature && bytes.size() < signature->whole)
      return Damaged("cut short: a " + std::string(signature->name) + " file of " +
                     std::to_string(bytes.size()) + " bytes");
    auto archive = std::make_unique<LibarchiveReader>(bytes);
    if (Decoded surveyed = archive->Survey(); !surveyed.ok()) return surveyed;
    if (archive->plain()) {
      if (signature)
        return Damaged("begins like a " + std::string(signature->name) + " file but is none");
      return {};
    }
    reader = std::move(archive);
    return {};
  } catch (const std::bad_alloc&) {
    return archives::OutOfMemory();
  }
}

}  // namespace quendral
