#pragma once
// Buffered file streams with the two modes of the DOS C library.
//
// Text mode reads CR LF as '\n' (a lone CR is kept) and writes '\n' as the line end of text
// files, LF on Linux, or CR LF while text_crlf() is on; binary mode is untouched. tell() and seek()
// work in file offsets in both modes, so a position taken in text mode can be sought back to. Paths
// are DOS-style strings, mapped by native_path().
//
// Contract: open() returns null and sets errno on failure. Reads return what they got (0 at end
// or on error, with eof()/error() telling which). Writes are buffered; a failed write sets
// error() and errno. close() returns false when buffered data could not be written.

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// The one switch for the line end that text mode writes: off (LF) unless the environment
// variable ORV_TEXT_CRLF is "1" when the program starts, for files shared with a DOS machine.
// Mailboxes, folders and alias files are the user's alone, as other mail programs make them.
inline constexpr unsigned private_file_mode = 0600;

bool text_crlf();
void set_text_crlf(bool on);
// What text mode writes for '\n', for binary streams that write text files.
inline std::string_view text_line_end() { return text_crlf() ? "\r\n" : "\n"; }

class DosFile {
 public:
  // fopen-style mode: "r", "w", "a", "r+", "w+", "a+", each optionally with 't' (text, the
  // default) or 'b' (binary). A file made by "w" or "a" gets `create_mode` less the umask
  // (private_file_mode for mail); one that exists keeps its mode.
  static std::unique_ptr<DosFile> open(std::string_view path, std::string_view mode,
                                       unsigned create_mode = 0666);
  // Creates a new file exclusively: fails with EEXIST if the name exists (even as a dangling
  // symbolic link), never follows a link, and makes the file readable by the user only.
  static std::unique_ptr<DosFile> create_exclusive(std::string_view path, bool binary);

  ~DosFile();
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  size_t read(void* buf, size_t n);
  size_t write(const void* buf, size_t n);
  size_t write(std::string_view s) { return write(s.data(), s.size()); }
  // Positioned binary I/O straight on the file, past the stream's buffer and position; several
  // threads may call these on one stream at once. read_at returns what it got (short only at
  // the end of the file or on an error); write_at what it wrote, with errno set when short.
  size_t read_at(void* buf, size_t n, int64_t offset) const;
  size_t write_at(const void* buf, size_t n, int64_t offset) const;
  // Sets aside disk space for the first `size` bytes (the file grows to at least that size),
  // so that positioned writes need not allocate as they go; false when the file system cannot.
  bool reserve(int64_t size) const;
  int getc();          // next character or -1
  bool ungetc(int c);  // one character of push-back
  // Like fgets: appends characters to `line` up to and including '\n', or `max` characters,
  // whichever comes first. False when nothing was read.
  bool gets(std::string& line, size_t max = SIZE_MAX);
  bool puts(std::string_view s) { return write(s) == s.size(); }
  int printf(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  int64_t tell();
  bool seek(int64_t offset, int whence);  // SEEK_SET, SEEK_CUR, SEEK_END
  bool rewind() {
    clear_error();
    return seek(0, 0);
  }

  bool eof() const { return eof_; }
  bool error() const { return error_; }
  void clear_error() {
    eof_ = false;
    error_ = false;
  }

  bool flush();
  bool sync();   // flush and fsync: the data is on disk when it returns true
  bool close();  // flush and close; the object may then only be destroyed
  bool truncate(int64_t size);
  int64_t size();
  int fd() const { return fd_; }
  bool binary() const { return binary_; }
  const std::string& path() const { return native_; }

 private:
  DosFile(int fd, bool binary, bool append, std::string native);
  bool fill();
  bool write_through(const char* data, size_t n);
  bool drain_for_write();
  int raw_getc();
  int raw_peek();

  int fd_;
  bool binary_;
  bool append_;
  bool eof_ = false;
  bool error_ = false;
  std::string native_;
  std::unique_ptr<char[]> buf_;
  size_t cap_;
  size_t rpos_ = 0, rlen_ = 0;  // read window in buf_
  size_t wlen_ = 0;             // pending write bytes in buf_
  int64_t buf_offset_ = 0;      // file offset of buf_[0]
  int pushback_ = -1;
};

}  // namespace platform
