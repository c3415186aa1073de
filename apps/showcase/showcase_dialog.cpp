/*
 * Runs the modal SHOWCASE dialog and copies what its controls hold into the caller's
 * ShowcaseValues. The dialog procedure is a lambda that fills the lists, starts a one-second timer
 * and answers button, list and timer messages. Some answers are stored as they happen: the
 * double-clicked line, the nested dialog's answer and the message box's. The rest are read from
 * the controls in one go when OK or Cancel ends the dialog.
 */
#include "showcase_dialog.h"

#include <string>

#include "platform/win/win.h"

namespace showcase {

using namespace platform::win;

namespace {

constexpr int name_id = 101;
constexpr int password_id = 102;
constexpr int subscribe_id = 103;
constexpr int maybe_id = 104;
// The three radio buttons need consecutive numbers with plain first and both last, because
// CheckRadioButton is given only the ends of the range, 105 to 107.
constexpr int plain_id = 105;
constexpr int rich_id = 106;
constexpr int both_id = 107;
constexpr int kind_text_id = 108;
constexpr int sorted_list_id = 110;
constexpr int column_list_id = 111;
constexpr int nested_id = 120;
constexpr int ask_id = 121;
constexpr int deeper_id = 130;
constexpr UINT tick_timer = 1;

const char* const sorted_lines[] = {"delta", "alpha", "charlie", "bravo", "echo",
                                    "golf",  "hotel", "foxtrot", "india", "juliet"};
const char* const column_lines[] = {"one",   "two",   "three", "four", "five",   "six",
                                    "seven", "eight", "nine",  "ten",  "eleven", "twelve"};

// An id outside these four comes back as its decimal digits, so an unexpected dialog result still
// shows in the report.
std::string answer_name(int id) {
  switch (id) {
    case IDYES:
      return "Yes";
    case IDNO:
      return "No";
    case IDCANCEL:
      return "Cancel";
    case IDOK:
      return "OK";
    default:
      return std::to_string(id);
  }
}

// Gives an empty string when no button of the group is checked; show_kind then falls through to
// "Plain text".
std::string kind_of(HWND d) {
  if (IsDlgButtonChecked(d, rich_id)) return "rich";
  if (IsDlgButtonChecked(d, both_id)) return "both";
  if (IsDlgButtonChecked(d, plain_id)) return "plain";
  return "";
}

void show_kind(HWND d) {
  std::string kind = kind_of(d);
  SetDlgItemText(d, kind_text_id,
                 kind == "rich"   ? "Rich text"
                 : kind == "both" ? "Both kinds"
                                  : "Plain text");
}

// Asks the live controls, so it has to run while the dialog still exists, which is why the
// procedure calls it ahead of EndDialog.
void read_fields(HWND d, ShowcaseValues& v) {
  v.name = GetDlgItemText(d, name_id);
  v.password = GetDlgItemText(d, password_id);
  v.subscribe = IsDlgButtonChecked(d, subscribe_id);
  v.maybe = IsDlgButtonChecked(d, maybe_id);
  v.kind = kind_of(d);
  v.sorted_line = list_text(d, sorted_list_id, list_selection(d, sorted_list_id));
  v.column_line = list_text(d, column_list_id, list_selection(d, column_list_id));
}

// Each level calls this again with its own window as owner. Opening a second dialog from the first
// raises deepest from 1 to 2; closing it and opening it again leaves 2. The inner call's result is
// dropped, so the report gets the answer of the outermost dialog.
int run_nested(HWND owner, int depth, ShowcaseValues& v) {
  if (depth > v.deepest) v.deepest = depth;
  return DialogBox("NESTED", owner, [depth, &v](HWND d, UINT m, WPARAM w, LPARAM) -> bool {
    if (m == WM_INITDIALOG) {
      SetWindowText(d, "Nested dialog " + std::to_string(depth));
      return true;
    }
    if (m == WM_COMMAND && command_id(w) == deeper_id) {
      run_nested(d, depth + 1, v);
      return true;
    }
    return false;
  });
}

}  // namespace

int run_showcase_dialog(HWND owner, ShowcaseValues& values) {
  // The lambda holds ticks and values by reference, which works because DialogBox is modal and
  // both outlive the call. The count starts again at 0 for each opening.
  int ticks = 0;
  auto proc = [&](HWND d, UINT m, WPARAM w, LPARAM) -> bool {
    switch (m) {
      case WM_INITDIALOG:
        for (const char* line : sorted_lines) list_add(d, sorted_list_id, line);
        for (const char* line : column_lines) list_add(d, column_list_id, line);
        list_select(d, sorted_list_id, 0);
        list_select(d, column_list_id, 0);
        CheckRadioButton(d, plain_id, both_id, plain_id);
        // Called after the radio button is checked, so that the text agrees with the first choice.
        show_kind(d);
        SetTimer(d, tick_timer, 1000);
        return true;
      case WM_TIMER:
        ++ticks;
        // The count is drawn only in WM_PAINT, so each tick has to ask for a repaint to become
        // visible.
        InvalidateRect(d);
        return true;
      case WM_PAINT: {
        // The hidden frame 112 marks where the tick count goes.
        CellPainter p = BeginPaint(d);
        p.erase();
        p.put(17, 1, "Ticks: " + std::to_string(ticks), default_cell_attribute);
        EndPaint(d, p);
        return true;
      }
      case WM_COMMAND:
        switch (command_id(w)) {
          case plain_id:
          case rich_id:
          case both_id:
            show_kind(d);
            return true;
          case sorted_list_id:
            // Other notifications from the list, such as a moved selection, are taken as handled
            // and change nothing.
            if (command_notification(w) == LBN_DBLCLK) {
              values.chosen_line = list_text(d, sorted_list_id, list_selection(d, sorted_list_id));
              SetDlgItemText(d, name_id, values.chosen_line);
            }
            return true;
          case nested_id:
            values.nested = answer_name(run_nested(d, 1, values));
            return true;
          case ask_id:
            values.ask = answer_name(MessageBox(d, "Do you like the showcase?\nPick an answer.",
                                                "Question", MB_YESNOCANCEL | MB_ICONQUESTION));
            return true;
          case IDOK:
          case IDCANCEL:
            // Cancel stores the fields just as OK does; only result tells the two apart. The count
            // stored is that of this opening alone, not a sum over several.
            read_fields(d, values);
            values.result = command_id(w) == IDOK ? "OK" : "Cancel";
            values.dialog_ticks = ticks;
            KillTimer(d, tick_timer);
            EndDialog(d, static_cast<int>(command_id(w)));
            return true;
        }
        return false;
    }
    return false;
  };
  return DialogBox("SHOWCASE", owner, proc);
}

}  // namespace showcase
