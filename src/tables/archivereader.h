// The members of an archive held in memory, whichever reader knows its
// format: the decoders of src/archives for the period's formats (ZIP's old
// methods, CP/M libraries and the rest), libarchive for the later ones
// (ZIP with other methods, LZH -lh5- and on, 7z, tar) and the single
// streams of gzip, bzip2 and xz.
//
// A file that begins with an archive's signature is that archive: when its
// directory or headers do not make sense it is damaged, never text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "archives/decoded.h"
#include "archives/member.h"

namespace quendral {

using archives::Bytes;

class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;

  // The archive's members that are files or links, in its order.
  const std::vector<archives::Member>& members() const { return members_; }
  // A compressed file of one stream: its only member is the list, whatever
  // its name.
  bool single_stream() const { return single_stream_; }
  // A fault the reader read past when it opened the archive (a directory
  // CRC that differs in a directory that holds together), for the user to
  // hear of; empty for none.
  const std::string& warning() const { return warning_; }

  // Decodes member `index` into `out` (replacing what it held), bounded by
  // its size or kNoHeaderBound, its check value checked.
  virtual archives::Decoded Extract(std::size_t index, std::string& out) = 0;

 protected:
  std::vector<archives::Member> members_;
  bool single_stream_ = false;
  std::string warning_;
};

// True when the first bytes of a file, `head`, are those of an archive or
// compressed file that some reader knows (or of one cut short): what
// tells a list from an archive before the whole file is read.
bool BeginsLikeAnArchive(Bytes head);

// The reader of `bytes`, which must outlive it. Null with an ok result
// when no reader knows them: text. A failed result when they begin like an
// archive that is cut short or damaged.
archives::Decoded OpenArchive(Bytes bytes, std::unique_ptr<ArchiveReader>& reader);

}  // namespace quendral
