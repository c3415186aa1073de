#include "reader/commands/reader_front_end.h"

#include "platform/win/win.h"
#include "reader/compose/encode.h"
#include "reader/compose/returnadd.h"

namespace orv {

std::string ReaderFrontEnd::return_address(int message_index) {
  std::string address;
  get_return_address(address, message_index);
  return address;
}

void ReaderFrontEnd::prompt_for_decryption_key() { prompt_for_key(false); }

void ReaderFrontEnd::unscramble_line(std::string& line) { cipher_line(line); }

// The two empty fields of the box show what Yes makes.
bool ReaderFrontEnd::ask_create_options(const std::string& first, const std::string& second) {
  namespace pw = platform::win;
  return pw::DialogBox("CONFIGBOX", startup_dialog_owner(),
                       [&](pw::HWND d, pw::UINT message, pw::WPARAM, pw::LPARAM) {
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
