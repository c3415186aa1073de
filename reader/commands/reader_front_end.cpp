/*
 * Asks and tells through window-system dialogs, each blocking until the user answers it.
 */
#include "reader/commands/reader_front_end.h"

#include "platform/win/win.h"

namespace orv {

// The two empty fields of the box show what Yes makes.
bool ReaderFrontEnd::ask_create_options(const std::string& first, const std::string& second) {
  namespace pw = platform::win;
  // Only a result of 1 counts as yes, so a dialog that fails to open or ends otherwise is a
  // refusal.
  return pw::DialogBox("CONFIGBOX", startup_dialog_owner(),
                       [&](pw::HWND d, pw::UINT message, pw::WPARAM, pw::LPARAM) {
                         // False leaves other messages to default handling.
                         if (message != pw::WM_INITDIALOG) return false;
                         pw::SetDlgItemText(d, 140, first);
                         pw::SetDlgItemText(d, 142, second);
                         return true;
                       }) == 1;
}

void ReaderFrontEnd::options_notice(const char* text, const char* caption) {
  platform::win::MessageBox(startup_dialog_owner(), text, caption, platform::win::MB_OK);
}

}  // namespace orv
