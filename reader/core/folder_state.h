#pragma once
// The open folder: its file, the private copy of the incoming mailbox and the message index.
// The reader holds one (Reader::folder).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/core/folder_form.h"
#include "reader/core/folder_print.h"
#include "reader/core/message_header.h"

namespace orv {

enum FolderType { NO_FOLDER = 0, ORDINARY_FOLDER = 1, INCOMING_MAILBOX = 2 };

struct FolderState {
  std::string folder_name;      // path of the open folder (at most 255 characters)
  int folder_type = NO_FOLDER;  // FolderType
  std::string temp_file_name;   // private copy of the incoming mailbox; empty otherwise
  std::unique_ptr<platform::DosFile> mail_file;  // the folder itself, or the private copy
  int64_t mailfile_size = 0;                     // size of the folder file at the last scan
  FolderPrint print;                             // of the folder file as it was scanned
  // The form the folder was read in, which a rewrite keeps; a new or empty folder is a mailbox.
  FolderForm form = FolderForm::mailbox;
  int message_count = 0;
  int current = 0;            // 1-based; 0 when the folder is empty
  int header_page = 0;        // index page shown, 0-based
  int last_header_page = -1;  // -1 forces a full redraw of the index
  // The index in display (sorted) order. Records are owned here and reused across folders:
  // a slot keeps its record once allocated. headers.size() is the capacity in slots
  // (max_headers), grown 25 at a time; new slots are empty.
  std::vector<std::unique_ptr<MessageHeader>> headers;
  int max_headers = 0;
  int selected = 0;       // messages inside the current limit; 0 when no limit
  int read_count = 0;     // scans made since start-up
  int order_changes = 0;  // sorts made since start-up (the index order changed)

  // The record of the n-th message in display order, 1-based; null when out of range.
  MessageHeader* message(int n) const {
    return n >= 1 && n <= message_count ? headers[n - 1].get() : nullptr;
  }
};

}  // namespace orv
