#include "services/lineout.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "tables/filenames.h"

namespace quendral {

namespace {
constexpr size_t kBufferSize = 1 << 16;
}

LineOutput::~LineOutput() {
  if (fd_ >= 0) {
    if (!buffer_.empty()) (void)!::write(fd_, buffer_.data(), buffer_.size());
    ::close(fd_);
  }
}

void LineOutput::NewLine() {
  if (screen_echo_) {
    int row = std::min(screen_.cursor_row() + 1, kRows - 1);
    screen_.SetCursor(row, 0);
  }
  if (printer_echo_) Print("\r\n");
}

void LineOutput::Out(std::string_view value) {
  if (screen_echo_) screen_.Write(screen_.cursor_row(), screen_.cursor_col(), value);
  if (printer_echo_) Print(value);
}

void LineOutput::SetPrinterEcho(bool on) {
  printer_echo_ = on;
  if (!on) FlushPrinter();
}

void LineOutput::SetPrinterFile(std::string_view name, const SourceLocation& where) {
  ClosePrinter();
  std::string path = ResolvePath(WithDefaultExtension(name, ".PRN"));
  for (;;) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ >= 0) break;
    if (!errors_.AskRetry(ErrorText("open error", path, errno, where))) return;
  }
  path_ = path;
  buffer_.reserve(kBufferSize);
}

void LineOutput::Print(std::string_view bytes) {
  if (fd_ < 0) return;
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) FlushPrinter();
}

void LineOutput::FlushPrinter() {
  size_t done = 0;
  while (fd_ >= 0 && done < buffer_.size()) {
    ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      int error = n < 0 ? errno : ENOSPC;
      buffer_.clear();
      // What did get written is a report cut short, which would pass for a
      // whole one that lists fewer lines: better none.
      (void)::ftruncate(fd_, 0);
      errors_.Fail(ErrorText("write error", path_, error, SourceLocation::current()));
    }
    done += static_cast<size_t>(n);
  }
  buffer_.clear();
}

void LineOutput::ClosePrinter() {
  if (fd_ < 0) return;
  FlushPrinter();
  ::close(fd_);
  fd_ = -1;
}

}  // namespace quendral
