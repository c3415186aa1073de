#pragma once
// Playing one body part through its mailcap entry.
//
// The part's data is decoded into a new private temporary file (named with the entry's
// "file-extension"), optionally through the entry's "out-filter" (its raw input named with
// "of-ext"), and the entry's command is run on it. A command without "%s" is not run
// ("Opps..."); a text part that decodes to nothing is not shown ("Empty file"). A part of mode
// "P" is started without waiting and keeps its data file (BodyPart::kept_file) for the caller
// to remove once it has ended; otherwise the data file is removed when the command is done. A
// data file is never removed while its command runs: when a wait ends early because the program
// is quitting, the part keeps its file and the task handle is returned as for mode "P".
//
// Returns the task handle of a command started without waiting, 0 otherwise, or the negative
// value of run_and_wait when it could not be started. The engine's input must stand at the
// part's start with the part's encoding (open_part_input, part_file.h).

#include "mime/tarvo.h"

namespace mime {

int ExecuteMailcapEntry(Tarvo& engine, BodyPart& part);

}  // namespace mime
