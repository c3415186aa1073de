#pragma once
// Reads the lines of one message of the open folder as the folder reader cut them: lines of
// at most 511 characters (a longer one arrives in parts), line ends removed, a Ctrl-Z that is
// the file's last byte dropped. Each line read counts against the message's line count, which was
// counted the same way when the folder was read.
//
// Contract: false when the stream cannot be positioned at `offset` (nothing is read); true
// otherwise, also when the reader stopped early because a callback returned false.

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "platform/fs/dos_file.h"

namespace orv {

using MessageLineFn = std::function<bool(std::string_view line)>;

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        const MessageLineFn& line);

// A reader that can take plain body lines many at a time, which spares a call per line.
class MessageLineSink {
 public:
  // One line, as read_message_lines hands it over; `ends_line` is false for the 511-character
  // parts of a longer line but its last, so that a copy can keep such a line whole. False stops.
  virtual bool line(std::string_view line, bool ends_line) = 0;
  // Whether the lines from here on may come in runs, until the next call of line().
  virtual bool takes_runs() const = 0;
  // `count` whole raw lines: each ends in a line feed, still has any carriage returns before
  // it, is at most 511 characters long and begins with none of 'F', 0x01, '['
  // and '-' (so it is no separator line). Handed over only while takes_runs(); false stops.
  virtual bool run(std::string_view raw, int count) = 0;

 protected:
  ~MessageLineSink() = default;
};

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        MessageLineSink& sink);

// A folder read ahead in large blocks, for reading many of its messages in a row: a message
// that begins inside the block read last needs neither a seek nor a read of its own. The
// folder is read as it is on disk, whatever the mode of its stream (the lines come out the
// same: carriage returns before a line feed are dropped either way), and the stream itself is
// neither moved nor used.
class FolderReadAhead {
 public:
  explicit FolderReadAhead(platform::DosFile& file, size_t block_size = size_t(1) << 20);
  // The bytes from `offset` to the end of the block that holds it, reading that block first
  // when `offset` is not in the last one; empty at the end of the file or on a read error.
  std::string_view bytes_at(int64_t offset);

 private:
  platform::DosFile& file_;
  size_t block_size_;
  std::unique_ptr<char[]> block_;
  int64_t block_offset_ = 0;
  size_t block_length_ = 0;
};

// The same contract as for a stream; a negative offset is the seek that fails.
bool read_message_lines(FolderReadAhead& folder, int64_t offset, int32_t lines,
                        MessageLineSink& sink);

}  // namespace orv
