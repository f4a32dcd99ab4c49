/*
 * Unpacks one raw deflate stream onto the end of a string, for a member whose length is known
 * beforehand. Inflate turns a failed allocation into a result, while Run feeds zlib input and
 * output room in blocks of at most 64 KiB until the stream ends, fails or outgrows the length.
 * Stream owns the zlib state for that run and frees it on the way out, exceptions included.
 */
#include "archives/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace quendral::archives {

namespace {

constexpr std::size_t kBlock = std::size_t{64} << 10;

class Stream {
 public:
  // Negative window bits make zlib expect bare deflate data, without a zlib header or checksum.
  Stream() { ready_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Stream() {
    if (ready_) inflateEnd(&z_);
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool ready() const { return ready_; }
  z_stream& z() { return z_; }

 private:
  z_stream z_{};
  bool ready_ = false;
};

Decoded Run(Bytes in, std::uint64_t size, std::string& out) {
  Stream stream;
  if (!stream.ready()) return OutOfMemory();
  z_stream& z = stream.z();
  const std::size_t start = out.size();
  std::size_t fed = 0;
  // One byte more than the member's length is room to tell a stream that
  // holds too much.
  const std::uint64_t room = size + 1;
  for (;;) {
    if (z.avail_in == 0 && fed < in.size()) {
      const std::size_t take = std::min(in.size() - fed, kBlock);
      z.next_in = const_cast<Bytef*>(in.data() + fed);
      z.avail_in = static_cast<uInt>(take);
      fed += take;
    }
    const std::uint64_t written = out.size() - start;
    const std::size_t block =
        static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, room - written));
    if (block == 0) {
      out.resize(start + size);
      return TooLarge(size);
    }
    out.resize(start + written + block);
    z.next_out = reinterpret_cast<Bytef*>(out.data() + start + written);
    z.avail_out = static_cast<uInt>(block);
    const int result = inflate(&z, Z_NO_FLUSH);
    // Drops the room zlib left unused, so that out.size() counts only real bytes in the next
    // round.
    out.resize(out.size() - z.avail_out);
    if (result == Z_STREAM_END) break;
    if (result == Z_MEM_ERROR) return OutOfMemory();
    // Z_BUF_ERROR only says that this call made no progress; the stream is cut only when no input
    // is left to feed.
    if (result == Z_BUF_ERROR && z.avail_in == 0 && fed == in.size()) return Damaged("cut short");
    if (result != Z_OK && result != Z_BUF_ERROR)
      return Damaged(z.msg ? z.msg : "damaged deflate data");
  }
  if (out.size() - start > size) {
    out.resize(start + size);
    return TooLarge(size);
  }
  return {};
}

}  // namespace

Decoded Inflate(Bytes in, std::uint64_t size, std::string& out) {
  try {
    return Run(in, size, out);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  }
}

}  // namespace quendral::archives
