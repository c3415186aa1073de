#pragma once
// A small start-up for the folder-box tests, standing in for the reader's reader_main until it
// is merged: the user and home from the environment ($USER, $HOME), the incoming mailbox from
// $MAIL (else $HOME/mbox), the folder directory $HOME/Mail, the temp directory $HOME/tmp/,
// "-f folder" and "-u user" from the arguments, mailbox order, then the first folder read with
// newmbox.

#include "reader/core/reader.h"

namespace orv_test {

int stand_in_start(orv::Reader& reader, int argc, char** argv, char** envp);

}  // namespace orv_test
