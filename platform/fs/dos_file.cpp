/*
 * Buffers reads and writes over a Unix file descriptor, with CR LF handling in text mode. One
 * buffer serves both directions: it holds either bytes read ahead (rpos_ to rlen_) or bytes
 * waiting to be written (wlen_). buf_offset_ is the file offset of its first byte, and the
 * descriptor itself stands at buf_offset_ + rlen_. fill() flushes pending writes before it reads,
 * and write() calls drain_for_write() to give up the read-ahead. Calls that depend on the file's
 * real length, such as seek(), size() and truncate(), flush first.
 */
#include "platform/fs/dos_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fs/dos_path.h"
#include "platform/text/printf_string.h"

namespace platform {

namespace {

constexpr size_t kBufferSize = 1 << 16;

struct ParsedMode {
  int flags = 0;
  bool binary = false;
  bool append = false;
  bool valid = false;
};

ParsedMode parse_mode(std::string_view mode) {
  ParsedMode m;
  if (mode.empty()) return m;
  bool plus = mode.find('+') != std::string_view::npos;
  m.binary = mode.find('b') != std::string_view::npos;
  switch (mode[0]) {
    case 'r':
      m.flags = plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      m.append = true;
      break;
    default:
      return m;
  }
  // 't' is accepted but changes nothing, as text is the default: "r+t" gives O_RDWR with binary
  // false, while "rx" returns with valid still false.
  for (char c : mode.substr(1)) {
    if (c != '+' && c != 'b' && c != 't') return m;
  }
  m.valid = true;
  return m;
}

// The environment is read once, at the first call; the reference returned lets set_text_crlf()
// overwrite the value for later writes.
bool& crlf_switch() {
  static bool on = [] {
    const char* v = std::getenv("ORV_TEXT_CRLF");
    return v != nullptr && std::strcmp(v, "1") == 0;
  }();
  return on;
}

}  // namespace

bool text_crlf() { return crlf_switch(); }
void set_text_crlf(bool on) { crlf_switch() = on; }

std::unique_ptr<DosFile> DosFile::open(std::string_view path, std::string_view mode,
                                       unsigned create_mode) {
  ParsedMode m = parse_mode(mode);
  if (!m.valid) {
    errno = EINVAL;
    return nullptr;
  }
  std::string native;
  if (!system_path(path, native)) return nullptr;
  int fd = ::open(native.c_str(), m.flags | O_CLOEXEC, mode_t(create_mode));
  if (fd < 0) return nullptr;
  // Linux lets a directory be opened read-only, so it is refused here; errno is set after the
  // close, which could change it.
  struct stat st;
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    return nullptr;
  }
  return std::unique_ptr<DosFile>(new DosFile(fd, m.binary, m.append, std::move(native)));
}

std::unique_ptr<DosFile> DosFile::create_exclusive(std::string_view path, bool binary) {
  std::string native;
  if (!system_path(path, native)) return nullptr;
  int fd = ::open(native.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  return std::unique_ptr<DosFile>(new DosFile(fd, binary, false, std::move(native)));
}

DosFile::DosFile(int fd, bool binary, bool append, std::string native)
    : fd_(fd),
      binary_(binary),
      append_(append),
      native_(std::move(native)),
      buf_(new char[kBufferSize]),
      cap_(kBufferSize) {
  // O_APPEND puts writes at the end, so tell() must start from there: 500 for a file of 500 bytes.
  if (append_) {
    off_t end = lseek(fd_, 0, SEEK_END);
    buf_offset_ = end < 0 ? 0 : end;
  }
}

DosFile::~DosFile() {
  if (fd_ >= 0) close();
}

bool DosFile::flush() {
  // An earlier failure keeps this false until clear_error(), even with nothing left to write.
  if (wlen_ == 0) return !error_;
  size_t n = wlen_;
  // Cleared before the write, so bytes that fail are dropped and close() does not send them a
  // second time.
  wlen_ = 0;
  return write_through(buf_.get(), n);
}

// Writes at the stream's position, past its (empty) buffer.
bool DosFile::write_through(const char* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t got = ::write(fd_, data + done, n - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      error_ = true;
      return false;
    }
    done += static_cast<size_t>(got);
  }
  // With O_APPEND the system picks the offset at each write, so it is asked for: if another
  // program grew a 100-byte file to 150, our 10 bytes end at 160, not 110.
  if (append_) {
    off_t end = lseek(fd_, 0, SEEK_CUR);
    buf_offset_ = end < 0 ? buf_offset_ + static_cast<int64_t>(n) : end;
  } else {
    buf_offset_ += static_cast<int64_t>(n);
  }
  return true;
}

// Leaves read mode so that bytes can be buffered for writing at the logical position.
bool DosFile::drain_for_write() {
  if (rlen_ == 0 && pushback_ < 0) return true;
  // The descriptor stands past the read-ahead, so it is moved back to where the caller is: with
  // buf_offset_ 100, rpos_ 10 and one character pushed back, to 109.
  int64_t pos = buf_offset_ + static_cast<int64_t>(rpos_);
  if (pushback_ >= 0) --pos;
  pushback_ = -1;
  rpos_ = rlen_ = 0;
  if (lseek(fd_, pos, SEEK_SET) < 0) {
    error_ = true;
    return false;
  }
  buf_offset_ = pos;
  return true;
}

bool DosFile::fill() {
  if (wlen_ > 0 && !flush()) return false;
  // The old window is skipped as a whole: at offset 0 with 65536 bytes read, the next block starts
  // at 65536.
  buf_offset_ += static_cast<int64_t>(rlen_);
  rpos_ = rlen_ = 0;
  for (;;) {
    ssize_t n = ::read(fd_, buf_.get(), cap_);
    if (n < 0) {
      if (errno == EINTR) continue;
      error_ = true;
      return false;
    }
    if (n == 0) {
      eof_ = true;
      return false;
    }
    rlen_ = static_cast<size_t>(n);
    return true;
  }
}

int DosFile::raw_getc() {
  if (rpos_ >= rlen_ && !fill()) return -1;
  // The cast keeps byte 0xFF as 255, apart from the -1 of end or error.
  return static_cast<unsigned char>(buf_[rpos_++]);
}

int DosFile::raw_peek() {
  if (rpos_ >= rlen_ && !fill()) return -1;
  return static_cast<unsigned char>(buf_[rpos_]);
}

int DosFile::getc() {
  if (pushback_ >= 0) {
    int c = pushback_;
    pushback_ = -1;
    return c;
  }
  int c = raw_getc();
  // If CR is the last byte of the window, raw_peek() refills the buffer, which is possible because
  // c is already held. Only a following LF is consumed: "a\r\nb" reads as a, '\n', b.
  if (c == '\r' && !binary_ && raw_peek() == '\n') {
    ++rpos_;
    return '\n';
  }
  return c;
}

bool DosFile::ungetc(int c) {
  if (c < 0 || pushback_ >= 0) return false;
  pushback_ = c & 0xff;
  eof_ = false;
  return true;
}

size_t DosFile::read(void* out, size_t n) {
  char* dst = static_cast<char*>(out);
  size_t got = 0;
  if (!binary_) {
    while (got < n) {
      int c = getc();
      if (c < 0) break;
      dst[got++] = static_cast<char>(c);
    }
    return got;
  }
  if (pushback_ >= 0 && n > 0) {
    dst[got++] = static_cast<char>(pushback_);
    pushback_ = -1;
  }
  while (got < n) {
    if (rpos_ < rlen_) {
      size_t take = std::min(n - got, rlen_ - rpos_);
      std::memcpy(dst + got, buf_.get() + rpos_, take);
      rpos_ += take;
      got += take;
      continue;
    }
    // For 100000 bytes with 10 left in the window, those 10 are copied first; the remaining 99990
    // exceed the buffer and bypass it.
    if (n - got >= cap_) {
      // Large reads go straight to the caller's buffer.
      if (wlen_ > 0 && !flush()) break;
      buf_offset_ += static_cast<int64_t>(rlen_);
      rpos_ = rlen_ = 0;
      ssize_t r = ::read(fd_, dst + got, n - got);
      if (r < 0 && errno == EINTR) continue;
      if (r < 0) {
        error_ = true;
        break;
      }
      if (r == 0) {
        eof_ = true;
        break;
      }
      buf_offset_ += r;
      got += static_cast<size_t>(r);
      continue;
    }
    if (!fill()) break;
  }
  return got;
}

size_t DosFile::read_at(void* out, size_t n, int64_t offset) const {
  char* dst = static_cast<char*>(out);
  size_t got = 0;
  while (got < n) {
    // pread() leaves the descriptor's offset alone, which the buffer's bookkeeping relies on.
    // Bytes still waiting in the buffer are not seen before flush().
    ssize_t r = ::pread(fd_, dst + got, n - got, static_cast<off_t>(offset) + off_t(got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  return got;
}

size_t DosFile::write_at(const void* data, size_t n, int64_t offset) const {
  const char* src = static_cast<const char*>(data);
  size_t done = 0;
  while (done < n) {
    ssize_t r = ::pwrite(fd_, src + done, n - done, static_cast<off_t>(offset) + off_t(done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    // Without this a write that makes no progress would loop forever, and errno would not explain
    // the short count.
    if (r == 0) {
      errno = ENOSPC;
      break;
    }
    done += static_cast<size_t>(r);
  }
  return done;
}

bool DosFile::reserve(int64_t size) const {
  int r;
  do {
    r = ::fallocate(fd_, 0, 0, static_cast<off_t>(size));
  } while (r != 0 && errno == EINTR);
  return r == 0;
}

bool DosFile::gets(std::string& line, size_t max) {
  size_t start = line.size();
  while (line.size() - start < max) {
    int c = getc();
    if (c < 0) break;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return line.size() > start;
}

size_t DosFile::write(const void* data, size_t n) {
  if (!drain_for_write()) return 0;
  const char* src = static_cast<const char*>(data);
  const bool plain = binary_ || !text_crlf();  // nothing to add to the bytes
  for (size_t i = 0; i < n;) {
    // Room for at least one character and a CR LF.
    if (cap_ - wlen_ < 3 && !flush()) return i;
    if (plain && wlen_ == 0 && n - i >= cap_) {
      // Large writes go straight from the caller's buffer.
      return write_through(src + i, n - i) ? n : i;
    }
    if (plain) {
      size_t take = std::min(n - i, cap_ - wlen_);
      std::memcpy(buf_.get() + wlen_, src + i, take);
      wlen_ += take;
      i += take;
      continue;
    }
    // Text mode with CR LF: copy up to the next line feed, then write it as CR LF.
    const char* nl = static_cast<const char*>(std::memchr(src + i, '\n', n - i));
    size_t run = (nl ? static_cast<size_t>(nl - (src + i)) : n - i);
    // Two bytes stay free for CR LF. With 6 free and a run of 10, 4 are copied; the 2 left force a
    // flush on the next round.
    size_t take = std::min(run, cap_ - wlen_ - 2);
    std::memcpy(buf_.get() + wlen_, src + i, take);
    wlen_ += take;
    i += take;
    if (take == run && nl != nullptr) {
      buf_[wlen_++] = '\r';
      buf_[wlen_++] = '\n';
      ++i;
    }
  }
  // The count is of the caller's bytes, without added CRs: "a\n" puts 3 bytes in the buffer but
  // returns 2.
  return n;
}

int DosFile::printf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  bool failed = false;
  std::string text = text::vprintf_string(fmt, ap, &failed);
  va_end(ap);
  if (failed) return -1;
  return write(text) == text.size() ? int(text.size()) : -1;
}

int64_t DosFile::tell() {
  if (wlen_ > 0) {
    // Where appended bytes will land is not known until they are written, so they go out first.
    if (append_ && !flush()) return -1;
    if (append_) return buf_offset_;
    return buf_offset_ + static_cast<int64_t>(wlen_);
  }
  int64_t pos = buf_offset_ + static_cast<int64_t>(rpos_);
  if (pushback_ >= 0) --pos;
  return pos;
}

bool DosFile::seek(int64_t offset, int whence) {
  if (!flush()) return false;
  int64_t target;
  if (whence == SEEK_SET) {
    target = offset;
  } else if (whence == SEEK_CUR) {
    // tell() must run before the pushed-back character is dropped below, because it counts that
    // character as unread.
    target = tell() + offset;
  } else if (whence == SEEK_END) {
    struct stat st;
    if (fstat(fd_, &st) != 0) return false;
    target = st.st_size + offset;
  } else {
    errno = EINVAL;
    return false;
  }
  if (target < 0) {
    errno = EINVAL;
    return false;
  }
  pushback_ = -1;
  eof_ = false;
  // A target inside the window just moves rpos_ and leaves the descriptor at the window's end,
  // where fill() expects it. The end itself counts as inside; the next read then refills.
  if (rlen_ > 0 && target >= buf_offset_ && target <= buf_offset_ + static_cast<int64_t>(rlen_)) {
    rpos_ = static_cast<size_t>(target - buf_offset_);
    return true;
  }
  if (lseek(fd_, target, SEEK_SET) < 0) return false;
  rpos_ = rlen_ = 0;
  buf_offset_ = target;
  return true;
}

bool DosFile::sync() { return flush() && fsync(fd_) == 0; }

bool DosFile::close() {
  if (fd_ < 0) return false;
  // The descriptor is closed even when the flush fails, and fd_ at -1 keeps the destructor from
  // closing it again.
  bool ok = flush();
  if (::close(fd_) != 0) ok = false;
  fd_ = -1;
  return ok && !error_;
}

bool DosFile::truncate(int64_t size) {
  // Pending bytes must go out before the cut, or a later flush could put them back past it.
  if (!flush()) return false;
  if (ftruncate(fd_, size) != 0) return false;
  rpos_ = rlen_ = 0;
  off_t pos = lseek(fd_, 0, SEEK_CUR);
  buf_offset_ = pos < 0 ? 0 : pos;
  return true;
}

int64_t DosFile::size() {
  if (!flush()) return -1;
  struct stat st;
  if (fstat(fd_, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace platform
