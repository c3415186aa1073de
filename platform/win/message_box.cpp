/*
 * Turns plain text and flags into a dialog template and runs it as a modal dialog. MessageBox
 * first maps the low four flag bits to a list of answers, and that one list then sizes the box,
 * makes its buttons and drives the dialog procedure, so a new button set needs just a new case in
 * answers_for. Positions and sizes are in character cells, as widths are worked out from string
 * lengths. No state is kept between calls.
 */
#include "platform/win/message_box.h"

#include <algorithm>
#include <vector>

#include "platform/win/detail/model.h"
#include "platform/win/dialog.h"
#include "platform/win/dialog_template.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

struct Answer {
  int id;
  const char* label;
};

// The order is the order on screen and also what the default-button index counts. An unknown value
// gets the lone OK, so the list is never empty and answers[0] exists.
std::vector<Answer> answers_for(unsigned flags) {
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE:
      return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
      return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL:
      return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default:
      return {{IDOK, "OK"}};
  }
}

// The last line is pushed even when empty: empty text gives one row, "a\r\nb" gives "a" and "b",
// and "a\n" gives "a" and a blank row.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  lines.push_back(line);
  return lines;
}

const char* icon_for(unsigned flags) {
  switch (flags & 0xF0) {
    case MB_ICONHAND:
      return "STOP";
    case MB_ICONQUESTION:
      return "QUESTION";
    case MB_ICONEXCLAMATION:
      return "EXCLAMATION";
    case MB_ICONASTERISK:
      return "INFORMATION";
    default:
      return nullptr;
  }
}

DialogTemplate build_template(std::string_view text, std::string_view caption, unsigned flags,
                              const std::vector<Answer>& answers) {
  constexpr int button_width = 10;
  constexpr int max_width = 76;
  std::vector<std::string> lines = split_lines(text);
  DialogTemplate t;
  t.name = std::string(message_box_template);
  t.caption = caption.empty() ? "Error" : std::string(caption);
  const char* icon = icon_for(flags);
  int text_left = icon ? 6 : 2;
  int widest = 0;
  for (const auto& line : lines) widest = std::max(widest, static_cast<int>(line.size()));
  int buttons = static_cast<int>(answers.size()) * (button_width + 2);
  // For "Hello" with no icon, an empty caption and a lone OK, the text asks for 5+2+2=9, the
  // button for 12+2=14 and "Error" for 5+8=13; the largest, 14, is raised to 20.
  t.width = std::clamp(
      std::max({widest + text_left + 2, buttons + 2, static_cast<int>(t.caption.size()) + 8}), 20,
      max_width);
  int text_rows = static_cast<int>(lines.size());
  // One row of text gives height 6, with the text on row 1 and the buttons on row 4.
  t.height = text_rows + 5;
  if (icon) {
    ControlTemplate i;
    i.kind = ControlKind::icon;
    i.x = 2;
    i.y = 1;
    i.width = 3;
    i.height = 1;
    i.text = icon;
    t.controls.push_back(i);
  }
  ControlTemplate s;
  s.kind = ControlKind::static_text;
  s.id = message_box_text_id;
  s.x = text_left;
  s.y = 1;
  s.width = t.width - text_left - 1;
  s.height = text_rows;
  s.text = std::string(text);
  s.style = text_rows > 1 ? style::multi_line : 0;
  t.controls.push_back(s);
  // Flags of 0x100 give index 1, the second button; an index past the last answer falls back to
  // the first.
  int default_index = static_cast<int>((flags >> 8) & 0x0F);
  if (default_index >= static_cast<int>(answers.size())) default_index = 0;
  // Centres the row: width 20 with one button gives (20-12)/2+1=5, and each further button starts
  // 12 columns on.
  int x = (t.width - buttons) / 2 + 1;
  for (std::size_t i = 0; i < answers.size(); ++i) {
    ControlTemplate b;
    b.kind = ControlKind::push_button;
    b.id = answers[i].id;
    b.x = x + static_cast<int>(i) * (button_width + 2);
    b.y = t.height - 2;
    b.width = button_width;
    b.height = 1;
    b.text = answers[i].label;
    if (static_cast<int>(i) == default_index) b.style |= style::default_button;
    t.controls.push_back(b);
  }
  return t;
}

}  // namespace

int MessageBox(HWND owner, std::string_view text, std::string_view caption, unsigned flags) {
  std::vector<Answer> answers = answers_for(flags);
  DialogTemplate t = build_template(text, caption, flags, answers);
  // Must match the computation in build_template, or the focus and the default style would land on
  // different buttons.
  int default_index = static_cast<int>((flags >> 8) & 0x0F);
  if (default_index >= static_cast<int>(answers.size())) default_index = 0;
  int default_id = answers[default_index].id;
  bool has_cancel =
      std::any_of(answers.begin(), answers.end(), [](const Answer& a) { return a.id == IDCANCEL; });
  bool only_ok = answers.size() == 1;
  auto proc = [answers, has_cancel, only_ok, default_id](HWND box, UINT message, WPARAM wparam,
                                                         LPARAM) -> bool {
    if (message == WM_INITDIALOG) {
      SetFocus(GetDlgItem(box, default_id));
      return true;
    }
    if (message != WM_COMMAND) return false;
    int id = command_id(wparam);
    // Has to come before the search below, which finds no IDCANCEL in these lists and would leave
    // an MB_OK box open.
    if (id == IDCANCEL && !has_cancel) {
      if (only_ok) EndDialog(box, IDOK);
      return true;  // a Yes/No question cannot be closed away
    }
    for (const Answer& a : answers) {
      if (a.id == id) {
        EndDialog(box, id);
        return true;
      }
    }
    return true;
  };
  int result = detail::dialog_box_from(t, owner, proc, 0);
  return result < 0 ? 0 : result;
}

}  // namespace platform::win
