#pragma once
// Writes one message of the open folder to a stream: every line with a prefix, the header
// optionally left out, `Sender:` lines dropped for remote copies, and a fresh `Status:` line
// in place of the old ones. The message's own separator line is never copied (callers write
// their own); a body line that merely begins "From " is kept. A line over 511 characters,
// read in parts, is written whole.
//
// Contract: copy_message returns nothing; a failed seek writes nothing and leaves
// "ORV [seek] failed trying to read %d bytes into file." as the error text; a failed write
// ends the program through write_failure_exit. copy_message_record reports both to its caller
// instead (it shows and ends nothing).

#include <memory>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "reader/core/message_header.h"
#include "reader/core/reader.h"

namespace orv {

// Lines beginning "From " after the separator: as they are, or with a '>' in front for a
// folder in the "From " form, where another reader would take them for separators. `kept`
// is for a copy into a "From " folder that keeps the message's own From_ line: a message that
// has one is already quoted so, and only a bare "From " line gets its '>'; a message that has
// none (from a 0x01 folder; the caller writes a From_ line for it) gets a '>' before every
// line of '>'s followed by "From ", so that a reader taking one away gets the text back.
enum class FromLines { as_is, quoted, kept };

// The folder's current message. `forwarding` (the copy of a forward): the header is always
// copied, less its delivery lines.
void copy_message(Reader& reader, std::string_view prefix, platform::DosFile& dest,
                  bool remove_header, bool remote, bool update_status,
                  FromLines from_lines = FromLines::as_is, bool forwarding = false);

enum class CopyResult { copied, seek_failed, write_failed };
// Message `m` of the open folder, read from `folder`. Every line written ends with `line_end`
// (a binary stream given "\r\n" writes what a text stream writes for "\n", without the
// stream looking for line feeds).
CopyResult copy_message_record(const MessageHeader& m, platform::DosFile& folder,
                               std::string_view prefix, platform::DosFile& dest, bool remove_header,
                               bool remote, bool update_status, std::string_view line_end = "\n",
                               FromLines from_lines = FromLines::as_is, bool forwarding = false);

// Copies message after message of one folder into one stream, as leaving a folder does, each
// message as copy_message_record writes it: the folder is read ahead in large blocks, so that
// messages that follow each other need no seek, and the output goes out in large writes.
class FolderCopy {
 public:
  FolderCopy(platform::DosFile& folder, platform::DosFile& dest, std::string_view line_end);
  ~FolderCopy();
  FolderCopy(const FolderCopy&) = delete;
  FolderCopy& operator=(const FolderCopy&) = delete;

  // The caller's own text between messages (separator lines); false once a write failed.
  bool put(std::string_view text);
  // write_failed once any write so far failed, also one of an earlier message or put().
  CopyResult copy(const MessageHeader& m, std::string_view prefix, bool remove_header, bool remote,
                  bool update_status, FromLines from_lines = FromLines::as_is);
  // Hands all written so far to the system; false once any write failed.
  bool finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace orv
