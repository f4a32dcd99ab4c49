#include "services/lineout.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "services/printable.h"
#include "tables/filenames.h"
#include "tables/parallel.h"

namespace quendral {

namespace {

constexpr size_t kBufferSize = size_t{1} << 20;
// The file's pages are sent to the disk in steps of this size while it is
// written, so that putting it in place waits for little more than the last.
constexpr off_t kWriteOutStep = off_t{4} << 20;

// An existing `path` must be one the program may replace: a regular file
// it could write, and one the system lets it rename a file over, which
// it does not for another user's file in a shared folder with the sticky
// bit: that is said before anything is written. A missing one is fine.
IoStatus CheckReplaceable(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) return {};
  if (S_ISREG(st.st_mode) && KeptByStickyFolder(path, st))
    return {kOpenError, 0, "another user's file stands there"};
  int fd;
  IoStatus status = OpenRegular(path.c_str(), O_WRONLY, fd);
  if (status.ok()) ::close(fd);
  return status;
}

// Starts the write to the disk of `size` bytes of the file from `from`,
// without waiting for it: the disk works while the rest is made. 0, or the
// error that says the file cannot be written whole.
int StartWriteOut(int fd, off_t from, off_t size) {
  if (::sync_file_range(fd, from, size, SYNC_FILE_RANGE_WRITE) != 0 &&
      (errno == EIO || errno == ENOSPC))
    return errno;
  return 0;
}

}  // namespace

namespace {

std::string PrinterPath(std::string_view name) {
  return ExactPath(WithDefaultExtension(name, ".PRN"));
}

}  // namespace

std::string LineOutput::PartialName(std::string_view name) {
  return PartialNameAt(PrinterPath(name));
}

std::string LineOutput::PartialNameAt(const std::string& path) { return path + ".partial"; }

void LineOutput::RemoveLeftover(std::string_view name, std::string_view start) {
  RemoveLeftoverAt(PrinterPath(name), start);
}

// A folder or link of that name, a file of another user's or with another
// name too, or one that does not start as the file would, is the user's
// own: it stays, and the printer file is refused that partial name.
void LineOutput::RemoveLeftoverAt(const std::string& path, std::string_view start) {
  const std::string leftover = PartialNameAt(path);
  int fd = -1;
  if (!OpenRegular(leftover.c_str(), O_RDONLY, fd).ok()) return;
  FileCloser opened{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || st.st_nlink != 1) return;
  std::string first(start.size(), '\0');
  if (start.empty() || ReadAll(fd, first.data(), first.size(), 0) != 0 || first != start) return;
  // Still the file just read: not one put there in between.
  struct stat now {};
  if (::lstat(leftover.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino)
    (void)::unlink(leftover.c_str());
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
  if (!printer_echo_) return;
  if (to_terminal_)
    Print(Printable(value));
  else
    Print(value);
}

void LineOutput::SetPrinterEcho(bool on) {
  printer_echo_ = on;
  if (!on) WriteBuffered();
}

void LineOutput::SetPrinterFile(std::string_view name, const SourceLocation& where) {
  SetPrinterPath(PrinterPath(name), where);
}

void LineOutput::SetPrinterPath(const std::string& path, const SourceLocation& where) {
  ClosePrinter();
  const std::string partial = PartialNameAt(path);
  // Each failure names the file it is about: the old file, or the partial
  // name the new one is to be written or put under.
  errors_.RetryingStep(where, [&]() -> FileStatus {
    if (IoStatus status = CheckReplaceable(path); !status.ok()) return {status, path};
    // What holds the partial name (the user's own file, a folder, a link)
    // would stop the run only at its end, when the file is to take that
    // name; the caller has removed a leftover of its own there.
    struct stat st {};
    if (::lstat(partial.c_str(), &st) == 0) return {{kOpenError, EEXIST}, partial};
    if (IoStatus status = report_.Create(path, partial); !status.ok()) return {status, partial};
    return {};
  });
  // The new file keeps the permissions the old one had when the old one is
  // this user's, but not its setuid, setgid or sticky bit: a report is no
  // program to run as another. Another user's file says nothing of who
  // may read this user's report: it keeps the mode the umask gives.
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && old.st_uid == ::geteuid())
    (void)::fchmod(report_.fd(), old.st_mode & 0777);
  path_ = path;
  where_ = where;
  stream_ = false;
  to_terminal_ = false;
  written_ = writing_out_ = 0;
  buffer_.reserve(kBufferSize);
  write_behind_ = UsableCpus() > 1;
  if (write_behind_) writing_.reserve(kBufferSize);
}

void LineOutput::SetPrinterToStandardOutput() {
  ClosePrinter();
  standard_output_.Reset(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (standard_output_.fd < 0)
    errors_.Fail({StatusCode::kWriteError, errno}, "standard output", SourceLocation::current());
  path_ = "standard output";
  stream_ = true;
  to_terminal_ = ::isatty(standard_output_.fd) != 0;
  written_ = writing_out_ = 0;
  buffer_.reserve(kBufferSize);
  write_behind_ = UsableCpus() > 1;
  if (write_behind_) writing_.reserve(kBufferSize);
}

int LineOutput::OutputFd() const { return stream_ ? standard_output_.fd : report_.fd(); }

void LineOutput::Print(std::string_view bytes) {
  if (OutputFd() < 0) return;
  buffer_ += bytes;
  if (buffer_.size() >= kBufferSize) FlushPrinter();
}

// Hands what is buffered to the file. Where another CPU may be used, the
// write (and the start of its trip to the disk) goes on there while the
// next buffer fills: the system's copy into new file pages is much of the
// cost of a long report. One write is under way at a time, so the file
// gets the buffers in order; a failed one ends the run at the next.
void LineOutput::FlushPrinter() {
  if (OutputFd() < 0 || buffer_.empty()) {
    buffer_.clear();
    return;
  }
  SettleWrite();
  const off_t at = written_;
  written_ += static_cast<off_t>(buffer_.size());
  // The pages not yet sent to the disk, when there are enough of them.
  const off_t out_from = writing_out_;
  const off_t unsent = written_ - writing_out_;
  const off_t out_size = !stream_ && unsent >= kWriteOutStep ? unsent : 0;
  if (out_size > 0) writing_out_ = written_;
  buffer_.swap(writing_);
  buffer_.clear();
  auto write = [fd = OutputFd(), data = writing_.data(), size = writing_.size(), at, out_from,
                out_size, stream = stream_] {
    const int error = stream ? WriteAll(fd, data, size) : WriteAll(fd, data, size, at);
    return error != 0 || out_size == 0 ? error : StartWriteOut(fd, out_from, out_size);
  };
  // With no thread to be had it is written here and now, its error seen
  // when the write is settled.
  if (write_behind_) {
    pending_ = StartInBackground(write);
    return;
  }
  if (const int error = write(); error != 0) WriteFailed(error);
}

void LineOutput::SettleWrite() {
  if (!pending_.valid()) return;
  if (const int error = pending_.get(); error != 0) WriteFailed(error);
}

void LineOutput::WriteBuffered() {
  FlushPrinter();
  SettleWrite();
}

// The report's own pages are written out before the rename, so that the
// rename, whenever the file system records it, finds the whole file on
// the disk: after a crash the name holds the old file or the whole new one.
// Neither the file nor the folder is synced: that would make the run wait
// until the file system has also written out the work tables of this run
// (hundreds of megabytes for large lists), which are erased a moment later.
// The close comes last: a file system that reports write errors only there
// (over a network) is heard before the old file is given up.
void LineOutput::FinishPrinter() {
  if (OutputFd() < 0) return;
  WriteBuffered();
  if (stream_) {
    if (const int error = standard_output_.Close(); error != 0)
      Abandon({StatusCode::kCloseError, error}, path_);
    return;
  }
  if (const IoStatus named = report_.Name(); !named.ok()) Abandon(named, report_.partial());
  if (::sync_file_range(
          report_.fd(), 0, 0,
          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) != 0 &&
      (errno == EIO || errno == ENOSPC))
    WriteFailed(errno);
  if (const IoStatus closed = report_.Close(); !closed.ok()) Abandon(closed, NameWritten());
}

void LineOutput::PutInPlace() {
  if (stream_ || !report_.pending()) return;
  FileCloser replaced;
  if (const IoStatus placed = report_.PutInPlace(replaced); !placed.ok()) Abandon(placed, path_);
  LetGoOf(std::move(replaced));
}

// Closes the file a printer file replaced on a thread of its own: freeing
// a large file's pages takes the system a while, which the run need not
// wait for. Without a thread it is closed here.
void LineOutput::LetGoOf(FileCloser replaced) {
  if (replaced.fd < 0) return;
  if (let_go_.valid()) let_go_.wait();
  let_go_ = StartInBackground([fd = replaced.Release()] { ::close(fd); });
}

std::string LineOutput::NameWritten() const {
  return !stream_ && report_.named() ? report_.partial() : path_;
}

void LineOutput::WriteFailed(int error) {
  if (stream_ && error == EPIPE) {
    Drop();
    throw ReaderGone{};
  }
  Abandon({StatusCode::kWriteError, error}, NameWritten());
}

void LineOutput::Abandon(const IoStatus& status, const std::string& file) {
  const std::string named = file;  // `file` may be a member cleared below
  Drop();
  errors_.Fail(status, named, where_);
}

void LineOutput::Drop() {
  // A write still under way has the file open; what it says no longer matters.
  if (pending_.valid()) pending_.wait();
  pending_ = {};
  buffer_.clear();
  // What did get written is a report cut short, which would pass for a
  // whole one that lists fewer lines: it never takes the old one's place.
  standard_output_.Reset();
  report_.Discard();
}

void LineOutput::ClosePrinter() {
  FinishPrinter();
  PutInPlace();
}

}  // namespace quendral
