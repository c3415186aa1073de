/*
 * Runs an interactive menu over the user's alias text file: a key leads to questions on the bottom
 * rows, then to a lookup, an appended line or a removed one. Lookups go through get_alias_address
 * to the loaded database, not to the text, so a change takes effect there only once update_aliases
 * has run newalias and reloaded the database. Additions are counted and installed together on
 * leaving the menu; a deletion is installed at once. The count of screen redraws is what the
 * caller gets back.
 */
#include "reader/compose/alias_menu.h"

#include <cctype>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/compose/aliasdb.h"
#include "reader/core/address_tail.h"
#include "reader/core/alias_file_format.h"
#include "reader/core/help_screens.h"
#include "reader/core/paths.h"
#include "reader/ops/address_words.h"
#include "reader/ops/return_address.h"
#include "reader/ops/run_command.h"
#include "reader/screen/line_input.h"
#include "reader/screen/terminal_print.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr size_t alias_line_piece = 1029;
constexpr size_t system_name_limit = 51;

std::string alias_text_path(Reader& reader) {
  // Expanded because home_dir may hold variables: start-up sets it to "$E/$U" when no home
  // directory is known.
  return expand_env_path(reader, reader.paths.home_dir + "/" + alias_text_name);
}

// The error text, also written on the screen at `row`.
void message_at(TextScreen& screen, const std::string& text, int row) {
  screen.set_error(text);
  screen.move_cursor(row, 0);
  screen.clear_to_eol();
  screen.put_line(row, 0, text);
}

// The error text, also written on the bottom row of the menu, which it clears after the next
// key.
void message(TextScreen& screen, const std::string& text) {
  message_at(screen, text, screen.lines - 1);
}

// Asks `question` on the row above the last but one; false when nothing was typed or input ended.
bool ask_line(TextScreen& screen, std::string_view question, std::string& answer_r,
              size_t limit = line_input_limit, bool keep_suggestion = false) {
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eol();
  screen.put_line(screen.lines - 2, 0, question);
  // With keep_suggestion the caller's text stays in place for line_input to offer; otherwise old
  // contents must not show up in the answer.
  if (!keep_suggestion) answer_r.clear();
  if (screen.line_input(answer_r, screen.lines - 2, int(question.size()), false, false) != 0)
    return false;
  if (answer_r.size() > limit) answer_r.resize(limit);
  return !answer_r.empty();
}

// Excluding '=' and blanks keeps a name from breaking the " = " separators of its line: "bob.2"
// passes, "bob 2" does not. An empty name gets through the loop and is refused at the end. The
// cast is needed because isalnum is undefined for negative char values.
bool valid_alias_name(std::string_view name) {
  for (char c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.')
      return false;
  }
  return !name.empty();
}

// A leading '!' marks a group. It becomes a blank rather than being removed, which
// show_record_line uses as the space after its label. The argument is a copy, so the record itself
// keeps its mark.
std::string group_shown(std::string record) {
  if (!record.empty() && record[0] == '!') record[0] = ' ';
  return record;
}

// Refuses a name with bad characters or one that is taken; true when the name may be added.
bool name_is_free(Reader& reader, const std::string& name) {
  if (!valid_alias_name(name)) {
    message(reader.screen, "Bad character(s) in alias name " + name + ".");
    return false;
  }
  if (std::optional<std::string> record = get_alias_address(reader, name, false)) {
    if (!record->empty() && (*record)[0] == '!')
      message(reader.screen, "Already a group with name " + group_shown(*record) + ".");
    else
      message(reader.screen, "Already an alias for " + *record + ".");
    return false;
  }
  return true;
}

// Return alone accepts, since 'y' is the default; n, q, Esc and ended input decline and leave the
// file untouched.
bool confirm_and_add(Reader& reader, const std::string& name, const std::string& full_name,
                     const std::string& address) {
  TextScreen& screen = reader.screen;
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eol();
  screen.put_line(screen.lines - 2, 0, full_name + " (" + name + ") = " + address);
  bool yes = ask_yes_no(screen, "Accept new alias? (y/n) ", 'y') == 'y';
  if (yes) add_alias_line(reader, name, full_name, address);
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eol();
  return yes;
}

// The format pads and cuts the record to exactly 60 characters, which bounds the line: the 17
// characters of "Aliased address: " make 77, within both the buffer and an 80-column row.
void show_record_line(TextScreen& screen, const std::string& record) {
  char line[128];
  if (!record.empty() && record[0] == '!')
    std::snprintf(line, sizeof line, "Group alias:%-60.60s", group_shown(record).c_str());
  else
    std::snprintf(line, sizeof line, "Aliased address: %-60.60s", record.c_str());
  screen.move_cursor(screen.lines - 1, 0);
  screen.clear_to_eol();
  screen.put_line(screen.lines - 1, 0, line);
}

// Leaves the lower rows free for the dialogue: with lines at 24 the menu fills rows 18 and 19,
// yes-or-no questions use row 21, typed answers row 22 and messages row 23.
void show_menu_screen(TextScreen& screen) {
  screen.clear_screen();
  screen.put_centred(1, "Alias commands");
  screen.move_cursor(screen.lines - 6, 0);
  screen.write_menu_text(
      "<a>lias current message, <d>elete an alias, check a <p>erson or <s>ystem,");
  screen.move_cursor(screen.lines - 5, 0);
  screen.write_menu_text("<l>ist existing aliases, <m>ake new alias, or <r>eturn");
  screen.move_cursor(screen.lines - 4, 0);
  screen.clear_to_eol();
}

const char* key_explanation(int key) {
  switch (key) {
    case '\r':
    case '\n':
    case 'q':
    case 'r':
    case 'x':
      return "Return from alias menu.";
    case 'a':
      return "a = Add (return) address of current message to alias database.";
    case 'd':
      return "d = Delete a user alias from alias database.";
    case 'l':
      return "l = List all aliases in database.";
    case 'm':
      return "m = Make a new user alias, adding to alias database when done.";
    case 'p':
      return "p = Check for a person in the alias database.";
    case 's':
      return "s = Check for a system in the host routing/domain database.";
  }
  return "That key isn't used in this section.";
}

// Returns 1 when the help file covered the screen and 0 otherwise, which alias_menu adds to its
// redraw count.
int help_loop(Reader& reader) {
  TextScreen& screen = reader.screen;
  for (int row = screen.lines - 3; row <= screen.lines - 1; ++row) {
    screen.move_cursor(row, 0);
    screen.clear_to_eol();
  }
  if (reader.options.menu)
    screen.put_centred(screen.lines - 3,
                       "Press the key you want help for, '?' for a key list, or '.' to exit help");
  for (;;) {
    screen.status_line(reader.options.menu ? "Key you want help for: " : "Key: ");
    int key = screen.read_key();
    if (key == '.' || key == -1) return 0;
    if (key == '?') {
      show_help_file(reader, HELP_ALIASES);
      if (reader.options.menu) show_menu_screen(screen);
      return 1;
    }
    message_at(screen, key_explanation(std::tolower(key)), screen.lines - 2);
  }
}

// True when the expansion was shown (over the menu screen).
bool fully_expand(Reader& reader) {
  TextScreen& screen = reader.screen;
  std::string name;
  if (!ask_line(screen, "Fully expand alias: ", name)) return false;
  if (std::optional<std::string> expansion = get_alias_address(reader, name, true)) {
    screen.clear_screen();
    screen.put_line_fmt(3, 0, "Aliased address:\n\r%s", expansion->c_str());
    screen.put_line(screen.lines - 1, 0, "Press <return> to continue.");
    screen.read_key();
    return true;
  }
  message(screen, "Not found.");
  return false;
}

void check_person(Reader& reader, int added) {
  TextScreen& screen = reader.screen;
  if (added) message(screen, "Warning: new aliases not installed yet!");
  std::string name;
  if (!ask_line(screen, "Check for person: ", name)) return;
  if (std::optional<std::string> record = get_alias_address(reader, name, false))
    show_record_line(screen, *record);
  else
    message(screen, "Not found.");
}

void check_system(Reader& reader) {
  std::string name;
  if (!ask_line(reader.screen, "Check for system: ", name, system_name_limit)) return;
  message(reader.screen, "Couldn't expand system " + name + ".");
}

}  // namespace

// Asks at the right edge and returns only y, n, q or Esc; other keys are ignored. default_key must
// be one of these, or Return would never end the loop. For the 24 characters of "Accept new alias?
// (y/n) " on 80 columns the question starts at 80 - 24 - 5 = 51, so the answer starts at 75 and
// "Yes." still fits.
int ask_yes_no(TextScreen& screen, std::string_view question, int default_key) {
  int column = screen.columns - int(question.size()) - 5;
  if (column < 0) column = 0;
  screen.move_cursor(screen.lines - 3, column);
  screen.clear_to_eol();
  // The cursor stays after the default: a move back is a backspace, which the terminal window
  // takes for a rub-out.
  screen.put_line(screen.lines - 3, column, std::string(question) + char(default_key));
  int key;
  for (;;) {
    key = screen.read_key();
    // Tested before tolower and turned into q, so ended input counts as a refusal instead of
    // looping.
    if (key == -1) {
      key = 'q';
      break;
    }
    key = std::tolower(key);
    if (key == '\r' || key == '\n') key = default_key;
    if (key == escape_key || key == 'n' || key == 'q' || key == 'y') break;
  }
  screen.put_line(screen.lines - 3, column + int(question.size()), key == 'y' ? "Yes." : "No.");
  return key;
}

// Appends without looking for duplicates; the menu's callers run name_is_free first. Returns 0
// when written and 1 on failure. Name and full name "bob" with address "bob@host" give the line
// "bob = bob = bob@host".
int add_alias_line(Reader& reader, std::string_view name, std::string_view full_name,
                   std::string_view address) {
  std::string path = alias_text_path(reader);
  std::string shown = platform::native_path(path);
  auto out = platform::DosFile::open(path, "a", platform::private_file_mode);
  if (!out) {
    message(reader.screen, "Couldn't open " + shown + " to add new alias!");
    return 1;
  }
  std::string line =
      std::string(name) + " = " + std::string(full_name) + " = " + std::string(address) + "\n";
  bool ok = out->write(line) == line.size();
  // close runs even after a short write, and its result counts, because buffered text may fail to
  // reach the disk only then.
  ok = out->close() && ok;
  if (!ok) {
    message(reader.screen, "Couldn't write alias to file " + shown + "!");
    return 1;
  }
  return 0;
}

// Copies the lines that are not for this name into a temporary file beside the original, then
// renames it over the original. Returns 0 on success, also when nothing matched, and 1 on failure;
// until the rename the original is only read.
int remove_alias_lines(Reader& reader, std::string_view name) {
  const std::string path = alias_text_path(reader);
  const std::string temp = path + ".t";
  // The " =" keeps longer names apart: removing "bob" drops "bob = ..." but keeps "bobby = ...".
  const std::string pattern = std::string(name) + " =";
  auto in = platform::DosFile::open(path, "r");
  if (!in) {
    message(reader.screen, "Couldn't open " + platform::native_path(path) + " to delete alias!");
    return 1;
  }
  platform::remove_file(temp);  // a leftover of an earlier run; never written through
  auto out = platform::DosFile::create_exclusive(temp, false);
  if (!out) {
    message(reader.screen,
            "Couldn't open tempfile " + platform::native_path(temp) + " to delete alias!");
    return 1;
  }
  // A line longer than one piece continues in the next; only a line's first piece is tested.
  std::string piece;
  bool at_line_start = true;
  bool dropping = false;
  while (piece.clear(), in->gets(piece, alias_line_piece)) {
    // Later pieces of a line keep the first one's verdict, so a 2000-character line is dropped or
    // kept whole; testing each piece could match text in the middle of an address.
    if (at_line_start) dropping = piece.rfind(pattern, 0) == 0;
    at_line_start = piece.back() == '\n';
    if (dropping) continue;
    if (out->write(piece) != piece.size()) {
      out->close();
      platform::remove_file(temp);
      message(reader.screen, "Couldn't write to tempfile " + platform::native_path(temp) + "!");
      return 1;
    }
  }
  // Closed before the rename, since Windows normally refuses to replace a file that is open.
  in.reset();
  if (!out->close()) {
    platform::remove_file(temp);
    message(reader.screen, "Couldn't write to tempfile " + platform::native_path(temp) + "!");
    return 1;
  }
  // Renamed over the old file in one step, so the alias text is never missing.
  if (!platform::rename_file(temp, path)) {
    terminal_perror("\nrename");
    // Gives time to read the system's reason before the next message. The temporary file stays
    // behind until the next deletion removes it.
    reader.screen.read_key();
    message(reader.screen,
            "Couldn't rename tempfile " + platform::native_path(temp) + " after deleting alias!");
    return 1;
  }
  return 0;
}

void update_aliases(Reader& reader) {
  TextScreen& screen = reader.screen;
  screen.set_error("Updating aliases...");
  std::string program = platform::native_path(expand_env_path(reader, "$E\\bin\\newalias"));
  std::string home = platform::native_path(expand_env_path(reader, reader.paths.home_dir));
  // Starts as a failure, so a program that never ran cannot pass for a success.
  int exit_status = -1;
  int started = run_program(screen, {program, "-h", home}, {}, exit_status);
  if (started != 0 || exit_status != 0) {
    // newalias has said on the terminal what was wrong; leave it there to be read.
    screen.set_error("'Newalias' failed.  Please check alias_text.");
    screen.read_key();
    terminal_fprintf(stderr, "\n");
    return;
  }
  screen.set_error("Re-reading the database in...");
  // Reached only after newalias succeeded; after a failure the database already in memory stays in
  // use.
  reload_alias_database(reader.aliases);
  screen.set_error("Aliases updated successfully.");
}

bool make_alias(Reader& reader) {
  TextScreen& screen = reader.screen;
  std::string name;
  if (!ask_line(screen, "Enter alias name: ", name)) return false;
  if (!name_is_free(reader, name)) return false;
  std::string full_name, address;
  ask_line(screen, "Enter full name for " + name + ": ", full_name);
  // The full name is optional, unlike the address, so its question's result is ignored and the
  // alias name stands in.
  if (full_name.empty()) full_name = name;
  if (!ask_line(screen, "Enter address for " + name + ": ", address)) {
    message(screen, "No address specified!");
    return false;
  }
  return confirm_and_add(reader, name, full_name, address);
}

bool alias_current_message(Reader& reader) {
  TextScreen& screen = reader.screen;
  const FolderState& f = reader.folder;
  const MessageHeader* h = f.message(f.current);
  if (f.current < 1 || !h) {
    message(screen, "No message to alias to!");
    return false;
  }
  std::string name;
  if (!ask_line(screen, "Current message address aliased to: ", name)) return false;
  if (!name_is_free(reader, name)) return false;
  std::string suggestion;
  address_tail(reader, h->from(), suggestion, h->to());
  // Text holding '!' or '@' is an address and not a person's name, so it is not offered.
  if (suggestion.find_first_of("!@") != std::string::npos) suggestion.clear();
  std::string full_name = suggestion;
  ask_line(screen, "Enter full name for " + name + ": ", full_name, line_input_limit, true);
  // return_address counts from zero, hence current - 1. Blanks are trimmed afterwards because a
  // comment cut from the end can leave the one before it.
  std::string address =
      drop_comments(return_address(screen, f, reader.paths, f.current - 1).address);
  while (!address.empty() && (address.back() == ' ' || address.back() == '\t')) address.pop_back();
  return confirm_and_add(reader, name, full_name, address);
}

bool delete_alias(Reader& reader) {
  TextScreen& screen = reader.screen;
  std::string name;
  if (!ask_line(screen, "Enter alias name for deletion: ", name)) return false;
  std::optional<std::string> record = get_alias_address(reader, name, false);
  if (!record) {
    message(screen, "No alias for " + name + ".");
    return false;
  }
  show_record_line(screen, *record);
  // The file is touched only after a yes, and true means that a rewrite succeeded.
  bool removed = ask_yes_no(screen, "Delete this alias? (y/n) ", 'y') == 'y' &&
                 remove_alias_lines(reader, name) == 0;
  screen.move_cursor(screen.lines - 3, 0);
  screen.clear_to_eos();
  return removed;
}

int alias_menu(Reader& reader) {
  TextScreen& screen = reader.screen;
  int redraw = 0;
  int added = 0;
  if (reader.options.menu) {
    show_menu_screen(screen);
    ++redraw;
  }
  for (;;) {
    screen.prompt_line("Alias: ");
    int key = screen.read_key();
    screen.move_cursor(screen.lines - 1, 0);
    screen.clear_to_eos();
    if (key == -1 || key == escape_key) key = 'q';  // input has ended, or Esc: leave as with q
    switch (std::tolower(key)) {
      case '\r':
      case '\n':
      case 'q':
      case 'r':
      case 'x':
        if (added) update_aliases(reader);
        return redraw;
      case '?':
        redraw += help_loop(reader);
        break;
      case '@':
        if (fully_expand(reader)) ++redraw;
        if (reader.options.menu) show_menu_screen(screen);
        break;
      case 'a':
        if (alias_current_message(reader)) ++added;
        break;
      case 'd':
        // A refused or failed deletion leaves the database alone.
        if (delete_alias(reader)) update_aliases(reader);
        ++redraw;
        if (reader.options.menu) show_menu_screen(screen);
        break;
      case 'l':
        show_text_file(reader.screen, alias_text_path(reader));
        ++redraw;
        if (reader.options.menu) show_menu_screen(screen);
        break;
      case 'm':
        if (make_alias(reader)) ++added;
        break;
      case 'p':
        check_person(reader, added);
        break;
      case 's':
        check_system(reader);
        break;
      default:
        message(screen, "Invalid input!");
    }
  }
}

}  // namespace orv
