#pragma once
// The reader's own POP fetch: runs the "pop3" program of the program directory on the
// incoming mailbox and shows what it reported. The password reaches pop3 through its
// environment (POP3_PASSWORD), never its command line, so no other user sees it in the process
// list.
//
// pop3 writes its error report to the file its environment names (POP3_ERROR_FILE): "pop.err"
// in the reader's temporary directory, shown and removed after the run.
//
// Contract: returns pop3's exit status, 1 after an error report (a start failure, or pop3's
// "pop.err"), or 0 when the setup was abandoned ("POP Setup Aborted!" on the message line).
// Quiet (the -z switch) writes nothing on the terminal and leaves "pop.err" alone.

#include <string>

#include "reader/core/reader.h"

namespace orv {

int fetch_mail_with_pop(Reader& reader, const std::string& mailbox, bool quiet);

// The fetch of start-up's pending-mail check: the incoming mailbox, quiet under -z.
void fetch_pending_mail(Reader& reader);

}  // namespace orv
