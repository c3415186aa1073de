#pragma once
// The reader's small modal dialogs: the yes/no questions of leaving a folder and of the pager,
// and the header-field dialogs of composing.
//
// Each question returns the answer the asking code expects: 'y' or 'n' for DELBOX, RECBOX and
// KEEPBOX; 1 or 0 for QUERYBOX, 2 or 0 for PGPBOX, 3 or 0 for PEMBOX. enter_details returns 1
// (Ok, fields read back) or 2 (Cancel or closed, nothing read); verify_send returns 1 (Send,
// fields read back), 2 (Cancel), 321 (Edit text) or 322 (Edit Headers).

#include <string>

#include "platform/win/win_types.h"
#include "reader/core/header_fields.h"

namespace orv {

// `owner` is the window that owns the dialog (the folder box); 0 for none.
char ask_delete_box(platform::win::HWND owner);
char ask_received_box(platform::win::HWND owner);
char ask_keep_box(platform::win::HWND owner);
int ask_multimedia_box(platform::win::HWND owner);
int ask_pgp_box(platform::win::HWND owner);
int ask_pem_box(platform::win::HWND owner);

int enter_details(platform::win::HWND owner, HeaderFields& fields);
int verify_send(platform::win::HWND owner, HeaderFields& fields);

}  // namespace orv
