/*
 * Carries out keys typed while a message is displayed: a key is looked up in a table, its row's
 * handler runs, and the optional it returns decides what follows. A value is the key to run next,
 * either what displaying a message returned or back_to_index; an empty optional makes
 * pager_command prompt and read a key itself. pager_loop feeds each result into the next call.
 * Error text is cleared before each handler and printed by the prompt, so handlers use it to
 * report.
 */
#include "reader/commands/pager_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "reader/commands/command_table.h"
#include "reader/commands/key_help.h"
#include "reader/compose/compose.h"
#include "reader/compose/returnadd.h"
#include "reader/core/index_screen.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "reader/ops/leavembox.h"
#include "reader/ops/print.h"
#include "reader/ops/return_address.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/screen/colours.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr const char* menu_rule =
    "-----------------------------------------------------------------------------\n";
// A handler's answer when the pager is to prompt for the next key.
constexpr std::nullopt_t ask_next_key = std::nullopt;

// Start-up leaves the flag and the option equal, so they can differ only after a later change;
// whichever is zero then turns the menu prompt off.
bool menu_on(const Reader& reader) {
  return reader.startup_flags.menu_shown != 0 && reader.options.menu != 0;
}

// Takes an index counted from zero, as next_message and previous_message give it, and stores it
// counted from one: index 4 makes message 5 current. A negative index means there is nowhere to
// go, and current then stays as it was.
int show_other(Reader& reader, int index) {
  if (index < 0) return back_to_index;
  reader.folder.current = index + 1;
  return show_message(reader, reader.folder.current);
}

int current_index(const Reader& reader) { return reader.folder.current - 1; }

void pager_menu(TextScreen& screen, std::string_view title) {
  screen.move_cursor(screen.lines - 4, 0);
  screen.clear_to_eos();
  screen.put_line(screen.lines - 4, 0, menu_rule);
  screen.put_line(screen.lines - 3, 0, "Command: ");
  screen.write_colour(ColourRole::menu);
  screen.put_line(screen.lines - 3, 45, "(Use 'i' to return to index.)");
  screen.write_colour(ColourRole::normal);
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eos();
  screen.put_line(screen.lines - 3, 9, title);
}

// Dereferences without a test: pager_command has already turned away a folder whose current
// message is null before a handler runs.
MessageHeader& shown(Reader& reader) { return *reader.folder.message(reader.folder.current); }

std::optional<int> show_again(Reader& reader, int) {
  return show_message(reader, reader.folder.current);
}
std::optional<int> next_undeleted(Reader& reader, int) {
  return show_other(reader, next_message(reader, current_index(reader), true));
}
std::optional<int> previous_undeleted(Reader& reader, int) {
  return show_other(reader, previous_message(reader, current_index(reader), true));
}
std::optional<int> next_any(Reader& reader, int) {
  return show_other(reader, next_message(reader, current_index(reader), false));
}
std::optional<int> previous_any(Reader& reader, int) {
  return show_other(reader, previous_message(reader, current_index(reader), false));
}

// Reads the arrow keys as a terminal sends them: Esc, then '[' or 'O', then a letter. Esc [ A goes
// to the previous message, Esc [ B to the next. The pending test comes first because a lone Esc
// has no further bytes, and read_key would wait for another key.
std::optional<int> escape_sequence(Reader& reader, int) {
  TextScreen& screen = reader.screen;
  if (!screen.key_sequence_pending()) return back_to_index;  // Esc alone: as 'i'
  int c = screen.read_key();
  if (c == '[' || c == 'O') c = screen.read_key();
  if (c == 'A') return show_other(reader, previous_message(reader, current_index(reader), true));
  if (c == 'B') return show_other(reader, next_message(reader, current_index(reader), true));
  return back_to_index;
}

std::optional<int> shell(Reader& reader, int) {
  shell_escape(reader);
  return ask_next_key;
}

std::optional<int> show_return_address(Reader& reader, int) {
  reader.screen.set_error(
      return_address(reader.screen, reader.folder, reader.paths, current_index(reader)).address);
  return ask_next_key;
}

std::optional<int> no_calendar(Reader& reader, int) {
  reader.screen.set_error("Can't scan for calendar entries!");
  return ask_next_key;
}

// Serves s, > and C, telling the copy by its key. The pager moves on only when save_messages
// returned 1, the messages were saved and not copied, and the resolve option is set; otherwise the
// same message keeps the prompt.
std::optional<int> save_or_copy(Reader& reader, int key) {
  bool is_save = key != 'C';
  int redraw_out = 0;
  if (save_messages(reader, redraw_out, true, is_save) == 1 && is_save && reader.options.resolve)
    return next_undeleted(reader, key);
  return ask_next_key;
}

std::optional<int> one_key_help(Reader& reader, int) {
  (void)key_help(reader, HelpContext::pager);  // the menu below is redrawn either way
  return ask_next_key;
}

std::optional<int> bounce_message(Reader& reader, int) {
  bounce(reader);
  return ask_next_key;
}

// Sets a bit in the header in memory and writes no file. With resolve set the pager moves on at
// once, so the confirming text is given only when it stays here.
std::optional<int> mark_deleted(Reader& reader, int key) {
  shown(reader).status |= DELETED;
  if (reader.options.resolve) return next_undeleted(reader, key);
  reader.screen.set_error("Message marked for deletion.");
  return ask_next_key;
}

std::optional<int> forward_message(Reader& reader, int) {
  forward(reader);
  return ask_next_key;
}

std::optional<int> group_reply_message(Reader& reader, int) {
  group_reply(reader);
  return ask_next_key;
}

std::optional<int> unweeded(Reader& reader, int) {
  return show_message_unweeded(reader, reader.folder.current);
}
std::optional<int> to_index(Reader&, int) { return back_to_index; }

std::optional<int> mail(Reader& reader, int) {
  (void)send_message(reader, "", "", "", false, false);
  return ask_next_key;
}

std::optional<int> print(Reader& reader, int) {
  if (print_messages(reader) == 1) reader.screen.set_error("Queued for printing.");
  return ask_next_key;
}

std::optional<int> reply_message(Reader& reader, int) {
  reply(reader);
  return ask_next_key;
}

std::optional<int> toggle_tag(Reader& reader, int) {
  MessageHeader& h = shown(reader);
  h.status ^= TAGGED;
  reader.screen.set_error((h.status & TAGGED) ? "Message tagged." : "Message untagged.");
  return ask_next_key;
}

// Moves on with next_any where mark_deleted uses next_undeleted: skipping deleted messages here
// would pass over the very ones the user may want back, so pressing u repeatedly can restore a run
// of them.
std::optional<int> undelete(Reader& reader, int key) {
  shown(reader).status &= ~DELETED;
  if (reader.options.resolve) return next_any(reader, key);
  reader.screen.set_error("Message undeleted.");
  return ask_next_key;
}

std::optional<int> exit_unchanged(Reader& reader, int) {
  exit_without_changes(reader);
  return ask_next_key;
}

std::optional<int> ring_bell(Reader& reader, int) {
  reader.screen.write_char('\a');
  return ask_next_key;
}

using enum PagerMenu;

// The rows name only the fields they set; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
constexpr std::string_view return_help =
    "<return> = Display current message, or (builtin pager only) scroll forward.";

// Keys must be unique, since the search stops at the first match, and case counts: j and J are
// separate rows. A command marked before gets its heading drawn first; after is for help, which
// overwrites those rows. A same_as_index key needs a row in the index table to have a help line.
// Esc and '?' carry no help because key_help acts on both before looking up a text.
constexpr PagerCommand pager_table[] = {
    {.key = '\n', .run = show_again, .help = return_help},
    {.key = '\r', .run = show_again, .help = return_help},
    {.key = ' ',
     .run = next_undeleted,
     .help = "<space> = Display next screen of current message (or first screen of next)."},
    {.key = 'j', .run = next_undeleted, .help = same_as_index},
    {.key = 'n', .run = next_undeleted, .help = "n = Display the next message."},
    {.key = 'k', .run = previous_undeleted, .help = same_as_index},
    {.key = 'J', .run = next_any, .help = same_as_index},
    {.key = 'K', .run = previous_any, .help = same_as_index},
    {.key = escape_key, .run = escape_sequence},
    {.key = '!', .title = "System call", .menu = before, .run = shell, .help = same_as_index},
    {.key = '%',
     .title = "Display return address",
     .menu = before,
     .run = show_return_address,
     .help = same_as_index},
    {.key = '<', .run = no_calendar, .help = same_as_index},
    {.key = 's', .title = "Save", .menu = before, .run = save_or_copy, .help = same_as_index},
    {.key = '>', .title = "Save", .menu = before, .run = save_or_copy, .help = same_as_index},
    {.key = 'C', .title = "Copy", .menu = before, .run = save_or_copy, .help = same_as_index},
    {.key = '?', .menu = after, .run = one_key_help},
    {.key = 'b',
     .title = "Bounce message",
     .menu = before,
     .run = bounce_message,
     .help = same_as_index},
    {.key = 'd', .run = mark_deleted, .help = same_as_index},
    {.key = 'f',
     .title = "Forward message",
     .menu = before,
     .run = forward_message,
     .help = same_as_index},
    {.key = 'g',
     .title = "Group reply",
     .menu = before,
     .run = group_reply_message,
     .help = same_as_index},
    {.key = 'h', .run = unweeded, .help = same_as_index},
    {.key = 'i', .run = to_index, .help = "i = Return to the index."},
    {.key = 'q', .run = to_index, .help = "q = Quit the pager and return to the index."},
    {.key = 'm', .title = "Mail message", .menu = before, .run = mail, .help = same_as_index},
    {.key = 'p', .title = "Print message", .menu = before, .run = print, .help = same_as_index},
    {.key = 'r',
     .title = "Reply to message",
     .menu = before,
     .run = reply_message,
     .help = same_as_index},
    {.key = 't', .run = toggle_tag, .help = same_as_index},
    {.key = 'u', .run = undelete, .help = same_as_index},
    {.key = 'x', .title = "Exit", .menu = before, .run = exit_unchanged, .help = same_as_index},
    // Listed in the pager's key help, though the pager does not pipe.
    {.key = '|', .run = ring_bell, .help = same_as_index},
};
#pragma GCC diagnostic pop

// The prompt for the next key, with the error or status line of the command.
void prompt_for_key(TextScreen& screen, bool titled, bool with_menu) {
  // The menu form leaves the cursor at column 9, after "Command: ", and puts the error text on the
  // bottom row. The other form joins both on one highlighted row, for example "Message tagged.
  // Command ('i' to return to index): ".
  if (titled && with_menu) {
    screen.put_line(screen.lines - 3, 0, "Command: ");
    screen.put_line(screen.lines - 3, 45, "(Use 'i' to return to index.)");
    screen.put_centred(screen.lines, screen.error_text);
    screen.move_cursor(screen.lines - 3, 9);
  } else {
    screen.move_cursor(screen.lines, 0);
    screen.clear_to_eol();
    screen.start_standout();
    screen.write_text(screen.error_text + " Command ('i' to return to index): ");
    screen.end_standout();
  }
}

}  // namespace

std::span<const PagerCommand> pager_commands() { return pager_table; }

const PagerCommand* find_pager_command(int key) {
  for (const PagerCommand& command : pager_table)
    if (command.key == key) return &command;
  return nullptr;
}

void pager_loop(Reader& reader, bool weeding) {
  int key = show_message_with(reader, reader.folder.current, weeding);
  while (key != back_to_index) key = pager_command(reader, key);
}

int pager_command(Reader& reader, int key) {
  // A key of zero or below, such as the -1 of ended input, leaves the pager, which keeps
  // pager_loop from spinning.
  if (reader.folder.message(reader.folder.current) == nullptr || key <= 0) return back_to_index;
  TextScreen& screen = reader.screen;
  // Cleared first, or the prompt would repeat the previous command's text.
  screen.clear_error();
  const PagerCommand* command = find_pager_command(key);
  // An unknown key gets none, so both uses of command->title below are reached only with a row
  // found.
  PagerMenu menu = command ? command->menu : none;
  if (menu == before) pager_menu(screen, command->title);
  std::optional<int> next = command ? command->run(reader, key) : ring_bell(reader, key);
  if (next) return *next;
  if (menu == after) pager_menu(screen, command->title);
  prompt_for_key(screen, menu != none, menu_on(reader));
  return screen.read_key();
}

}  // namespace orv
