#pragma once
// The mailcap editor (EDITBOX, "Mailcap Config"): browses and changes the entries of a private
// copy of the program's mailcap database. Its work leaves the dialog only through "Save",
// which writes the copy to a mailcap file; the program's own database is never changed.
//
// Returns 1 for "Ok", 2 for "Cancel" (or -1 when the dialog could not be shown).

#include "platform/win/win_types.h"

namespace mime {

class MailcapDatabase;

int run_mailcap_editor(platform::win::HWND owner);
// The same on a given database (the copy is made from it).
int run_mailcap_editor(platform::win::HWND owner, const MailcapDatabase& db);

}  // namespace mime
