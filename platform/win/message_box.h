#pragma once
// Message boxes: a modal dialog of the template MESSAGEBOX made from the text and flags.
// Returns the id of the button pressed (IDOK, IDCANCEL, IDYES, IDNO, ...), or 0 when the
// program is quitting. An empty caption shows "Error". The text is split at line feeds.
// Closing the box (Esc, close button) answers IDCANCEL when it has a Cancel button, IDOK for
// MB_OK, and is refused otherwise.
//
// Controls of the box, for drivers and scripts: static 100 holds the text, one push button per
// answer with the answer's id (IDOK "OK", IDCANCEL "Cancel", IDABORT "&Abort", IDRETRY "&Retry",
// IDIGNORE "&Ignore", IDYES "&Yes", IDNO "&No"), the MB_DEFBUTTONn one being the default.

#include <string_view>

#include "platform/win/win_types.h"

namespace platform::win {

inline constexpr std::string_view message_box_template = "MESSAGEBOX";
constexpr int message_box_text_id = 100;

int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags);

}  // namespace platform::win
