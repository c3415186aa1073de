/*
 * Shows the options as one row each on a full screen, then loops: read a key, change the matching
 * field of reader.options in place, and prompt again. An accepted change holds in memory at once
 * and is written out only when '>' calls save_options, so leaving with 'i' keeps it unsaved. The
 * row numbers are shared by hand: the row an option has in draw_screen must be the one its case in
 * options_editor passes to the edit helper. Sorting differs from the rest in that
 * choose_sort_order also calls back through `resort`, and its outcome decides the return value.
 */
#include "reader/ops/options_editor.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "reader/config/escapes.h"
#include "reader/config/options.h"
#include "reader/config/sort_names.h"
#include "reader/core/help_screens.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/ops/save_options.h"
#include "reader/screen/colours.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

// Each label drawn by draw_screen, with its colon and blank, takes 23 characters (columns 0 to
// 22), so the value starts here; a longer label needs this changed too.
constexpr int value_column = 23;
constexpr int calendar_row = 2;
constexpr int sort_row = 6;
constexpr int poptime_row = 11;
constexpr int control_l = 12;

struct KeyLine {
  int key;
  const char* text;
};

constexpr KeyLine key_lines[] = {
    {'a', "This defines whether the ORV cursor is an arrow or a highlight bar."},
    {'c', "This is the file where calendar entries from messages are saved."},
    {'d', "This is the program invoked to display individual messages (try 'builtin')"},
    {'e', "This is the editor that will be used for sending messages, etc."},
    {'f', "This is the folders directory used when '=' (etc) is used in filenames"},
    {'m', "This determines if you have the mini-menu displayed or not"},
    {'n', "Whether to display the names and addresses on mail, or names only"},
    {'o', "This is where copies of outbound messages are saved automatically."},
    {'p', "This is how printouts are generated.  \"%s\" will be replaced by the filename."},
    {'s', "This is used to specify the sorting criteria for the folders"},
    {'u', "The level of knowledge you have about the ORV mail system."},
    {'y', "When mail is sent out, this is what your full name will be recorded as."},
};

// The sign of a code gives the direction and its absolute value the kind, so 4 is shortest first
// and -4 longest first. An unlisted code gives an empty text, which leaves the explanation row
// blank.
const char* sort_explanation(int code) {
  switch (code) {
    case 1:
      return "This sort will order least-recently-sent to most-recently-sent";
    case 2:
      return "This sort will order least-recently-received to most-recently-received";
    case 3:
      return "This sort will order by sender name";
    case 4:
      return "This sort will order messages by shortest to longest";
    case 5:
      return "This sort will order messages by subject";
    case 6:
      return "This sort will order by status - Tagged through Deleted...";
    case 7:
      return "This sort will order least-recently-added-to-folder to most-recently";
    case -1:
      return "This sort will order most-recently-sent to least-recently-sent";
    case -2:
      return "This sort will order most-recently-received to least-recently-received";
    case -3:
      return "This sort will order by sender name, in reverse alphabetical order";
    case -4:
      return "This sort will order messages by longest to shortest";
    case -5:
      return "This sort will order by subject, in reverse alphabetical order";
    case -6:
      return "This sort will order by reverse status - Deleted through Tagged...";
    case -7:
      return "This sort will order most-recently-added-to-folder to least-recently";
    case 8:
      return "This sort will order by thread, least-recently-active thread first";
    case -8:
      return "This sort will order by thread, most-recently-active thread first";
  }
  return "";
}

const char* on_off(int flag) { return flag ? "ON " : "OFF"; }

// All three names are 17 characters wide, so each fully covers the one before it; step_user_level
// relies on that width when it clears its hint. A level other than 0 and 1 reads as expert.
const char* level_name(int level) {
  return level == 0 ? "Beginning User   " : level == 1 ? "Intermediate User" : "Expert User      ";
}

std::string long_sort_name(int code) {
  const SortNames* names = find_sort_names(code);
  return names ? std::string(names->long_name) : "*UNKNOWN-SORT-PARAMETER*";
}

// The message line: kept in the error text like every other, and shown on the screen at once,
// since the editor keeps the screen until the user leaves it.
void message(TextScreen& screen, const std::string text) {
  screen.set_error(text);
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eol();
  screen.put_line(screen.lines - 2, 0, text);
}

void clear_row(TextScreen& screen, int row) {
  screen.move_cursor(row, 0);
  screen.clear_to_eol();
}

std::string escaped(const std::optional<std::string>& value) {
  return value ? encode_escaped_text(*value) : std::string();
}

void draw_screen(Reader& reader) {
  TextScreen& screen = reader.screen;
  screen.clear_screen();
  screen.move_cursor(1, 0);
  screen.write_colour(ColourRole::title);
  screen.put_centred(1, "-- ORV Options Editor --");
  screen.write_colour(ColourRole::normal);
  const Options& o = reader.options;
  screen.put_line_fmt(3, 0, "D)isplay mail using  : %s", o.pager.raw.c_str());
  screen.put_line_fmt(4, 0, "E)ditor              : %s", o.editor.raw.c_str());
  screen.put_line_fmt(5, 0, "F)older directory    : %s", o.maildir.raw.c_str());
  screen.put_line_fmt(6, 0, "S)orting criteria    : %s", long_sort_name(o.sortby).c_str());
  screen.put_line_fmt(7, 0, "O)utbound mail saved : %s", o.sentmail.raw.c_str());
  screen.put_line_fmt(8, 0, "P)rint mail using    : %s", o.print.raw.c_str());
  screen.put_line_fmt(9, 0, "Y)our full name      : %s", o.fullname.c_str());
  screen.put_line_fmt(10, 0, "Z) Pop Server name   : %s", o.popserver.c_str());
  screen.put_line_fmt(11, 0, "0) Pop time interval : %d", o.poptime);
  screen.put_line_fmt(12, 0, "1) Print Separator   : %s", escaped(o.printsep).c_str());
  screen.put_line_fmt(13, 0, "2) Message Separator : %s", escaped(o.messagesep).c_str());
  screen.put_line_fmt(14, 0, "A)rrow cursor        : %s", on_off(o.arrow));
  screen.put_line_fmt(15, 0, "M)enu display        : %s", on_off(o.menu));
  screen.put_line_fmt(16, 0, "U)ser level          : %s", level_name(o.userlevel));
  screen.put_line_fmt(17, 0, "N)ames only          : %s", on_off(o.names));
}

// Edits `text` in place on `row`; false when the edit was abandoned or input ended.
bool edit_in_place(TextScreen& screen, std::string& text, int row) {
  // The work is done on a copy: when line_input returns anything but 0, `text` is still the old
  // value and can be written back over the half-edited row.
  std::string buffer = text;
  screen.move_cursor(row, value_column);
  screen.clear_to_eol();
  if (screen.line_input(buffer, row, value_column, true, false) != 0) {
    screen.put_line(row, value_column, text);
    return false;
  }
  text = buffer;
  return true;
}

// Keeps the two halves of a path option in step: `expanded` is worked out again from `raw`, but
// only after an accepted edit, as an abandoned one leaves both as they were.
void edit_path(Reader& reader, PathOption& option, int row) {
  TextScreen& screen = reader.screen;
  if (edit_in_place(screen, option.raw, row)) option.expanded = expand_env_path(reader, option.raw);
}

// The user edits the escaped form, and it is decoded only when accepted, so an abandoned edit
// leaves an unset separator unset.
void edit_separator(TextScreen& screen, std::optional<std::string>& value, int row) {
  std::string text = escaped(value);
  if (edit_in_place(screen, text, row)) value = decode_escaped_text(text);
}

// The option itself flips at every space, so there is nothing to abandon; a second space restores
// the value. The key that ends the loop is used up here and isn't taken as the next command.
void toggle_flag(TextScreen& screen, int& flag, int row) {
  screen.put_line(row, value_column + 6, "(use <space> to toggle, any other key to leave)");
  while (screen.read_key() == ' ') {
    flag = !flag;
    screen.put_line(row, value_column, on_off(flag));
  }
  // Clearing from column 26 removes the hint, which starts at 29, and keeps the three characters
  // of the value.
  screen.move_cursor(row, value_column + 3);
  screen.clear_to_eol();
}

void step_user_level(Reader& reader) {
  TextScreen& screen = reader.screen;
  const int row = 16;
  screen.put_line(row, value_column + 20, "<space> to change");
  while (screen.read_key() == ' ') {
    int& level = reader.options.userlevel;
    // Goes round 0, 1, 2 and back to 0; a level outside that range, such as 5 or -1, also restarts
    // at 0.
    level = level >= 2 || level < 0 ? 0 : level + 1;
    screen.put_line(row, value_column, level_name(reader.options.userlevel));
  }
  screen.move_cursor(row, value_column + 17);
  screen.clear_to_eol();
}

// Steps the kind and keeps the direction: 3 gives 4 and -3 gives -4, while SORT_THREADS goes round
// to 1 and its negative to -1.
int next_sort_kind(int code) {
  int kind = code < 0 ? -code : code;
  kind = kind >= SORT_THREADS ? 1 : kind + 1;
  return code < 0 ? -kind : kind;
}

// Returns true when the order changed.
bool choose_sort_order(Reader& reader, ResortFolder resort) {
  // The choice is made on the local `code`; the option and the folder are touched only after the
  // user leaves the loop. Any key but space and 'r' accepts what is shown, so keeping the old
  // order means stepping round to it, after which nothing is re-sorted and the result is false.
  TextScreen& screen = reader.screen;
  int start = reader.options.sortby;
  int code = start;
  screen.put_line(sort_row, screen.columns - 29, "(SPACE for next, or R)everse)");
  auto explain = [&] {
    clear_row(screen, screen.lines - 3);
    screen.put_line(screen.lines - 3, 0, sort_explanation(code));
  };
  explain();
  for (;;) {
    int key = screen.read_key();
    if (key == ' ') {
      code = next_sort_kind(code);
    } else if (key == 'r' || key == 'R') {
      code = -code;
    } else {
      break;
    }
    const SortNames* names = find_sort_names(code);
    screen.put_line(sort_row, value_column, names ? names->padded : "");
    explain();
  }
  screen.move_cursor(sort_row, screen.columns - 30);
  screen.clear_to_eol();
  clear_row(screen, screen.lines - 3);
  if (code == start) return false;
  // Set before the callback runs, because ResortFolder promises that sortby already holds `code`.
  // With a null `resort` the option still changes and the result is still true.
  reader.options.sortby = code;
  message(screen, "Resorting folder...");
  if (resort) resort(reader, code);
  return true;
}

void options_key_help(Reader& reader) {
  TextScreen& screen = reader.screen;
  screen.put_centred(screen.lines - 4,
                     "Press the key you want help for, '?' for a key list, or '.' to exit help");
  screen.put_line(screen.lines - 1, 0, "Key : ");
  for (;;) {
    screen.move_cursor(screen.lines - 1, 6);
    int key = screen.read_key();
    if (key == '.' || key == -1) break;
    if (key == '?') {
      show_help_file(reader, HELP_OPTIONS);
      draw_screen(reader);
      return;
    }
    char line[200];
    if (const char* help = option_key_help(key))
      std::snprintf(line, sizeof line, "%c = %s.", key, help);
    else
      std::snprintf(line, sizeof line, "%c isn't used in this section.", key);
    message(screen, line);
  }
  clear_row(screen, screen.lines - 4);
  clear_row(screen, screen.lines - 1);
}

}  // namespace

const char* option_key_help(int key) {
  for (const KeyLine& line : key_lines) {
    if (line.key == key) return line.text;
  }
  return nullptr;
}

int options_editor(Reader& reader, ResortFolder resort) {
  TextScreen& screen = reader.screen;
  bool sort_changed = false;
  draw_screen(reader);
  for (;;) {
    clear_row(screen, screen.lines - 5);
    screen.put_centred(
        screen.lines - 5,
        "Select first letter of option line, '>' to save, or 'i' to return to index.");
    screen.put_line(screen.lines - 3, 0, "Command: ");
    screen.clear_to_eol();
    int key = screen.read_key();
    if (key == -1) return sort_changed ? 1 : 0;  // input ended: leave as with "i"
    key = std::tolower(key);
    clear_row(screen, screen.lines - 5);
    if (const char* help = option_key_help(key)) screen.put_centred(screen.lines - 5, help);

    Options& o = reader.options;
    switch (key) {
      case control_l:
        draw_screen(reader);
        break;
      case 'd':
        edit_path(reader, o.pager, 3);
        // Derived from the expanded pager, so it must come after edit_path: "builtin+" sets it and
        // "builtin" clears it.
        o.clear_pages = o.pager.expanded == "builtin+" || o.pager.expanded == "internal+";
        break;
      case 'e':
        edit_path(reader, o.editor, 4);
        break;
      case 'f':
        edit_path(reader, o.maildir, 5);
        break;
      case 'o':
        edit_path(reader, o.sentmail, 7);
        break;
      case 'p':
        edit_path(reader, o.print, 8);
        break;
      case 'c':
        edit_path(reader, o.calendar, calendar_row);
        break;
      case 'y':
        edit_in_place(screen, o.fullname, 9);
        break;
      case 'z':
        edit_in_place(screen, o.popserver, 10);
        break;
      case '0':
        // The answer is kept as text in poptime_answer, which the next edit starts from, and the
        // number is taken from it only when the edit is accepted: "15" gives 15, and text that
        // doesn't begin with a number gives 0.
        if (edit_in_place(screen, reader.poptime_answer, poptime_row))
          o.poptime = std::atoi(reader.poptime_answer.c_str());
        break;
      case '1':
        edit_separator(screen, o.printsep, 12);
        break;
      case '2':
        edit_separator(screen, o.messagesep, 13);
        break;
      case 'a':
        toggle_flag(screen, o.arrow, 14);
        break;
      case 'm':
        toggle_flag(screen, o.menu, 15);
        // The index page depends on the menu, which takes five more rows: on 25 lines, 12 headers
        // fit with it and 17 without.
        reader.headers_per_page = o.menu ? screen.lines - 13 : screen.lines - 8;
        break;
      case 'n':
        toggle_flag(screen, o.names, 17);
        break;
      case 'u':
        step_user_level(reader);
        break;
      case 's':
        // Once set it stays set, so a change followed by a change back still returns 1.
        if (choose_sort_order(reader, resort)) sort_changed = true;
        break;
      case '>':
        screen.write_at_cursor("Save options in %s", "$E\\$U\\orv.rc");
        save_options(reader);
        message(screen, screen.error_text);
        break;
      case '?':
        options_key_help(reader);
        break;
      case 'i':
      case 'q':
      case escape_key:
        return sort_changed ? 1 : 0;
      // Takes precedence over a changed sort order: -1 is returned even when sort_changed is set.
      case 'x':
        return -1;
      default:
        message(screen, "Command unknown!");
    }
  }
}

}  // namespace orv
