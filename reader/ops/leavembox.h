#pragma once
// Leaving the open folder: every message is kept, stored in the received folder or deleted
// (asking about each group), stored messages are appended to the received folder and the
// folder is rewritten with the kept ones. Also the commands built on it: quit ('q', 'Q'),
// resynchronise ('$'), change folder ('c') and leave without changes ('x').
//
// Contract: leave_folder returns 1 done, 0 nothing done or refused (the reason is the error
// text), -1 abandoned (the caller stays in the folder). resynchronise and change_folder
// return 1 when the screen must be redrawn. exit_without_changes returns -1 when the user
// stays; otherwise it does not return. quit returns only when leaving was abandoned.

#include "reader/core/reader.h"

namespace orv {

int leave_folder(Reader& reader, bool resyncing, bool quitting, bool may_ask);
void quit(Reader& reader, bool may_ask);
int resynchronise(Reader& reader);
int change_folder(Reader& reader);
int exit_without_changes(Reader& reader);

}  // namespace orv
