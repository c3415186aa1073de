#pragma once
// Reads the lines of one message of the open folder as the folder reader cut them: lines of
// at most 511 characters (a longer one arrives in parts), line ends removed, a Ctrl-Z ending
// the file. Each line read counts against the message's line count, which was counted the
// same way when the folder was read.
//
// Contract: false when the stream cannot be positioned at `offset` (nothing is read); true
// otherwise, also when the reader stopped early because a callback returned false.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/fs/dos_file.h"

namespace orv {

using MessageLineFn = std::function<bool(std::string_view line)>;

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        const MessageLineFn& line);

// A reader that can take plain body lines many at a time, which spares a call per line.
class MessageLineSink {
 public:
  // One line, as read_message_lines hands it over; false stops.
  virtual bool line(std::string_view line) = 0;
  // Whether the lines from here on may come in runs, until the next call of line().
  virtual bool takes_runs() const = 0;
  // `count` whole raw lines: each ends in a line feed, still has any carriage returns before
  // it, is at most 511 characters long, holds no Ctrl-Z and begins with none of 'F', 0x01, '['
  // and '-' (so it is no separator line). Handed over only while takes_runs(); false stops.
  virtual bool run(std::string_view raw, int count) = 0;

 protected:
  ~MessageLineSink() = default;
};

bool read_message_lines(platform::DosFile& file, int64_t offset, int32_t lines,
                        MessageLineSink& sink);

}  // namespace orv
