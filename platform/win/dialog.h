#pragma once
// Dialogs from templates and their numbered controls.
//
// DialogBox runs a modal dialog: its owner is disabled, the dialog gets WM_INITDIALOG
// (lparam = init_param) and then a nested message loop runs until EndDialog; the owner is
// enabled again and EndDialog's value returned (-1 when the template is unknown or the program
// is quitting). CreateDialog makes a modeless one and returns at once; it lives until
// DestroyWindow.
//
// A dialog procedure returns true for what it handled. Unhandled messages get the defaults:
// WM_CLOSE becomes WM_COMMAND IDCANCEL; in a modal dialog an unhandled WM_COMMAND IDCANCEL
// (BN_CLICKED) ends it with IDCANCEL, and IDOK with IDOK when the dialog has a control 1. Controls
// notify their dialog with WM_COMMAND (wparam = make_wparam(id, notification), lparam = the
// control's HWND). Enter presses the default button, Esc is IDCANCEL, Tab moves the focus (the
// dialog keys are handled when a key message reaches a dialog or one of its controls).
//
// Control functions take the dialog and the control id and return false (or -1, or "") when
// there is no such control.

#include <string>
#include <string_view>

#include "platform/win/list_box.h"
#include "platform/win/win_types.h"
#include "platform/win/window_record.h"

namespace platform::win {

int DialogBox(std::string_view template_name, HWND owner, DialogProc proc = {},
              LPARAM init_param = 0);
HWND CreateDialog(std::string_view template_name, HWND owner, DialogProc proc = {},
                  LPARAM init_param = 0);
// Modal: ends the loop with result. Modeless: hides the dialog and records the result.
bool EndDialog(HWND dialog, int result);
// Handles the dialog keys of a key message meant for the dialog or one of its controls.
// Loops of modeless dialogs call it before TranslateMessage, as usual; DispatchMessage does the
// same for loops that do not.
bool IsDialogMessage(HWND dialog, const MSG* msg);

HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);

// Text of any control (edit, static, button label). Setting an edit's text does not send
// EN_CHANGE, as a program's own change is not a user's.
bool SetDlgItemText(HWND dialog, int id, std::string_view text);
// At most max_length characters (as reading into a buffer of max_length + 1 would give).
std::string GetDlgItemText(HWND dialog, int id, std::size_t max_length = std::string::npos);
bool SetDlgItemInt(HWND dialog, int id, int value);

// Check boxes 0, 1, 2 (2: grey, three-state only); radio buttons 0, 1.
bool CheckDlgButton(HWND dialog, int id, int state);
int IsDlgButtonChecked(HWND dialog, int id);
// Checks `id` and clears every other radio button with an id in first..last.
bool CheckRadioButton(HWND dialog, int first_id, int last_id, int id);

// Edits.
bool edit_limit_text(HWND dialog, int id, int limit);  // 0: no limit

}  // namespace platform::win
