#include "reader/compose/header_editor.h"

#include <cctype>

#include "platform/text/utf8.h"
#include "reader/compose/address_expansion.h"
#include "reader/compose/expiry.h"
#include "reader/core/front_end.h"
#include "reader/ops/shell.h"
#include "reader/screen/line_input.h"

namespace orv {

namespace {

constexpr int ctrl_l = 12;

// Where each field sits and what it shows.
struct FieldPlace {
  int row, rows;
  const char* name;
};
constexpr FieldPlace to_place{2, 3, "To"}, cc_place{5, 3, "Cc"}, bcc_place{8, 2, "Bcc"},
    subject_place{10, 2, "Subject"}, reply_to_place{12, 1, "Reply-to"},
    action_place{13, 1, "Action"}, expires_place{14, 1, "Expires"},
    priority_place{15, 1, "Priority"}, in_reply_to_place{16, 2, "In-reply-to"};

void show(TextScreen& screen, const FieldPlace& place, std::string_view value) {
  show_header_field(screen, place.row, place.rows, place.name, value);
}

// Rows from `row` to the bottom of the screen (row `lines` is past the grid's last row here,
// and moving onto it would scroll the screen).
void clear_rows_from(TextScreen& screen, int row) {
  for (int r = row; r < screen.lines; ++r) {
    screen.move_cursor(r, 0);
    screen.clear_to_eol();
  }
}

void draw_screen(TextScreen& screen, const ComposeHeaders& h) {
  screen.clear_screen();
  screen.put_centred(1, "Message Header Edit Screen");
  show(screen, to_place, h.expanded_to);
  show(screen, cc_place, h.expanded_cc);
  show(screen, bcc_place, h.expanded_bcc);
  show(screen, subject_place, h.subject);
  show(screen, reply_to_place, h.reply_to);
  show(screen, action_place, h.action);
  show(screen, expires_place, h.expires);
  show(screen, priority_place, h.priority);
  if (!h.in_reply_to.empty()) show(screen, in_reply_to_place, h.in_reply_to);
  if (!h.user_header.empty()) show_header_field(screen, user_header_row, 1, "", h.user_header);
  screen.move_cursor(screen.lines - 4, 0);
  screen.write_menu_text("Choose first letter of header, <u>ser defined header, ");
  screen.write_menu_text("<!>shell, ");
  screen.write_menu_text("or <return>.");
}

// Edits `text` at (row, column); it changes only when the edit is accepted. The line editor
// holds 256 characters: a longer text (a group reply's Cc) is shown cut, and what the user
// leaves of the cut part, or appends to it, keeps the rest, so no recipient is lost by
// looking. Returns what the line editor returned.
int edit_at(TextScreen& screen, std::string& text, int row, int column, bool append) {
  std::string shown = text.substr(0, platform::text::prefix_characters(text, line_input_limit));
  std::string edited = shown;
  int status = screen.line_input(edited, row, column, append, false);
  if (status != 0) return status;
  if (shown.size() < text.size() && edited.starts_with(shown))
    text += edited.substr(shown.size());
  else
    text = edited;
  return 0;
}

// Edits `text` after `prompt` on the row above the last but one.
int edit_text(TextScreen& screen, std::string& text, std::string_view prompt, bool append) {
  screen.put_line(screen.lines - 2, 0, prompt);
  screen.clear_to_eol();
  return edit_at(screen, text, screen.lines - 2, int(prompt.size()), append);
}

// The refusals that were error texts only are shown as well, so the user sees them while the
// editor is still up.
void refuse(TextScreen& screen, std::string_view why) {
  screen.set_error(why);
  screen.put_centred(screen.lines - 1, why);
}

}  // namespace

void show_header_field(TextScreen& screen, int row, int rows, std::string_view name,
                       std::string_view value) {
  const int last_row = row + rows - 1;
  int r = row, column = 0;
  screen.move_cursor(row, 0);
  if (!name.empty()) {
    screen.write_text(name);
    screen.write_text(": ");
    column = platform::text::text_width(name) + 2;
  }
  size_t at = 0;
  while (at < value.size() && r <= last_row) {
    size_t still_to_come = platform::text::count_characters(value.substr(at));
    if (r == last_row && screen.columns - column == 4 && still_to_come > 4) {
      screen.write_text(" ...");
      ++r;  // the row is full: nothing of it to clear
      break;
    }
    auto decoded = platform::text::decode_at(value, at);
    std::string_view character = value.substr(at, size_t(decoded.length));
    at += size_t(decoded.length);
    bool control = decoded.code < 0x20 || decoded.code == 0x7f;
    if (control)
      screen.write_char(' ');  // a tab or other control ends the row; the grid shows no control
    else
      screen.write_text(character);
    column += platform::text::char_width(decoded.code);
    if (control || column >= screen.columns) {
      ++r;
      column = 0;
      if (r <= last_row) screen.move_cursor(r, 0);
    }
  }
  if (r <= last_row) {
    screen.clear_to_eol();
    for (int next = r + 1; next <= last_row; ++next) {
      screen.move_cursor(next, 0);
      screen.clear_to_eol();
    }
  }
}

void check_user_header(TextScreen& screen, std::string& line) {
  if (line.empty()) return;
  size_t colon = line.find(':');
  bool refused = true;
  if (line[0] == ' ' || line[0] == '\t') {
    refuse(screen, "You can't have leading white space in a header!");
  } else if (line[0] == ':') {
    refuse(screen, "You can't have a colon as the first character!");
  } else if (colon == std::string::npos) {
    screen.put_centred(screen.lines - 1, "You need to have a colon ending the field name!");
  } else if (line.find_first_of(" \t") < colon) {
    screen.put_centred(screen.lines - 1, "You can't have white space imbedded in the header name!");
  } else {
    refused = false;
  }
  if (!refused) return;
  line.clear();
  screen.move_cursor(user_header_row, 0);
  screen.clear_to_eol();
}

namespace {

// A header text edited on the prompt line, chosen by its key.
struct LineField {
  int key;
  std::string ComposeHeaders::*text;
  std::string ComposeHeaders::*expanded;  // the address list shown instead; null: the text
  const char* prompt;
  bool append;       // the cursor starts after the text
  bool only_if_set;  // offered only when the message has one (In-Reply-To)
  const FieldPlace* place;
};

constexpr LineField line_fields[] = {
    {'t', &ComposeHeaders::to, &ComposeHeaders::expanded_to, "To: ", true, false, &to_place},
    {'c', &ComposeHeaders::cc, &ComposeHeaders::expanded_cc, "Cc: ", true, false, &cc_place},
    {'b', &ComposeHeaders::bcc, &ComposeHeaders::expanded_bcc, "Bcc: ", true, false, &bcc_place},
    {'s', &ComposeHeaders::subject, nullptr, "Subject: ", false, false, &subject_place},
    {'r', &ComposeHeaders::reply_to, nullptr, "Reply-To: ", false, false, &reply_to_place},
    {'a', &ComposeHeaders::action, nullptr, "Action: ", false, false, &action_place},
    {'p', &ComposeHeaders::priority, nullptr, "Priority: ", false, false, &priority_place},
    {'i', &ComposeHeaders::in_reply_to, nullptr, "In-Reply-To: ", false, true, &in_reply_to_place},
};

const LineField* line_field_of(const ComposeHeaders& h, int key) {
  for (const LineField& field : line_fields)
    if (field.key == key && (!field.only_if_set || !(h.*field.text).empty())) return &field;
  return nullptr;
}

// Edits one line field and shows it again (an address list expanded, even when the edit was
// given up). Returns what the line editor returned.
int edit_line_field(Reader& reader, ComposeHeaders& h, const LineField& field) {
  std::string& text = h.*field.text;
  int status = edit_text(reader.screen, text, field.prompt, field.append);
  if (field.expanded) h.*field.expanded = expanded_address_list(reader, text);
  show(reader.screen, *field.place, field.expanded ? h.*field.expanded : text);
  return status;
}

int edit_user_header(TextScreen& screen, ComposeHeaders& h) {
  screen.put_line(screen.lines - 3, 0, "User defined header: ");
  screen.clear_to_eol();
  int status = edit_at(screen, h.user_header, screen.lines - 2, 0, false);
  check_user_header(screen, h.user_header);
  show_header_field(screen, user_header_row, 1, "", h.user_header);
  screen.move_cursor(screen.lines - 3, 0);
  screen.clear_to_eol();
  return status;
}

}  // namespace

int edit_headers(Reader& reader, ComposeHeaders& h) {
  TextScreen& screen = reader.screen;
  reader.front_end().show_terminal_for("Edit Headers");
  h.expanded_to = expanded_address_list(reader, h.to);
  h.expanded_cc = expanded_address_list(reader, h.cc);
  h.expanded_bcc = expanded_address_list(reader, h.bcc);
  draw_screen(screen, h);
  bool clear_below = true;
  for (;;) {
    screen.put_line(screen.lines - 2, 0, "Choice: ");
    screen.clear_to_eol();
    if (clear_below) clear_rows_from(screen, screen.lines - 1);
    clear_below = true;
    screen.move_cursor(screen.lines - 2, 9);
    int key = screen.read_key();
    if (key == -1) return 0;
    if (key >= 'A' && key <= 'Z') key = std::tolower(key);
    screen.clear_error();
    int status = 0;
    if (const LineField* field = line_field_of(h, key)) {
      status = edit_line_field(reader, h, *field);
    } else if (key == '\r' || key == '\n' || key == 'q') {
      clear_rows_from(screen, screen.lines - 4);
      return 0;
    } else if (key == '!') {
      if (shell_escape(reader) != 0) draw_screen(screen, h);
    } else if (key == ctrl_l) {
      draw_screen(screen, h);
    } else if (key == 'e') {
      status = ask_expiry(screen, h.expires);
      show(screen, expires_place, h.expires);
    } else if (key == 'u') {
      status = edit_user_header(screen, h);
    } else {
      screen.put_centred(screen.lines - 1, "No such header!");
      clear_below = false;
    }
    if (status != 0) return 0;
  }
}

}  // namespace orv
