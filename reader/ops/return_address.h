#pragma once
// The return address of a received message: where a reply to it goes, read from its headers.
// Reply-To: when there is one, else the route of its ">From" lines, else the From: address,
// else the envelope sender; a bare user name gets this host's domain, and the sender's full
// name from the index follows in parentheses. A message the user sent ("From: To: ...") is
// answered to its own recipients. Replying and save-by-name both take it from here.

#include <string>

#include "reader/core/folder_state.h"
#include "reader/core/reader_state.h"
#include "reader/screen/text_screen.h"

namespace orv {

struct ReturnAddress {
  std::string address;
  bool own_recipients = false;  // the message's own To: (or Original-To:) list
};

// Of message `message_index` (0-based) of `folder`. An index out of range gives an empty
// address after "%d not a valid message number!" on the screen.
ReturnAddress return_address(TextScreen& screen, const FolderState& folder,
                             const ReaderPaths& paths, int message_index);

}  // namespace orv
