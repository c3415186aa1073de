#pragma once
// The sinks that take a folder's lines from FolderLineSplitter while it is read: into the
// scanner, and for the incoming mailbox into the private copy (a DOS text file, every line
// ending CR LF on disk), whose offsets the records then carry.
//
// The copy's bytes are a function of the folder's bytes alone: a line handed over whole gets
// its characters and CR LF, a run of plain lines gets a CR before each line feed, which is the
// same thing. So the size of a part's copy can be counted before the part is scanned.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/core/folder_scanner.h"
#include "reader/core/line_ends.h"

namespace orv {

// Writes converted text in large blocks: through the stream, or at a position of its own with
// positioned writes (a copy written in parts by several threads). Writes return false when short,
// with errno set.
class CopyWriter {
 public:
  explicit CopyWriter(platform::DosFile* file) : file_(file), buffer_(1 << 18) {}
  // Writers in several threads share the file's lock: fewer, larger writes wait less for it.
  CopyWriter(platform::DosFile* file, int64_t position)
      : file_(file), position_(position), buffer_(1 << 20) {}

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
    char* start = buffer_.data() + length_;
    length_ += size_t(reline(raw, "\r\n", start) - start);
    return true;
  }

  // Where the next write of a positioned copy goes.
  int64_t position() const { return position_; }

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

// Hands the folder's lines to the scanner and, when `copy` is given, to the private copy;
// offsets are then those of the copy, starting at `copy_offset`. A failed write to the copy
// stops the reading and is kept for the caller to report.
class ScanSink {
 public:
  ScanSink(FolderScanner& scanner, CopyWriter* copy, int64_t copy_offset)
      : scanner_(scanner), copy_(copy), copy_offset_(copy_offset) {}

  [[gnu::always_inline]] bool folder_line(std::string_view content, int64_t offset,
                                          bool ends_raw_line) {
    if (copy_ == nullptr) {
      if (!scanner_.line(content, offset, ends_raw_line)) return not_a_folder();
      return true;
    }
    if (copy_failure_.failed) return false;  // the failure is reported by the caller
    int64_t line_offset = copy_offset_;
    if (!scanner_.line(content, line_offset, ends_raw_line)) return not_a_folder();
    // A long line read in parts stays one line in the copy, so the mailbox written back from
    // it keeps the line as it was.
    bool ok = copy_->text(content);
    copy_offset_ += int64_t(content.size());
    if (ends_raw_line) {
      ok = ok && copy_->line_end();
      copy_offset_ += 2;
    }
    if (!ok) return copy_failed(content, line_offset);
    return true;
  }

  bool counting_body() const { return scanner_.counting_body() && !copy_failure_.failed; }
  bool keeps_carriage_returns() const { return copy_ != nullptr; }
  void body_lines(std::string_view raw, int lines) {
    scanner_.count_body_lines(lines);
    if (copy_ == nullptr || copy_failure_.failed) return;
    if (!copy_->lines(raw, lines)) copy_failed(raw, copy_offset_);
    copy_offset_ += int64_t(raw.size()) + lines;
  }

  // The end of the folder: what is still buffered goes to the copy.
  bool flush_copy() {
    if (copy_ != nullptr && !copy_failure_.failed && !copy_->flush()) copy_failed({}, copy_offset_);
    return !copy_failure_.failed;
  }

  struct CopyFailure {
    bool failed = false;
    int error = 0;
    std::string line;    // the line being written, without its line end
    int64_t offset = 0;  // its offset in the copy
  };

  bool failed() const { return not_a_folder_; }
  const CopyFailure& copy_failure() const { return copy_failure_; }
  int64_t copy_offset() const { return copy_offset_; }

 private:
  bool not_a_folder() {
    not_a_folder_ = true;
    return false;
  }
  bool copy_failed(std::string_view line, int64_t offset) {
    copy_failure_ = {true, errno, std::string(line.substr(0, line.find('\n'))), offset};
    return false;
  }

  FolderScanner& scanner_;
  CopyWriter* copy_;
  int64_t copy_offset_;
  bool not_a_folder_ = false;
  CopyFailure copy_failure_;
};

// Counts the bytes the copy of a part of the folder takes, as ScanSink advances its offsets.
class CopySizeSink {
 public:
  bool folder_line(std::string_view content, int64_t, bool ends_raw_line) {
    size_ += int64_t(content.size()) + (ends_raw_line ? 2 : 0);
    return true;
  }
  bool counting_body() const { return true; }
  bool keeps_carriage_returns() const { return true; }
  void body_lines(std::string_view raw, int lines) { size_ += int64_t(raw.size()) + lines; }
  int64_t size() const { return size_; }

 private:
  int64_t size_ = 0;
};

}  // namespace orv
