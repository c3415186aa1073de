#pragma once
// Where a message that could not be sent is kept: appended to the folder "failed" in the
// user's folder directory, in the folder's own format, so the reader can open it, resend it or
// save it elsewhere.
//
// Returns true when the message is in the folder; `where_r` is the folder's path.

#include <string>

#include "common/spool_entry.h"

namespace orv {

bool keep_failed_message(const std::string& data_file, const SpoolEntry& entry,
                         const std::string& folder_dir, std::string& where_r);

}  // namespace orv
