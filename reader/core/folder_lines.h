#pragma once
// Cuts the raw bytes of a folder into the lines the folder reader works with: CR LF and LF
// lines alike, trailing carriage returns dropped, a last line without a line feed still a
// line, lines of more than 511 characters read in parts of 511, and a Ctrl-Z ending the file
// at its line.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv {

inline constexpr size_t folder_line_limit = 511;

class FolderLineSink {
 public:
  virtual ~FolderLineSink() = default;
  // One line: its characters without the line end, the file offset of its first byte, and
  // whether it is the last part of its raw line (a line end, or the end of the file, follows).
  // Returns false to stop reading.
  virtual bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line) = 0;
};

class FolderLineSplitter {
 public:
  // `start_offset` is the file offset of the first byte fed.
  FolderLineSplitter(FolderLineSink& sink, int64_t start_offset);
  // The next bytes of the file; false once the sink stopped or a Ctrl-Z ended the file.
  bool feed(std::string_view bytes);
  // End of the file: a last line without a line feed is handed over.
  void finish();
  bool stopped() const { return stopped_; }
  // Offset just after the last byte taken as part of the folder (the Ctrl-Z is not).
  int64_t end_offset() const { return end_offset_; }

 private:
  bool emit(std::string_view raw_without_newline, int64_t offset);

  FolderLineSink& sink_;
  std::string pending_;  // a line begun in an earlier block
  int64_t pending_offset_ = 0;
  int64_t offset_;       // offset of the next byte fed
  int64_t end_offset_;
  bool stopped_ = false;
};

}  // namespace orv
