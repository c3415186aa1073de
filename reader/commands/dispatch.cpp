/*
 * Carries out one index key at a time. dispatch_command looks the key up in index_table through
 * run_key, which announces, echoes and checks what the row asks for before it calls the row's
 * handler. Handlers change the folder state directly and leave their drawing wishes as flags,
 * which dispatch_command acts on once they return. Message positions come in two forms:
 * folder.current and folder.message() count from 1, with 0 for no current message, while headers[]
 * and the next, previous and thread searches use indexes from 0 and a negative result for nothing
 * found. An arrow key arrives as an escape sequence, is turned into a plain key and goes through
 * run_key again.
 */
#include "reader/commands/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fs/dos_fs.h"
#include "reader/commands/command_table.h"
#include "reader/commands/key_help.h"
#include "reader/commands/pager_commands.h"
#include "reader/commands/startup.h"
#include "reader/compose/alias_menu.h"
#include "reader/compose/compose.h"
#include "reader/compose/returnadd.h"
#include "reader/core/exitprog.h"
#include "reader/core/front_end.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/core/thread_view.h"
#include "reader/ops/leavembox.h"
#include "reader/ops/limit.h"
#include "reader/ops/options_editor.h"
#include "reader/ops/pattern.h"
#include "reader/ops/pop_fetch.h"
#include "reader/ops/print.h"
#include "reader/ops/return_address.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

bool empty(const Reader& reader) { return reader.folder.message_count < 1; }
bool no_current(const Reader& reader) { return reader.folder.current < 1; }
// folder.selected is the number of messages inside the limit, so 0 means that no limit is in
// force.
bool limited(const Reader& reader) { return reader.folder.selected > 0; }
// The start-up flag and the option must both be on for the menu, while either one alone is enough
// for the arrow cursor below.
bool menu_on(const Reader& reader) {
  return reader.startup_flags.menu_shown != 0 && reader.options.menu != 0;
}
bool arrow_on(const Reader& reader) {
  return reader.startup_flags.arrow_cursor > 0 || reader.options.arrow != 0;
}

void announce(Reader& reader, std::string_view title, ScreenHookCode code) {
  reader.front_end().screen_hook(title, code);
}

// Call this after folder.current has changed, since it asks about the page of the new current
// message. An answer of 2 raises the flag; other answers leave it as it was, so a repaint already
// asked for is kept.
void set_page(IndexCommandRun& run, Reader& reader) {
  if (page_of_message(reader, reader.folder.current) == 2) run.flags.page_changed = true;
}

// Gives a message number, not an index: message_of_visible answers with an index, hence the + 1.
// An empty folder gives 0, which is also how "no current message" is written.
int first_visible(const Reader& reader) {
  if (empty(reader)) return 0;
  return limited(reader) ? message_of_visible(reader, 1) + 1 : 1;
}

int last_visible(const Reader& reader) {
  if (empty(reader)) return 0;
  if (!limited(reader)) return reader.folder.message_count;
  // The search starts at message_count, one past the last index, so that the last message itself
  // can be found: with 10 messages it starts at 10 and looks at index 9 first. The false lets
  // deleted messages count as well.
  int index = previous_message(reader, reader.folder.message_count, false);
  return index < 0 ? 0 : index + 1;
}

// The first message of the current page, counted among the visible ones under a limit.
int first_of_page(const Reader& reader) {
  // Pages count from 0, so page 2 with 10 lines a page starts at k = 21. Under a limit that is the
  // 21st visible message, which still has to be turned into its number in the folder.
  int k = reader.folder.header_page * reader.headers_per_page + 1;
  return limited(reader) ? message_of_visible(reader, k) + 1 : k;
}

// Takes an index from 0, as the searches return it, and stores the number from 1. Callers must
// have ruled out a negative index first.
void move_to(Reader& reader, int index, IndexCommandRun& run) {
  reader.folder.current = index + 1;
  set_page(run, reader);
}

void move_to_next_undeleted(Reader& reader, IndexCommandRun& run) {
  // When no undeleted message follows, the current one stays where it is.
  int index = next_message(reader, reader.folder.current - 1, true);
  if (index >= 0) reader.folder.current = index + 1;
  set_page(run, reader);
}

// The resolve option makes a command that has dealt with a message go on to the next one; without
// it the current message stays.
void resolve_to_next_undeleted(Reader& reader, IndexCommandRun& run) {
  if (reader.options.resolve) move_to_next_undeleted(reader, run);
}

// j, k, J, K: the capitals take deleted messages too.
void step(Reader& reader, IndexCommandRun& run) {
  bool down = run.key == 'j' || run.key == 'J';
  bool skip_deleted = run.key == 'j' || run.key == 'k';
  int current = reader.folder.current - 1;
  int index = down ? next_message(reader, current, skip_deleted)
                   : previous_message(reader, current, skip_deleted);
  // A negative index means the search ran off the end of the folder. The current message stays,
  // and the text tells whether deleted messages were passed over.
  if (index < 0) {
    reader.screen.set_error(
        down ? (skip_deleted ? "No more undeleted messages below." : "No more messages below.")
             : (skip_deleted ? "No more undeleted messages above." : "No more messages above."));
    return;
  }
  move_to(reader, index, run);
}

void first_message(Reader& reader, IndexCommandRun& run) {
  reader.folder.current = first_visible(reader);
  set_page(run, reader);
}

void last_message(Reader& reader, IndexCommandRun& run) {
  reader.folder.current = last_visible(reader);
  set_page(run, reader);
}

void next_page(Reader& reader, IndexCommandRun& run) {
  FolderState& folder = reader.folder;
  int count = limited(reader) ? folder.selected : folder.message_count;
  // The number of lines up to the end of this page is compared with the number there is to show.
  // With 25 messages and 10 a page, page 1 gives 20 and may advance, while page 2 gives 30 and is
  // refused. Exactly 20 messages make page 1 the last, so no empty page is reached. Under a limit
  // the visible messages are counted instead.
  if ((folder.header_page + 1) * reader.headers_per_page >= count) {
    reader.screen.set_error("Already on last page.");
    return;
  }
  ++folder.header_page;
  run.flags.page_changed = true;
  // Without movepage the page turns alone and the current message is left behind on the old page.
  // With it, header_page must be changed first, because first_of_page works from it.
  if (reader.options.movepage) folder.current = first_of_page(reader);
}

void previous_page(Reader& reader, IndexCommandRun& run) {
  FolderState& folder = reader.folder;
  if (folder.header_page <= 0) {
    reader.screen.set_error("Already on first page.");
    return;
  }
  --folder.header_page;
  run.flags.page_changed = true;
  if (reader.options.movepage) folder.current = first_of_page(reader);
}

void choose_by_number(Reader& reader, IndexCommandRun& run) {
  TextScreen& screen = reader.screen;
  screen.put_line(screen.lines - 3, 9, "New Current Message");
  // The key that started the command is the first digit of the number. A cancelled prompt returns
  // the present current message, so the code below then selects the same message again.
  int n = ask_message_number(reader, run.key);
  if (n > reader.folder.message_count) {
    screen.set_error("Not that many messages.");
    return;
  }
  // The lower bound is tested before the lookup because message numbers start at 1. A typed 0
  // passes both refusals and is stored; correct_current then turns it into the first visible
  // message.
  if (limited(reader) && n >= 1 && !(reader.folder.message(n)->status & VISIBLE)) {
    screen.set_error("Message not in limited display.");
    return;
  }
  reader.folder.current = n;
  set_page(run, reader);
}

void ask_folder_prompt(TextScreen& screen, const char* title) {
  screen.put_line(screen.lines - 3, 9, title);
  screen.put_line(screen.lines - 3, screen.columns - 40, "(Use '?' to list your folders)");
}

void clear_prompt_row(TextScreen& screen) {
  screen.move_cursor(screen.lines - 2, 0);
  screen.clear_to_eol();
}

// s, >, C: the current or the tagged messages; a save (not a copy) marks them deleted.
void save_or_copy(Reader& reader, IndexCommandRun& run) {
  bool copy = run.key == 'C';
  ask_folder_prompt(reader.screen, copy ? "Copy to folder" : "Save to folder");
  int redraw_out = 0;
  // A result of 1 is taken as saved. The last argument asks for the deletion marks and is false
  // for a copy, so after a copy the current message also stays where it is.
  if (save_messages(reader, redraw_out, false, !copy) == 1 && !copy && reader.options.resolve)
    move_to_next_undeleted(reader, run);
  if (redraw_out) run.flags.redraw = true;
  clear_prompt_row(reader.screen);
}

// The thread commands work on the index sorted by thread; each refuses otherwise. An empty
// folder is refused before, by the command's row.
bool threads_ready(Reader& reader) {
  if (threads_shown(reader)) return true;
  reader.screen.set_error("Not sorted by thread. Use 'o' and S)orting criteria: Message Threads.");
  return false;
}

bool in_limit_shown(const Reader& reader, int index) {
  // Takes an index from 0, as headers[] does; folder.message() would want the number from 1.
  return !limited(reader) || (reader.folder.headers[size_t(index)]->status & VISIBLE) != 0;
}

// Ctrl-N, Ctrl-P: the first message of the next or previous thread (inside the limit).
void step_thread(Reader& reader, IndexCommandRun& run) {
  if (!threads_ready(reader)) return;
  bool down = run.key == ctrl('N');
  int index = reader.folder.current - 1;
  // A thread whose first message lies outside the limit is passed over and the search goes on from
  // there. The loop ends at a visible first message or when the index turns negative, which is why
  // that is tested before the message is looked at.
  do {
    index = down ? next_thread(reader, index) : previous_thread(reader, index);
  } while (index >= 0 && !in_limit_shown(reader, index));
  if (index < 0) {
    reader.screen.set_error(down ? "No more threads below." : "No more threads above.");
    return;
  }
  move_to(reader, index, run);
}

// 'P': the message the current one replies to.
void go_to_parent(Reader& reader, IndexCommandRun& run) {
  if (!threads_ready(reader)) return;
  // A negative parent means that the message answers nothing in the folder's threads, so there is
  // nowhere to go and the current message stays.
  int parent = thread_parent(reader, reader.folder.current - 1);
  if (parent < 0) {
    reader.screen.set_error("This message starts its thread.");
    return;
  }
  move_to(reader, parent, run);
}

// 'v' one thread, 'V' every thread: collapsed to their first message, or expanded again.
void collapse_threads(Reader& reader, IndexCommandRun& run) {
  if (!threads_ready(reader)) return;
  int index = reader.folder.current - 1;
  if (run.key == 'V') {
    // A single collapsed thread is enough for V to expand them all. With one of ten collapsed, the
    // first V opens that one and the next V collapses all ten.
    set_all_threads(reader, !any_thread_collapsed(reader));
  } else if (!toggle_thread(reader, index) &&
             thread_end(reader, index) - thread_root(reader, index) == 1) {
    reader.screen.set_error("This thread has only one message.");
    return;
  }
  // The index was taken before the toggle, so the message may have just disappeared into its
  // thread. The thread's first message stays on the screen and becomes the current one.
  if (hidden_in_thread(reader, index)) move_to(reader, thread_root(reader, index), run);
  run.flags.page_changed = true;
}

// 'D': every message of the current thread marked for deletion.
void delete_thread(Reader& reader, IndexCommandRun& run) {
  if (!threads_ready(reader)) return;
  FolderState& folder = reader.folder;
  // The thread is the run of indexes from root up to but not including end. With root 4 and end 7,
  // indexes 4, 5 and 6 are marked and 3 messages are reported.
  int root = thread_root(reader, folder.current - 1), end = thread_end(reader, folder.current - 1);
  for (int i = root; i < end; ++i) folder.headers[size_t(i)]->status |= DELETED;
  reader.screen.show_error("%d message%s marked for deletion.", end - root,
                           end - root == 1 ? "" : "s");
  run.flags.page_changed = true;
  if (reader.options.resolve) {
    // Starting from the thread's last index makes the search look beyond the thread. When no
    // undeleted message follows, the current message stays on the thread just marked.
    int next = next_message(reader, end - 1, true);
    if (next >= 0) move_to(reader, next, run);
  }
}

// 'S': the current thread saved as the tagged messages are; other tags are kept for later.
void save_thread(Reader& reader, IndexCommandRun& run) {
  if (!threads_ready(reader)) return;
  FolderState& folder = reader.folder;
  int root = thread_root(reader, folder.current - 1), end = thread_end(reader, folder.current - 1);
  // save_messages works on the tagged messages, so the thread is handed to it by way of the tags.
  // What the user had tagged is noted here first, one entry a message, because the loop below
  // overwrites every tag in the folder.
  std::vector<uint8_t> tagged(size_t(folder.message_count));
  for (int i = 0; i < folder.message_count; ++i) {
    uint16_t& status = folder.headers[size_t(i)]->status;
    tagged[size_t(i)] = (status & TAGGED) != 0;
    bool in_thread = i >= root && i < end;
    // Messages of the thread gain the tag and all others lose it, so that a message tagged earlier
    // elsewhere is not saved along with the thread.
    status = in_thread ? uint16_t(status | TAGGED) : uint16_t(status & ~TAGGED);
  }
  ask_folder_prompt(reader.screen, "Save thread to folder");
  int redraw_out = 0;
  int saved = save_messages(reader, redraw_out, false, true);
  // Puts the user's own tags back. Suppose message 2 was tagged and the thread is messages 5 to 7:
  // after a save, 2 has its tag again and 5 to 7 are left as the save left them; after a cancelled
  // save, 5 to 7 also return to their earlier state. This has to run on both outcomes, or the tags
  // set for the save would remain.
  for (int i = 0; i < folder.message_count; ++i) {
    uint16_t& status = folder.headers[size_t(i)]->status;
    bool in_thread = i >= root && i < end;
    // A saved message has lost its tag; one that was not saved gets back what it had.
    if (in_thread && saved == 1) continue;
    status = tagged[size_t(i)] ? uint16_t(status | TAGGED) : uint16_t(status & ~TAGGED);
  }
  if (saved == 1 && reader.options.resolve) {
    // As after deleting a thread, the search starts at the thread's last index and so looks past
    // the whole of it.
    int next = next_message(reader, end - 1, true);
    if (next >= 0) move_to(reader, next, run);
  }
  run.flags.page_changed = true;
  if (redraw_out) run.flags.redraw = true;
  clear_prompt_row(reader.screen);
}

void quit_command(Reader& reader, IndexCommandRun& run) {
  bool quick = run.key == 'Q';
  // The file's size is compared with the size on record for the folder. A difference is taken as
  // new mail, and the quit is called off before anything is written, for q and Q alike.
  if (folder_file_size(reader) != reader.folder.mailfile_size) {
    reader.screen.set_error(quick ? "New Mail!  Quick Quit cancelled..."
                                  : "New Mail!  Quit cancelled...");
    return;
  }
  // The second argument is true for q, which asks its questions, and false for Q, which goes by
  // the defaults.
  quit(reader, !quick);
}

void show_current(Reader& reader, IndexCommandRun& run, bool weeding) {
  pager_loop(reader, weeding);
  run.flags.redraw = true;
  // The page is worked out after the pager returns, from whichever message is current by then.
  set_page(run, reader);
}

void display(Reader& reader, IndexCommandRun& run) {
  show_current(reader, run, reader.options.weed != 0);
}

constexpr std::string_view headers_title = "Message with headers...";
constexpr std::string_view display_title = "Display message";

// 'h': with weeding off the pager shows what a plain display does, and the title says so.
void display_with_headers(Reader& reader, IndexCommandRun& run) {
  // run_key leaves the announcing to this handler, so it has to come first here. The row names no
  // need either: the test for a current message follows the announcement, the same order run_key
  // keeps for the other announced commands.
  announce(reader, reader.options.weed ? headers_title : display_title, HOOK_HEADERS);
  if (no_current(reader)) {
    reader.screen.set_error("No mail to read!");
    return;
  }
  show_current(reader, run, false);
}

void display_then_next(Reader& reader, IndexCommandRun& run) {
  FolderState& folder = reader.folder;
  show_message(reader, folder.current);
  run.flags.redraw = true;
  // The number moves on after the message has been shown; on the last message it stays, so it
  // cannot pass message_count.
  if (folder.current < folder.message_count) ++folder.current;
  set_page(run, reader);
}

// Maps the final character of an escape sequence to a command key; 0 when it means nothing.
int escape_command(const Reader& reader, int c) {
  // These are the final letters of the ANSI cursor keys: A to D are up, down, right and left, and
  // H is Home. They are understood whatever the keypad settings are.
  switch (c) {
    case 'A':
      return 'k';
    case 'B':
      return 'j';
    case 'C':
      return '+';
    case 'D':
      return '-';
    case 'H':
      return '=';
    case 'E':
      return '*';
  }
  // These letters mean something only with the keypad turned on, by the start-up flag or the
  // option. Otherwise they give 0 and are treated as unknown.
  if (reader.startup_flags.keypad > 0 || reader.options.keypad) {
    switch (c) {
      case 'i':
        return 'j';
      case 'I':
        return 'k';
      case 'F':
        return '*';
      case 'h':
        return '=';
      case 'U':
        return '+';
      case 'V':
        return '-';
    }
  }
  return 0;
}

// Declared ahead because escape_sequence calls it, while its definition needs the lookup in the
// table, and the table in turn names the handlers above it.
void run_key(Reader& reader, IndexCommandRun& run);

void escape_sequence(Reader& reader, IndexCommandRun& run) {
  TextScreen& screen = reader.screen;
  // Esc alone is no command; waiting for the rest of a sequence would take the next key.
  if (!screen.key_sequence_pending()) return;
  int c = screen.read_key();
  // The bracket or the letter O merely introduces the sequence, and the character after it
  // decides. Esc [ B reads '[' first, then 'B', which becomes j. A letter straight after Esc is
  // taken as the deciding one.
  if (c == '[' || c == 'O') c = screen.read_key();
  if (int command = escape_command(reader, c)) {
    // The key is replaced before the second run because handlers such as step read run.key to tell
    // their directions apart. Going through run_key also applies the needs of the new row, so an
    // arrow in an empty folder is refused as j is. None of the mapped keys is Esc, so this goes
    // one level deep.
    run.key = command;
    run_key(reader, run);
    return;
  }
  screen.put_line_fmt(screen.lines - 3, 9, "%c%c", 27, c);
  // Esc followed by a digit starts a message number, just as the digit alone does.
  if (c >= '1' && c <= '9') {
    run.key = c;
    choose_by_number(reader, run);
  } else {
    screen.set_error("Unknown command. Use '?' for help.");
  }
}

void delete_key(Reader& reader, IndexCommandRun& run) {
  // d always sets the mark, so pressing it twice does no harm, while ^ toggles it. Both go on to
  // the next undeleted message when resolve is set.
  delete_current(reader, run.key == 'd');
  resolve_to_next_undeleted(reader, run);
}

void undelete_key(Reader& reader, IndexCommandRun& run) {
  undelete_current(reader);
  if (reader.options.resolve) {
    // Unlike after a deletion, the next message is taken even if it is deleted. Repeated u
    // therefore walks down a run of deleted messages and restores them one after the other.
    int index = next_message(reader, reader.folder.current - 1, false);
    if (index >= 0) reader.folder.current = index + 1;
    set_page(run, reader);
  }
}

void delete_by_pattern(Reader& reader, IndexCommandRun& run) {
  // The move to the next undeleted message depends on mark_by_pattern's result; a zero result
  // leaves the current message alone.
  if (mark_by_pattern(reader, DELETED)) resolve_to_next_undeleted(reader, run);
}

void tag_by_pattern(Reader& reader, IndexCommandRun&) { mark_by_pattern(reader, TAGGED); }
// The 0 in place of a status flag asks for deletion marks to be taken away instead of a flag being
// set.
void undelete_by_pattern(Reader& reader, IndexCommandRun&) { mark_by_pattern(reader, 0); }
void toggle_tag(Reader& reader, IndexCommandRun&) { toggle_tag_current(reader); }
void redraw(Reader&, IndexCommandRun& run) { run.flags.redraw = true; }
void no_command(Reader&, IndexCommandRun&) {}
void exit_unchanged(Reader& reader, IndexCommandRun&) { exit_without_changes(reader); }
[[noreturn]] void exit_quickly(Reader& reader, IndexCommandRun&) { quick_exit(reader); }
// Reached through the row whose key is -1, which stands for the end of the input.
[[noreturn]] void end_of_input(Reader& reader, IndexCommandRun&) { normal_exit(reader); }

void search_folder(Reader& reader, IndexCommandRun& run) {
  if (search_pattern(reader))
    set_page(run, reader);
  else
    reader.screen.set_error("pattern not found!");
}

void shell_command(Reader& reader, IndexCommandRun&) { shell_escape(reader); }
void pipe_to_command(Reader& reader, IndexCommandRun&) { pipe_messages(reader.screen); }

void message_details(Reader& reader, IndexCommandRun& run) {
  show_message_debug(reader);
  run.flags.redraw = true;
}

void page_details(Reader& reader, IndexCommandRun& run) {
  show_message_list_debug(reader);
  run.flags.redraw = true;
}

void resync(Reader& reader, IndexCommandRun& run) {
  if (resynchronise(reader) == 1) run.flags.redraw = true;
}

void show_return_address(Reader& reader, IndexCommandRun&) {
  TextScreen& screen = reader.screen;
  std::string address =
      return_address(screen, reader.folder, reader.paths, reader.folder.current - 1).address;
  char shown[80];
  // At most 78 characters are shown, which leaves room for the terminator in the 80-byte buffer:
  // an address of 100 characters loses its last 22.
  std::snprintf(shown, sizeof shown, "%.78s", address.c_str());
  screen.move_cursor(screen.lines, 0);
  screen.clear_to_eol();
  screen.put_centred(screen.lines, shown);
  // The terminal is not up for this one-line answer: the folder box lists it.
  screen.set_error(shown);
}

void no_calendar(Reader& reader, IndexCommandRun&) {
  reader.screen.set_error("Sorry. Calendar function disabled.");
}

void no_folder_editing(Reader& reader, IndexCommandRun&) {
  reader.screen.set_error("Folder editing isn't configured in this version of ORV.");
}

void one_key_help(Reader& reader, IndexCommandRun& run) {
  // The help file takes the whole screen, so the index must be drawn anew. After the one-key help
  // the menu area alone needs restoring.
  if (key_help(reader, HelpContext::index) == HelpEnd::help_file)
    run.flags.redraw = true;
  else
    run.flags.menu_redraw = true;
}

void aliases(Reader& reader, IndexCommandRun& run) {
  if (alias_menu(reader) != 0)
    run.flags.redraw = true;
  else
    run.flags.menu_redraw = true;
}

void bounce_message(Reader& reader, IndexCommandRun& run) {
  if (bounce(reader)) run.flags.menu_redraw = true;
}

void change_to_folder(Reader& reader, IndexCommandRun& run) {
  if (change_folder(reader) == 1) run.flags.redraw = true;
}

void forward_message(Reader& reader, IndexCommandRun& run) {
  if (forward(reader)) run.flags.redraw = true;
}

void group_reply_message(Reader& reader, IndexCommandRun& run) {
  // The row's current_message need has turned away a current number of 0 before this lookup. Forms
  // are refused before group_reply is started, so there is nothing to redraw for them.
  if (reader.folder.message(reader.folder.current)->status & FORM_LETTER)
    reader.screen.set_error("Can't group reply to a Form!!");
  else if (group_reply(reader))
    run.flags.redraw = true;
}

void reply_message(Reader& reader, IndexCommandRun& run) {
  if (reply(reader)) run.flags.redraw = true;
}

void limit_display(Reader& reader, IndexCommandRun& run) {
  reader.screen.clear_error();
  // A new limit changes which messages are listed, so the page is worked out again and the whole
  // index drawn. When no limit was applied, the prompt area is all that has to be put back.
  if (limit_messages(reader)) {
    set_page(run, reader);
    run.flags.redraw = true;
  } else {
    run.flags.menu_redraw = true;
  }
}

void mail(Reader& reader, IndexCommandRun& run) {
  // Any attempt, whether or not the message went out, may have left other text on the screen. The
  // redraw is spared only when nothing was attempted.
  if (send_message(reader, "", "", "", false, false) != ComposeResult::nothing_attempted)
    run.flags.redraw = true;
}

void edit_options(Reader& reader, IndexCommandRun& run) {
  // The editor is given apply_sort_order to call for a new sort order. On 1 the current message's
  // page is looked up again, and -1 leaves the program; that case needs no break because
  // quick_exit does not return.
  switch (options_editor(reader, &apply_sort_order)) {
    case 1:
      set_page(run, reader);
      break;
    case -1:
      quick_exit(reader);
  }
  run.flags.redraw = true;
}

void print_mail(Reader& reader, IndexCommandRun& run) {
  print_messages(reader);
  run.flags.redraw = true;
}

// 'z': the fetch restarts the POP interval's clock.
void fetch_mail(Reader& reader, IndexCommandRun& run) {
  fetch_mail_with_pop(reader, reader.paths.incoming_mailbox, reader.startup_flags.zero_exit > 0);
  if (reader.options.poptime != 0) reader.last_pop_check = std::time(nullptr);
  run.flags.redraw = true;
}

void escape_command_key(Reader& reader, IndexCommandRun& run) { escape_sequence(reader, run); }

constexpr std::string_view no_mail_in_folder = "No mail in folder!";
constexpr std::string_view no_mail_to_read = "No mail to read!";
constexpr std::string_view pop_title = "Fetch mail with POP";

using enum ScreenNeed;
using enum Needs;

// The rows name only the fields they set; the others keep their defaults.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// One row a command. The Commands list shows the rows with a menu line in the order here, then
// their second lines.
constexpr IndexCommand index_table[] = {
    {.key = ctrl('D'),
     .title = "Delete messages by pattern",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to delete!",
     .run = delete_by_pattern,
     .help = "^D = Mark for deletion all messages with the specified pattern."},
    {.key = 'b',
     .title = "Bounce message",
     .screen = announced,
     .hook = HOOK_BOUNCE,
     .needs = messages,
     .refusal = "No mail to bounce!",
     .run = bounce_message,
     .help = "b = Bounce (remail) a message to someone as if you have never seen it.",
     .menu = "Bounce Message"},
    {.key = 'd',
     .needs = messages,
     .refusal = "No mail to delete!",
     .run = delete_key,
     .help = "d = Mark the current message for future deletion.",
     .menu = "Delete"},
    {.key = '^',
     .needs = messages,
     .refusal = "No mail to delete!",
     .run = delete_key,
     .help = "^ = Toggle the Delete/Undelete status of the current message."},
    {.key = 'f',
     .title = "Forward",
     .screen = announced,
     .hook = HOOK_FORWARD,
     .silent = true,
     .needs = current_message,
     .refusal = "No mail to forward!",
     .run = forward_message,
     .help = "f = Forward the current message to someone, return address is yours.",
     .menu = "Forward"},
    {.key = 'j',
     .needs = current_message,
     .refusal = no_mail_in_folder,
     .run = step,
     .help = "j = Go to the next undeleted message.  This is the same as the DOWN arrow.",
     .menu = "Next"},
    {.key = 'o',
     .title = "Options",
     .screen = announced,
     .hook = HOOK_OPTIONS,
     .run = edit_options,
     .help = "o = Go to the options submenu.",
     .menu = "Options edit"},
    {.key = 'k',
     .needs = current_message,
     .refusal = no_mail_in_folder,
     .run = step,
     .help = "k = Go to the previous undeleted message.  This is the same as the UP arrow.",
     .menu = "Previous"},
    {.key = 'J',
     .needs = current_message,
     .refusal = no_mail_in_folder,
     .run = step,
     .help = "J = Go to the next message."},
    {.key = 'K',
     .needs = current_message,
     .refusal = no_mail_in_folder,
     .run = step,
     .help = "K = Go to the previous message."},
    {.key = 'p',
     .title = "Print Mail",
     .screen = announced,
     .hook = HOOK_PRINT,
     .silent = true,
     .needs = messages,
     .refusal = "No mail to print!",
     .run = print_mail,
     .help = "p = Print the current message or the tagged messages.",
     .menu = "Print Message(s)"},
    {.key = 'q',
     .title = "Quit",
     .screen = announced,
     .hook = HOOK_QUIT,
     .silent = true,
     .run = quit_command,
     .help = "q = Quit the mailer, asking about deletion, saving, etc.",
     .menu = "Quit"},
    {.key = 'Q',
     .title = "Quick quit",
     .screen = announced,
     .hook = HOOK_QUICK_QUIT,
     .silent = true,
     .run = quit_command,
     .help = "Q = Quick quit the mailer, save read, leave unread, delete deleted.",
     .menu = "Fast Quit"},
    {.key = ' ',
     .title = display_title,
     .screen = announced,
     .hook = HOOK_DISPLAY,
     .needs = current_message,
     .refusal = no_mail_to_read,
     .run = display,
     .help = "<space> = Display the current message.",
     .menu = "Read"},
    {.key = '\n',
     .title = display_title,
     .screen = announced,
     .hook = HOOK_DISPLAY,
     .needs = current_message,
     .refusal = no_mail_to_read,
     .run = display,
     .help = "<return> = Display the current message."},
    {.key = '\r',
     .title = display_title,
     .screen = announced,
     .hook = HOOK_DISPLAY,
     .needs = current_message,
     .refusal = no_mail_to_read,
     .run = display,
     .help = "<return> = Display the current message."},
    {.key = 'r',
     .title = "Reply to message",
     .screen = announced,
     .hook = HOOK_REPLY,
     .silent = true,
     .needs = current_message,
     .refusal = "No mail to reply to!",
     .run = reply_message,
     .help = "r = Reply to the message.  This only sends to the originator of the message.",
     .menu = "Reply"},
    {.key = '!',
     .title = "Run a command",
     .screen = text,
     .echo = true,
     .run = shell_command,
     .help = "! = Escape to the Unix shell of your choice, or just to enter commands.",
     .menu = "Run a command",
     .second_menu = "Dos Command"},
    {.key = 's',
     .title = "Save to folder",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to save!",
     .run = save_or_copy,
     .help = "s = Save current message or tagged messages to specified file.",
     .menu = "Save to folder"},
    {.key = '>',
     .title = "Save to folder",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to save!",
     .run = save_or_copy,
     .help = "> = Save current message or tagged messages to specified file."},
    {.key = 'C',
     .title = "Copy to folder",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to copy!",
     .run = save_or_copy,
     .help = "C = Copy current message or tagged messages to specified file."},
    {.key = 'm',
     .title = "Mail",
     .screen = announced,
     .hook = HOOK_MAIL,
     .silent = true,
     .run = mail,
     .help = "m = Create and send mail to the specified person or persons.",
     .menu = "Send"},
    {.key = 't',
     .needs = messages,
     .refusal = "No mail to tag!",
     .run = toggle_tag,
     .help = "t = Tag a message for further operations (or untag if tagged).",
     .menu = "Tag Message"},
    {.key = 'X',
     .title = "Quick Exit",
     .screen = announced,
     .hook = HOOK_QUICK_EXIT,
     .silent = true,
     .run = exit_quickly,
     .menu = "Fast Exit"},
    {.key = 'u',
     .needs = messages,
     .refusal = "No mail to mark as undeleted!",
     .run = undelete_key,
     .help = "u = Undelete - remove the deletion mark on the message.",
     .menu = "Undelete"},
    {.key = ctrl('L'), .run = redraw, .help = "^L = Rewrite the screen."},
    {.key = 0, .run = no_command},
    {.key = ctrl('Q'),
     .title = "Exit",
     .screen = announced,
     .hook = HOOK_EXIT,
     .silent = true,
     .run = exit_unchanged,
     .help = "Exit the mail system quickly."},
    {.key = 'x',
     .title = "Exit",
     .screen = announced,
     .hook = HOOK_EXIT,
     .silent = true,
     .run = exit_unchanged,
     .help = "x = Exit the mail system quickly."},
    {.key = -1, .run = end_of_input, .help = "Exit the mail system quickly."},
    {.key = ctrl('T'),
     .title = "Tag messages by pattern",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to tag!",
     .run = tag_by_pattern,
     .help = "^T = Tag all messages with the specified pattern."},
    {.key = ctrl('U'),
     .title = "Undelete messages by pattern",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to undelete!",
     .run = undelete_by_pattern},
    {.key = '=',
     .run = first_message,
     .help = "'=' = Go to the first message in the current folder."},
    {.key = '*', .run = last_message, .help = "* = Go to the last message in the current folder."},
    {.key = '+',
     .run = next_page,
     .help = "+ = Go to the next page of messages.  This is the same as the RIGHT arrow."},
    {.key = '-',
     .run = previous_page,
     .help = "- = Go to the previous page of messages.  This is the same as the LEFT arrow."},
    {.key = '/',
     .title = "Search",
     .screen = text,
     .run = search_folder,
     .help = "/ = Search for specified pattern in folder."},
    {.key = '|',
     .title = "Pipe message(s)",
     .screen = text,
     .echo = true,
     .needs = messages,
     .refusal = "No mail to pipe!",
     .run = pipe_to_command,
     .help = "| = Pipe the current message or tagged messages to the command specified."},
    {.key = '#',
     .title = "Message details",
     .screen = text,
     .needs = messages,
     .refusal = "No mail to check.",
     .run = message_details,
     .help = "# = Debug - display all information known about current message."},
    {.key = '@',
     .title = "Message details",
     .screen = text,
     .run = page_details,
     .help = "@ = Debug - display a summary of the messages on the header page."},
    {.key = '$',
     .title = "Resynchronize folder",
     .screen = announced,
     .hook = HOOK_RESYNC,
     .run = resync,
     .help = "$ = Force resynchronization of the current folder. This will purge deleted mail."},
    {.key = '%',
     .needs = current_message,
     .refusal = "No mail to get return address of!",
     .run = show_return_address,
     .help = "% = Debug - display the computed return address of the current message."},
    {.key = '<',
     .run = no_calendar,
     .help = "< = Scan current message for calendar entries (if enabled)."},
    {.key = 'e',
     .run = no_folder_editing,
     .help = "e = Invoke the editor on the entire folder, resynchronizing when done."},
    {.key = '?', .title = "Help", .screen = announced, .hook = HOOK_HELP, .run = one_key_help},
    {.key = 'a',
     .title = "Alias Menu",
     .screen = announced,
     .hook = HOOK_ALIAS,
     .run = aliases,
     .help = "a = Enter the alias sub-menu section.  Create and display aliases."},
    {.key = 'c',
     .title = "Change folder",
     .screen = announced,
     .hook = HOOK_CHANGE_FOLDER,
     .run = change_to_folder,
     .help = "c = Change folders, leaving the current folder as if 'quitting'."},
    {.key = 'g',
     .title = "Group reply",
     .screen = announced,
     .hook = HOOK_GROUP_REPLY,
     .needs = current_message,
     .refusal = "No mail to reply to!",
     .run = group_reply_message,
     .help = "g = Group reply not only to the sender, but to everyone who received msg."},
    {.key = 'h',
     .title = headers_title,
     .screen = announced_by_handler,
     .hook = HOOK_HEADERS,
     .run = display_with_headers,
     .help = "h = Display message with all Headers (ignore weedout list)."},
    {.key = 'l',
     .title = "Limit displayed messages by...",
     .screen = announced,
     .hook = HOOK_LIMIT,
     .run = limit_display,
     .help = "l = Limit displayed messages based on the specified criteria."},
    {.key = 'n',
     .title = "Next Message",
     .screen = announced,
     .hook = HOOK_NEXT,
     .silent = true,
     .needs = current_message,
     .refusal = no_mail_to_read,
     .run = display_then_next,
     .help = "n = Display the current message, then move current to next messge."},
    {.key = 'z',
     .title = pop_title,
     .screen = announced,
     .hook = HOOK_FETCH,
     .run = fetch_mail,
     .help = "z = Fetch new mail from your POP server."},
    {.key = 'Z',
     .title = pop_title,
     .screen = announced,
     .hook = HOOK_FETCH,
     .run = fetch_mail,
     .help = "Z = Fetch new mail from your POP server."},
    {.key = ctrl('N'),
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = step_thread,
     .help = "^N = Go to the first message of the next thread (sorted by thread)."},
    {.key = ctrl('P'),
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = step_thread,
     .help = "^P = Go to the first message of the previous thread (sorted by thread)."},
    {.key = 'P',
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = go_to_parent,
     .help = "P = Go to the message the current one replies to (its parent in the thread)."},
    {.key = 'v',
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = collapse_threads,
     .help = "v = Collapse the current thread to its first message, or expand it."},
    {.key = 'V',
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = collapse_threads,
     .help = "V = Collapse all threads to their first message, or expand them all."},
    {.key = 'D',
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = delete_thread,
     .help = "D = Mark every message of the current thread for deletion."},
    {.key = 'S',
     .title = "Save thread to folder",
     .screen = text,
     .needs = messages,
     .refusal = no_mail_in_folder,
     .run = save_thread,
     .help = "S = Save every message of the current thread to specified file."},
    {.key = escape_key, .run = escape_command_key},
    {.key = '1',
     .through = '9',
     .title = "New Current Message",
     .screen = text,
     .run = choose_by_number,
     .help = "<number> = Make specified number the current message."},
};
#pragma GCC diagnostic pop

// A row that asks for messages wants a folder that is not empty, and one that asks for
// current_message wants a current number of at least 1. A row that asks for nothing leaves the
// switch and is met.
bool needs_met(const Reader& reader, Needs needs) {
  switch (needs) {
    case messages:
      return !empty(reader);
    case current_message:
      return !no_current(reader);
    case nothing:
      break;
  }
  return true;
}

void run_key(Reader& reader, IndexCommandRun& run) {
  const IndexCommand* command = find_index_command(run.key);
  if (command == nullptr) {
    reader.screen.set_error("Unknown command. Use '?' for help.");
    return;
  }
  // Announcing comes before the check of needs, so a refused command has already given its title
  // to the front end. Rows marked text or announced_by_handler are not announced here: the first
  // draw without it and the second do it in their handler.
  if (command->screen == announced) announce(reader, command->title, command->hook);
  // The character lands where dispatch_command put the cursor. The redraw is asked for at once, so
  // the echoed key is also wiped when the command is refused just below.
  if (command->echo) {
    reader.screen.write_char(run.key);
    run.flags.redraw = true;
  }
  // Handlers count on this test. Several use folder.current - 1 as an index without looking again,
  // so a new row for such a handler must name the matching need.
  if (!needs_met(reader, command->needs)) {
    reader.screen.set_error(command->refusal);
    return;
  }
  command->run(reader, run);
}

void correct_current(Reader& reader) {
  FolderState& folder = reader.folder;
  // Handlers may shrink the folder, set a limit or store 0, so the number is brought back into
  // range here. If a limit shows messages 3, 7 and 12, a current number of 2 becomes 3 and 15
  // becomes 12. In an empty folder the result is 0, and the thread test at the end is then
  // skipped.
  if (folder.current < 1) {
    folder.current = first_visible(reader);
  } else if (folder.current > folder.message_count) {
    folder.current = last_visible(reader);
  } else if (limited(reader)) {
    if (folder.current < first_visible(reader))
      folder.current = first_visible(reader);
    else if (folder.current > last_visible(reader))
      folder.current = last_visible(reader);
  }
  // A message inside a collapsed thread is reached through its thread's first message.
  if (folder.current >= 1 && hidden_in_thread(reader, folder.current - 1))
    folder.current = thread_root(reader, folder.current - 1) + 1;
}

// Redraws the status columns of message n's index line when that line is on the screen.
void redraw_status(Reader& reader, int n) {
  // A message on another page has no line to update. Callers must pass the number of an existing
  // message, since the header is used below without a null test.
  if (!message_on_page(reader, n)) return;
  const MessageHeader& h = *reader.folder.message(n);
  int per_page = reader.headers_per_page;
  // The list starts on screen row 4. With 10 lines a page, the 13th visible message gives (13 - 1)
  // % 10 + 4 = 6, the third line of its page. The test of per_page avoids a remainder by zero.
  int row = per_page > 0 ? (visible_number(reader, n) - 1) % per_page + 4 : 4;
  // The current line is drawn in standout unless the arrow marks it. The rewritten columns must
  // match, or they would show as a gap in the bar.
  bool highlighted = n == reader.folder.current && !arrow_on(reader);
  TextScreen& screen = reader.screen;
  if (highlighted) screen.start_standout();
  screen.put_line(row, 2, status_letters(h.status));
  screen.put_line(row, 4, (h.status & TAGGED) ? "+" : " ");
  if (highlighted) screen.end_standout();
}

void redraw_menu(Reader& reader) {
  TextScreen& screen = reader.screen;
  // With the menu on, the area from seven rows above screen.lines down is cleared and filled
  // again. With it off there is no menu to restore, and clearing starts at four rows above, which
  // covers the prompt.
  if (menu_on(reader)) {
    screen.move_cursor(screen.lines - 7, 0);
    screen.clear_to_eos();
    show_menu(reader);
  } else {
    screen.move_cursor(screen.lines - 4, 0);
    screen.clear_to_eos();
  }
}

}  // namespace

bool matches(const IndexCommand& command, int key) {
  // A through of 0 marks a row for one key. The row for '1' through '9' accepts '5', since both
  // ends and all between belong to it.
  if (command.through == 0) return key == command.key;
  return key >= command.key && key <= command.through;
}

std::span<const IndexCommand> index_commands() { return index_table; }

// The first matching row wins, so a key must not be given a second row or fall inside an earlier
// range. The pointer leads into the constant table and stays valid for the whole run.
const IndexCommand* find_index_command(int key) {
  for (const IndexCommand& command : index_table)
    if (matches(command, key)) return &command;
  return nullptr;
}

bool screen_hook_is_silent(int code) {
  // The first announced row with the code decides, so rows that share a code, such as the three
  // for HOOK_DISPLAY, must agree on silent. Rows marked none or text are left out because their
  // hook field merely holds its default, HOOK_RESYNC: without that test the ^D row would answer
  // for the resync command. A code without a row is not silent.
  for (const IndexCommand& command : index_table)
    if (command.screen != none && command.screen != text && command.hook == code)
      return command.silent;
  return false;
}

int64_t folder_file_size(Reader& reader) {
  const FolderState& folder = reader.folder;
  platform::FileStat st;
  // An incoming mailbox that cannot be found counts as 0 bytes, since having no file there is an
  // ordinary state. Other folders go to file_size even when they are missing.
  if (folder.folder_type == INCOMING_MAILBOX && !platform::stat_file(folder.folder_name, st))
    return 0;
  return file_size(reader, folder.folder_name);
}

void delete_current(Reader& reader, bool set_only) {
  MessageHeader* h = reader.folder.message(reader.folder.current);
  if (!h) return;
  // With set_only the mark is set whatever it was. Without it a marked message loses the mark and
  // an unmarked one gains it.
  if (set_only || !(h->status & DELETED))
    h->status |= DELETED;
  else
    h->status &= ~DELETED;
  // The status letters on the index line are updated in place, which is why the delete, undelete
  // and tag keys raise no redraw flag for them.
  redraw_status(reader, reader.folder.current);
}

void undelete_current(Reader& reader) {
  MessageHeader* h = reader.folder.message(reader.folder.current);
  if (!h) return;
  h->status &= ~DELETED;
  redraw_status(reader, reader.folder.current);
}

void toggle_tag_current(Reader& reader) {
  MessageHeader* h = reader.folder.message(reader.folder.current);
  if (!h) return;
  h->status ^= TAGGED;
  redraw_status(reader, reader.folder.current);
}

int ask_message_number(Reader& reader, int first_digit) {
  TextScreen& screen = reader.screen;
  // The 24 characters of the prompt and the input field fit together: on 80 columns the text fills
  // columns 40 to 63 and typing starts at 65, one blank after it.
  screen.put_line(screen.lines - 3, screen.columns - 40, "Set current message to :");
  // The input line opens with the digit already typed, so pressing 1 and then 2 and Enter gives
  // 12. Any result but 0 from line_input is taken as cancelled and leaves the current message as
  // it was.
  std::string buffer(1, static_cast<char>(first_digit));
  if (screen.line_input(buffer, screen.lines - 3, screen.columns - 15, true, false) != 0)
    return reader.folder.current;
  return std::atoi(buffer.c_str());
}

void show_message_list_debug(Reader& reader) {
  FolderState& folder = reader.folder;
  TextScreen& screen = reader.screen;
  int per_page = reader.headers_per_page;
  screen.clear_screen();
  screen.set_raw(false);
  screen.put_line_fmt(0, 0, "Current message number = %d\t\t%d message(s) total\n", folder.current,
                      folder.message_count);
  screen.put_line_fmt(2, 0, "Header_page = %d           \t\t%d possible page(s)\n",
                      folder.header_page, per_page > 0 ? folder.message_count / per_page + 1 : 1);
  screen.put_line_fmt(4, 0, "\nCurrent mailfile is %s.\n\n", folder.folder_name.c_str());
  screen.write_at_cursor(
      "Num      From                 \tSubject                         Lines  Offset\n\r\n\r");
  // Page 2 with 10 lines a page starts at index 20. In a folder of 25 the loop stops after index
  // 24, and the messages are printed with their numbers 21 to 25.
  int first = folder.header_page * per_page;
  for (int i = first; i < first + per_page && i < folder.message_count; ++i) {
    const MessageHeader& h = *folder.headers[i];
    std::string from(h.from()), subject(h.subject());
    // The name and the subject are both padded and cut, to 16 and 40 characters, so that long ones
    // cannot push the later columns aside.
    screen.write_at_cursor("%3d  %-16.16s  %-40.40s  %4d  %lld\n\r", i + 1, from.c_str(),
                           subject.c_str(), h.lines, static_cast<long long>(h.offset));
  }
  // Raw mode is back on before the key is read, so that one keypress returns without Enter.
  screen.set_raw(true);
  screen.put_line(screen.lines, 0, "Press any key to return.");
  screen.read_key();
}

void show_message_debug(Reader& reader) {
  FolderState& folder = reader.folder;
  TextScreen& screen = reader.screen;
  const MessageHeader* h = folder.message(folder.current);
  if (!h) return;
  screen.clear_screen();
  screen.set_raw(false);
  // Turns a status flag into the 1 or 0 printed under its column.
  auto bit = [&](uint16_t flag) { return (h->status & flag) ? 1 : 0; };
  screen.write_at_cursor("\t\t\t----- Message %d -----\n\r\n\r\n\r\n\r", folder.current);
  // These four lines spell the flag names downwards, one column each. The bits printed below them
  // must stay in the same order, five in the first call and six in the second, or the values end
  // up under the wrong names.
  screen.write_at_cursor("Lines : %-5d\t\t\tStatus: A  C  D  E  F  N  O  P  T  U  V\n\r", h->lines);
  screen.write_at_cursor("            \t\t\t        c  o  e  x  o  e  l  r  a  r  i\n\r");
  screen.write_at_cursor("            \t\t\t        t  n  l  p  r  w  d  i  g  g  s\n\r");
  screen.write_at_cursor("            \t\t\t        n  f  d  d  m        v  d  n  i\n\r");
  screen.write_at_cursor("\n\rOffset: %lld\t\t\t        %d  %d  %d  %d  %d",
                         static_cast<long long>(h->offset), bit(ACTION), bit(CONFIDENTIAL),
                         bit(DELETED), bit(EXPIRED), bit(FORM_LETTER));
  screen.write_at_cursor("  %d  %d  %d  %d  %d  %d\n", bit(NEW), bit(UNREAD), bit(PRIVATE),
                         bit(TAGGED), bit(URGENT), bit(VISIBLE));
  // The stored month counts from 0, so 0 is printed as 1 for January.
  screen.write_at_cursor("\n\rReceived on: %d/%d/%d at %d:%02d\n\r", h->received_month + 1,
                         h->received_day, h->received_year, h->received_hour, h->received_minute);
  std::string dayname(h->dayname()), month(h->month()), day(h->day()), year(h->year()),
      time(h->time()), from(h->from()), subject(h->subject()), to(h->to()),
      message_id(h->message_id()), mailx(h->mailx_status());
  screen.write_at_cursor("Message sent on: %s, %s %s, %s at %s\n\r", dayname.c_str(), month.c_str(),
                         day.c_str(), year.c_str(), time.c_str());
  screen.write_at_cursor("From: %s\n\rSubject: %s", from.c_str(), subject.c_str());
  screen.write_at_cursor("\n\rPrimary Recipient: %s\nInternal Index Reference Number = %d\n\r",
                         to.c_str(), h->index_number);
  screen.write_at_cursor("Message-ID: %s\n\r", message_id.empty() ? "<none>" : message_id.c_str());
  screen.write_at_cursor("Status: %s\n\r", mailx.c_str());
  screen.set_raw(true);
  screen.put_line(screen.lines, 0, "Please Press any key to return.");
  screen.read_key();
}

void dispatch_command(Reader& reader, int key) {
  // The old error is cleared before the command runs, not after, so that a message set by the
  // handler is still there when the work is done.
  reader.screen.clear_error();
  reader.screen.move_cursor(reader.screen.lines - 3, 9);
  IndexCommandRun run{key, {}};
  run_key(reader, run);
  if (run.flags.redraw) show_index_screen(reader);
  // The correction comes after the handler, which may have left the current number out of range,
  // and before repaint_index, so that the repainted index marks the corrected message.
  correct_current(reader);
  if (run.flags.page_changed) reader.front_end().repaint_index();
  // The menu area is restored last, on top of whatever the redraws above have drawn.
  if (run.flags.menu_redraw) redraw_menu(reader);
}

}  // namespace orv
