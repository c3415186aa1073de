#pragma once
// The mail reader's side of the spool queue: one call queues one message.
//
// `command_line` is the hand-off string of the composer: a program name, then optional
// switches ("-s DIR" names the spool directory), then the message file, the relay host, the
// sender and either the recipients or "-FILE" naming a file of recipients, one per line.
// No program is started; the message becomes a data file of the spool directory, and a control
// file names relay, sender and recipients.
//
// Returns 0 when queued, 1 on failure, -1 when no spool directory is known. Every failure is
// shown through `show_failure` (the reader prints it with "Press return to continue." and waits
// for a key) before the call returns.

#include <functional>
#include <string>
#include <string_view>

using SpoolFailureSink = std::function<void(const std::string& text)>;

// How the message file becomes the data file.
enum class SpoolData {
  copy,  // copied byte for byte: the caller may change or reuse the file afterwards
  // Linked into the spool when it is the user's own plain file (no group or other access) on the
  // same file system, else copied. Only for a caller that never writes the file in place again
  // (it removes the name before making the file anew), so the queue keeps what was handed over.
  may_link,
};

// `default_dir` is the spool directory the reader settled at start-up ("%s\spool" of the
// home directory); SPOOL, ORV and "-s" override it, in that rising order.
int spool_queue_message(std::string_view command_line, std::string_view default_dir,
                        const SpoolFailureSink& show_failure, SpoolData data = SpoolData::copy);
