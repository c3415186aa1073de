#pragma once
// The From_ line ("From sender date") that opens a message in a mailbox-form folder. A copy
// keeps a message's own; one is made only for a message that has none (it came from a 0x01
// folder): the sender from its Return-Path: or From: header, the date from its Date: header.

#include <ctime>
#include <string>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "reader/core/folder_form.h"
#include "reader/core/message_header.h"
#include "reader/ops/copy_message.h"

namespace orv {

// Whether message `m` of `folder` begins with a From_ line.
bool has_own_from_line(const MessageHeader& m, const platform::DosFile& folder);

// The address in a Return-Path: or From: value: the part in angle brackets, else the first
// word with an '@', else the first word; empty when there is none.
std::string envelope_address(std::string_view header_value);

// "From ADDRESS Www Mmm dd hh:mm:ss yyyy\n": the sender of message `m` ("MAILER-DAEMON" when
// it names none that is one word of visible ASCII), and its sent time in local time
// (`fallback` when its date is unknown).
std::string made_from_line(const MessageHeader& m, platform::DosFile& folder, std::time_t fallback);

// Message `m` of `folder` as a folder of `form` holds it: between 0x01 lines, or after its
// own From_ line (or one made for it, dated `now` when it has no date) with its body lines
// quoted. Lines end with `line_end`; false when a write failed.
bool copy_in_form(FolderCopy& copy, platform::DosFile& folder, const MessageHeader& m,
                  FolderForm form, const std::string& line_end, std::time_t now);

}  // namespace orv
