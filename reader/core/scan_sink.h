#pragma once
// The sinks that take a folder's lines from FolderLineSplitter while it is read: into the
// scanner, and for the incoming mailbox into the private copy (a DOS text file, every line
// ending CR LF on disk), whose offsets the records then carry.
//
// The copy's bytes are a function of the folder's bytes alone: a line handed over whole gets
// its characters and CR LF, a run of plain lines gets a CR before each line feed, which is the
// same thing. So a sink that only copies writes what the scanning sink writes.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/core/crlf_lines.h"
#include "reader/core/folder_scanner.h"

namespace orv {

// Writes converted text in large blocks: through the stream, or at a position of its own with
// positioned writes (a copy written in parts by several threads). Writes return false when short,
// with errno set.
class CopyWriter {
 public:
  explicit CopyWriter(platform::DosFile* file) : file_(file), buffer_(1 << 18) {}
  CopyWriter(platform::DosFile* file, int64_t position)
      : file_(file), position_(position), buffer_(1 << 18) {}

  bool text(std::string_view s) {
    if (buffer_.size() - length_ < s.size() && !flush()) return false;
    if (s.size() > buffer_.size()) return put(s.data(), s.size());
    std::memcpy(buffer_.data() + length_, s.data(), s.size());
    length_ += s.size();
    return true;
  }
  bool line_end() { return text("\r\n"); }

  // `count` whole lines, none ending in CR: each line feed becomes CR LF.
  bool lines(std::string_view raw, int count) {
    size_t needed = raw.size() + size_t(count);
    if (buffer_.size() - length_ < needed && !flush()) return false;
    if (buffer_.size() < needed) buffer_.resize(needed);
    length_ += copy_with_crlf(raw, buffer_.data() + length_);
    return true;
  }

  bool flush() {
    if (length_ == 0) return true;
    bool ok = put(buffer_.data(), length_);
    length_ = 0;
    return ok;
  }

 private:
  bool put(const char* data, size_t n) {
    if (position_ < 0) return file_->write(data, n) == n;
    size_t done = file_->write_at(data, n, position_);
    position_ += int64_t(done);
    return done == n;
  }

  platform::DosFile* file_;
  int64_t position_ = -1;  // -1: through the stream
  std::vector<char> buffer_;
  size_t length_ = 0;
};

// Counts what a CopyWriter would write, for offsets in a copy not written yet.
struct CopyCounter {
  bool text(std::string_view) { return true; }
  bool line_end() { return true; }
  bool lines(std::string_view, int) { return true; }
};

// Reports a failed write to the private copy and ends the program; `offset` is the copy
// offset of `line`.
[[noreturn]] void copy_write_failed(int err, std::string_view line, int64_t offset);

// Hands the folder's lines to the scanner and, when `copy` is given, to the private copy;
// offsets are then those of the copy, starting at `copy_offset`.
template <typename Copy>
class ScanSink {
 public:
  ScanSink(FolderScanner& scanner, Copy* copy, int64_t copy_offset)
      : scanner_(scanner), copy_(copy), copy_offset_(copy_offset) {}

  [[gnu::always_inline]] bool folder_line(std::string_view content, int64_t offset,
                                         bool ends_raw_line) {
    if (copy_ == nullptr) {
      if (!scanner_.line(content, offset)) return not_a_folder();
      return true;
    }
    int64_t line_offset = copy_offset_;
    if (!scanner_.line(content, line_offset)) return not_a_folder();
    // A long line read in parts stays one line in the copy, so the mailbox written back from
    // it keeps the line as it was.
    bool ok = copy_->text(content);
    copy_offset_ += int64_t(content.size());
    if (ends_raw_line) {
      ok = ok && copy_->line_end();
      copy_offset_ += 2;
    }
    if (!ok) copy_write_failed(errno, content, line_offset);
    return true;
  }

  bool counting_body() const { return scanner_.counting_body(); }
  bool keeps_carriage_returns() const { return copy_ != nullptr; }
  void body_lines(std::string_view raw, int lines) {
    scanner_.count_body_lines(lines);
    if (copy_ == nullptr) return;
    if (!copy_->lines(raw, lines)) copy_write_failed(errno, raw, copy_offset_);
    copy_offset_ += int64_t(raw.size()) + lines;
  }

  bool not_a_folder() {
    not_a_folder_ = true;
    return false;
  }
  bool failed() const { return not_a_folder_; }
  int64_t copy_offset() const { return copy_offset_; }

 private:
  FolderScanner& scanner_;
  Copy* copy_;
  int64_t copy_offset_;
  bool not_a_folder_ = false;
};

// Only writes the copy, for a part of the folder already scanned. A failed write stops the
// splitter and is kept for the thread that reports it.
class CopySink {
 public:
  explicit CopySink(CopyWriter& copy, int64_t copy_offset)
      : copy_(copy), copy_offset_(copy_offset) {}

  bool folder_line(std::string_view content, int64_t, bool ends_raw_line) {
    if (failed_) return false;
    bool ok = copy_.text(content) && (!ends_raw_line || copy_.line_end());
    if (!ok) return fail(content);
    copy_offset_ += int64_t(content.size()) + (ends_raw_line ? 2 : 0);
    return true;
  }
  bool counting_body() const { return !failed_; }
  bool keeps_carriage_returns() const { return true; }
  void body_lines(std::string_view raw, int lines) {
    if (failed_) return;
    if (!copy_.lines(raw, lines)) {
      fail(raw);
      return;
    }
    copy_offset_ += int64_t(raw.size()) + lines;
  }
  // The end of the part: what is still buffered is written.
  bool finish() {
    if (!failed_ && !copy_.flush()) fail({});
    return !failed_;
  }

  bool failed() const { return failed_; }
  int error() const { return error_; }
  const std::string& failed_line() const { return failed_line_; }
  int64_t copy_offset() const { return copy_offset_; }

 private:
  bool fail(std::string_view line) {
    error_ = errno;
    failed_ = true;
    failed_line_.assign(line.substr(0, line.find('\n')));
    return false;
  }

  CopyWriter& copy_;
  int64_t copy_offset_;
  bool failed_ = false;
  int error_ = 0;
  std::string failed_line_;
};

}  // namespace orv
