/*
 * Runs modal dialogs and turns the way each was closed into the code its caller expects. The
 * yes/no questions share one helper and differ only in template and answer values. The two
 * composing dialogs fill their controls from the caller's HeaderFields when they open and write
 * back to it only on the ways out that keep the edits, so after Cancel the caller's values are as
 * they were.
 */
#include "reader/frontend/dialogs.h"

#include "platform/win/win.h"

namespace orv {

namespace win = platform::win;

namespace {

// Yes is button 1 in every question; closing the box counts as No.
bool answered_yes(win::HWND owner, const char* template_name) {
  // Any result other than IDOK is a No, so a dialog that fails to open never counts as consent.
  return win::DialogBox(template_name, owner) == win::IDOK;
}

void show_fields(win::HWND d, const HeaderFields& fields) {
  win::SetDlgItemText(d, 140, fields.to);
  win::SetDlgItemText(d, 141, fields.subject);
  win::SetDlgItemText(d, 142, fields.cc);
}

// The fields hold 79 characters (their limit); a UTF-8 character takes up to four bytes.
constexpr size_t field_bytes = 4 * header_field_length;

// Overwrites all three fields at once, so the handlers call it only for buttons that keep the
// edits. The limit is in bytes: 79 characters of four bytes need 316.
void read_fields(win::HWND d, HeaderFields& fields) {
  fields.to = win::GetDlgItemText(d, 140, field_bytes);
  fields.subject = win::GetDlgItemText(d, 141, field_bytes);
  fields.cc = win::GetDlgItemText(d, 142, field_bytes);
}

}  // namespace

char ask_delete_box(win::HWND owner) { return answered_yes(owner, "DELBOX") ? 'y' : 'n'; }
char ask_received_box(win::HWND owner) { return answered_yes(owner, "RECBOX") ? 'y' : 'n'; }
char ask_keep_box(win::HWND owner) { return answered_yes(owner, "KEEPBOX") ? 'y' : 'n'; }
int ask_multimedia_box(win::HWND owner) { return answered_yes(owner, "QUERYBOX") ? 1 : 0; }
int ask_pgp_box(win::HWND owner) { return answered_yes(owner, "PGPBOX") ? 2 : 0; }
int ask_pem_box(win::HWND owner) { return answered_yes(owner, "PEMBOX") ? 3 : 0; }

int enter_details(win::HWND owner, HeaderFields& fields) {
  // The handler holds `fields` by reference, which works because the dialog is modal: the call
  // returns only once the box has ended.
  int result = win::DialogBox("TOBOX", owner,
                              [&fields](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
                                if (m == win::WM_INITDIALOG) {
                                  show_fields(d, fields);
                                  win::CheckDlgButton(d, 316, fields.copy ? 1 : 0);
                                  // Any non-zero edit value is shown as state 2, the third state
                                  // of a Win32 check box, not as a plain check mark. Reading back
                                  // stores the button's state as a number, so edit is not just 0
                                  // or 1.
                                  if (fields.edit != 0) win::CheckDlgButton(d, 321, 2);
                                  return true;
                                }
                                // False leaves a message to the dialog's default handling; true
                                // says it was dealt with here.
                                if (m != win::WM_COMMAND) return false;
                                switch (win::command_id(w)) {
                                  case 310:
                                    // The controls are read before EndDialog, while the box still
                                    // exists.
                                    read_fields(d, fields);
                                    fields.extended_mode = win::IsDlgButtonChecked(d, 304);
                                    fields.copy = win::IsDlgButtonChecked(d, 316);
                                    fields.edit = win::IsDlgButtonChecked(d, 321);
                                    win::EndDialog(d, 1);
                                    return true;
                                  case win::IDCANCEL:
                                    win::EndDialog(d, 2);
                                    return true;
                                }
                                return false;
                              });
  // Everything but Ok becomes 2, including a negative result from a box that could not be shown,
  // so callers need to test for two values only.
  return result == 1 ? 1 : 2;
}

int verify_send(win::HWND owner, HeaderFields& fields) {
  int result = win::DialogBox("VERIFYBOX", owner,
                              [&fields](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
                                if (m == win::WM_INITDIALOG) {
                                  show_fields(d, fields);
                                  win::CheckDlgButton(d, 323, fields.sign ? 1 : 0);
                                  win::CheckDlgButton(d, 324, fields.encrypt ? 1 : 0);
                                  return true;
                                }
                                if (m != win::WM_COMMAND) return false;
                                // The OpenPGP choice is kept for every way on but Cancel.
                                auto read_back = [&] {
                                  // Captures the dialog handle and fields, so Send and both Edit
                                  // buttons store the same set of values.
                                  read_fields(d, fields);
                                  fields.sign = win::IsDlgButtonChecked(d, 323) ? 1 : 0;
                                  fields.encrypt = win::IsDlgButtonChecked(d, 324) ? 1 : 0;
                                };
                                switch (int id = win::command_id(w)) {
                                  case win::IDOK:
                                    read_back();
                                    win::EndDialog(d, 1);
                                    return true;
                                  case 321:
                                  case 322:
                                    read_back();
                                    // The button's own id is the result, so the caller can tell
                                    // 321 from 322 while the edits made so far are kept.
                                    win::EndDialog(d, id);
                                    return true;
                                  case win::IDCANCEL:
                                    // Ends without read_back, so changes to the text and to the
                                    // sign and encrypt boxes are dropped.
                                    win::EndDialog(d, id);
                                    return true;
                                }
                                return false;
                              });
  // A negative result, as from a box that could not be shown, is taken as Cancel, so nothing is
  // sent; the other codes pass through unchanged.
  return result < 0 ? 2 : result;
}

}  // namespace orv
