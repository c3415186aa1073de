/*
 * Cuts a text into list rows before opening a modal dialog, then fills the list when the dialog
 * initialises; the callback borrows the local rows and title, which live until DialogBox returns.
 */
#include "mime/viewer/trace_box.h"

#include "platform/win/win.h"

namespace mime::viewer {

namespace win = platform::win;

std::vector<std::string> trace_lines(std::string_view text) {
  constexpr size_t kWidth = 79;
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      continue;
    }
    // Breaks only when another character follows: 79 characters stay one row, 80 give rows of 79
    // and 1.
    if (line.size() == kWidth) {
      lines.push_back(line);
      line.clear();
    }
    line += c;
  }
  lines.push_back(line);
  return lines;
}

void show_trace_box(win::HWND owner, std::string_view text, std::string_view caption) {
  std::vector<std::string> lines = trace_lines(text);
  std::string title(caption);
  win::DialogBox("TRACEBOX", owner, [&](win::HWND d, win::UINT m, win::WPARAM w, win::LPARAM) {
    if (m == win::WM_INITDIALOG) {
      win::SetWindowText(d, title);
      for (const std::string& l : lines) win::list_add(d, 406, l);
      return true;
    }
    if (m == win::WM_COMMAND && win::command_id(w) == 2) {
      win::EndDialog(d, 2);
      return true;
    }
    return false;
  });
}

}  // namespace mime::viewer
