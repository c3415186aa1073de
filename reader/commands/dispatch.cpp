#include "reader/commands/dispatch.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fs/dos_fs.h"
#include "reader/commands/pager_commands.h"
#include "reader/compose/alias_menu.h"
#include "reader/compose/compose.h"
#include "reader/compose/returnadd.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/help_screens.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/core/startup.h"
#include "reader/core/thread_view.h"
#include "reader/ops/leavembox.h"
#include "reader/ops/limit.h"
#include "reader/ops/options_editor.h"
#include "reader/ops/pattern.h"
#include "reader/ops/pop_fetch.h"
#include "reader/ops/print.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/ops/sort.h"
#include "reader/screen/keys.h"
#include "reader/screen/line_input.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

struct DispatchFlags {
  bool redraw = false;
  bool menu_redraw = false;
  bool page_changed = false;
};

FolderState& f() { return folder_state; }
bool empty() { return f().message_count < 1; }
bool no_current() { return f().current < 1; }
bool limited() { return f().selected > 0; }
bool menu_on() { return startup_flags.menu_shown != 0 && options.menu != 0; }
bool arrow_on() { return startup_flags.arrow_cursor > 0 || options.arrow != 0; }

void hook(std::string_view title, int code) { front_end().screen_hook(title, code); }

// 'z': the fetch restarts the POP interval's clock.
void fetch_mail(bool quiet) {
  fetch_mail_with_pop(reader_paths.incoming_mailbox, quiet);
  if (options.poptime != 0) last_pop_check = std::time(nullptr);
}

void set_page(DispatchFlags& flags) {
  if (page_of_message(shared_reader(), f().current) == 2) flags.page_changed = true;
}

int first_visible() {
  if (empty()) return 0;
  return limited() ? message_of_visible(shared_reader(), 1) + 1 : 1;
}

int last_visible() {
  if (empty()) return 0;
  if (!limited()) return f().message_count;
  int index = previous_message(shared_reader(), f().message_count, false);
  return index < 0 ? 0 : index + 1;
}

// The first message of the current page, counted among the visible ones under a limit.
int first_of_page() {
  int k = f().header_page * headers_per_page + 1;
  return limited() ? message_of_visible(shared_reader(), k) + 1 : k;
}

void move_to(int index, DispatchFlags& flags) {
  f().current = index + 1;
  set_page(flags);
}

void step(int key, DispatchFlags& flags) {
  bool down = key == 'j' || key == 'J';
  bool skip_deleted = key == 'j' || key == 'k';
  if (no_current()) {
    set_error("No mail in folder!");
    return;
  }
  int index = down ? next_message(shared_reader(), f().current - 1, skip_deleted)
                   : previous_message(shared_reader(), f().current - 1, skip_deleted);
  if (index < 0) {
    set_error(
        down ? (skip_deleted ? "No more undeleted messages below." : "No more messages below.")
             : (skip_deleted ? "No more undeleted messages above." : "No more messages above."));
    return;
  }
  move_to(index, flags);
}

void next_page(DispatchFlags& flags) {
  int count = limited() ? f().selected : f().message_count;
  if ((f().header_page + 1) * headers_per_page >= count) {
    set_error("Already on last page.");
    return;
  }
  ++f().header_page;
  flags.page_changed = true;
  if (options.movepage) f().current = first_of_page();
}

void previous_page(DispatchFlags& flags) {
  if (f().header_page <= 0) {
    set_error("Already on first page.");
    return;
  }
  --f().header_page;
  flags.page_changed = true;
  if (options.movepage) f().current = first_of_page();
}

void choose_by_number(int digit, DispatchFlags& flags) {
  put_line(LINES - 3, 9, "New Current Message");
  int n = ask_message_number(digit);
  if (n > f().message_count) {
    set_error("Not that many messages.");
    return;
  }
  if (limited() && n >= 1 && !(f().message(n)->status & VISIBLE)) {
    set_error("Message not in limited display.");
    return;
  }
  f().current = n;
  set_page(flags);
}

void move_to_next_undeleted(DispatchFlags& flags) {
  int index = next_message(shared_reader(), f().current - 1, true);
  if (index >= 0) f().current = index + 1;
  set_page(flags);
}

void save_or_copy(int key, DispatchFlags& flags) {
  bool copy = key == 'C';
  if (empty()) {
    show_error("No mail to %s!", copy ? "copy" : "save");
    return;
  }
  put_line_fmt(LINES - 3, 9, "%s to folder", copy ? "Copy" : "Save");
  put_line(LINES - 3, COLUMNS - 40, "(Use '?' to list your folders)");
  int redraw_out = 0;
  if (save_messages(redraw_out, false, !copy) == 1 && !copy && options.resolve)
    move_to_next_undeleted(flags);
  if (redraw_out) flags.redraw = true;
  move_cursor(LINES - 2, 0);
  clear_to_eol();
}

// The thread commands work on the index sorted by thread; each refuses otherwise.
bool threads_ready() {
  if (empty()) {
    set_error("No mail in folder!");
    return false;
  }
  if (!threads_shown(shared_reader())) {
    set_error("Not sorted by thread. Use 'o' and S)orting criteria: Message Threads.");
    return false;
  }
  return true;
}

bool in_limit_shown(int index) {
  return !limited() || (f().headers[size_t(index)]->status & VISIBLE) != 0;
}

// Ctrl-N, Ctrl-P: the first message of the next or previous thread (inside the limit).
void step_thread(bool down, DispatchFlags& flags) {
  if (!threads_ready()) return;
  int index = f().current - 1;
  do {
    index = down ? next_thread(shared_reader(), index) : previous_thread(shared_reader(), index);
  } while (index >= 0 && !in_limit_shown(index));
  if (index < 0) {
    set_error(down ? "No more threads below." : "No more threads above.");
    return;
  }
  move_to(index, flags);
}

// 'P': the message the current one replies to.
void go_to_parent(DispatchFlags& flags) {
  if (!threads_ready()) return;
  int parent = thread_parent(shared_reader(), f().current - 1);
  if (parent < 0) {
    set_error("This message starts its thread.");
    return;
  }
  move_to(parent, flags);
}

// 'v' one thread, 'V' every thread: collapsed to their first message, or expanded again.
void collapse_threads(bool all, DispatchFlags& flags) {
  if (!threads_ready()) return;
  int index = f().current - 1;
  if (all) {
    set_all_threads(shared_reader(), !any_thread_collapsed(shared_reader()));
  } else if (!toggle_thread(shared_reader(), index) &&
             thread_end(shared_reader(), index) - thread_root(shared_reader(), index) == 1) {
    set_error("This thread has only one message.");
    return;
  }
  if (hidden_in_thread(shared_reader(), index)) move_to(thread_root(shared_reader(), index), flags);
  flags.page_changed = true;
}

// 'D': every message of the current thread marked for deletion.
void delete_thread(DispatchFlags& flags) {
  if (!threads_ready()) return;
  int root = thread_root(shared_reader(), f().current - 1),
      end = thread_end(shared_reader(), f().current - 1);
  for (int i = root; i < end; ++i) f().headers[size_t(i)]->status |= DELETED;
  show_error("%d message%s marked for deletion.", end - root, end - root == 1 ? "" : "s");
  flags.page_changed = true;
  if (options.resolve) {
    int next = next_message(shared_reader(), end - 1, true);
    if (next >= 0) move_to(next, flags);
  }
}

// 'S': the current thread saved as the tagged messages are; other tags are kept for later.
void save_thread(DispatchFlags& flags) {
  if (!threads_ready()) return;
  FolderState& fs = f();
  int root = thread_root(shared_reader(), fs.current - 1),
      end = thread_end(shared_reader(), fs.current - 1);
  std::vector<uint8_t> tagged(size_t(fs.message_count));
  for (int i = 0; i < fs.message_count; ++i) {
    uint16_t& status = fs.headers[size_t(i)]->status;
    tagged[size_t(i)] = (status & TAGGED) != 0;
    bool in_thread = i >= root && i < end;
    status = in_thread ? uint16_t(status | TAGGED) : uint16_t(status & ~TAGGED);
  }
  put_line(LINES - 3, 9, "Save thread to folder");
  put_line(LINES - 3, COLUMNS - 40, "(Use '?' to list your folders)");
  int redraw_out = 0;
  int saved = save_messages(redraw_out, false, true);
  for (int i = 0; i < fs.message_count; ++i) {
    uint16_t& status = fs.headers[size_t(i)]->status;
    bool in_thread = i >= root && i < end;
    // A saved message has lost its tag; one that was not saved gets back what it had.
    if (in_thread && saved == 1) continue;
    status = tagged[size_t(i)] ? uint16_t(status | TAGGED) : uint16_t(status & ~TAGGED);
  }
  if (saved == 1 && options.resolve) {
    int next = next_message(shared_reader(), end - 1, true);
    if (next >= 0) move_to(next, flags);
  }
  flags.page_changed = true;
  if (redraw_out) flags.redraw = true;
  move_cursor(LINES - 2, 0);
  clear_to_eol();
}

void quit_command(bool quick) {
  hook(quick ? "Quick quit" : "Quit", quick ? HOOK_QUICK_QUIT : HOOK_QUIT);
  if (folder_file_size() != f().mailfile_size) {
    set_error(quick ? "New Mail!  Quick Quit cancelled..." : "New Mail!  Quit cancelled...");
    return;
  }
  quit(!quick);
}

void show_current(bool weeding, DispatchFlags& flags) {
  if (no_current()) {
    set_error("No mail to read!");
    return;
  }
  pager_loop(weeding);
  flags.redraw = true;
  set_page(flags);
}

// Maps the final character of an escape sequence to a command key; 0 when it means nothing.
int escape_command(int c) {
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
  if (startup_flags.keypad > 0 || options.keypad) {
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

void run_key(int key, DispatchFlags& flags);

void escape_sequence(DispatchFlags& flags) {
  // Esc alone is no command; waiting for the rest of a sequence would take the next key.
  if (!key_sequence_pending()) return;
  int c = read_key();
  if (c == '[' || c == 'O') c = read_key();
  if (int command = escape_command(c)) {
    run_key(command, flags);
    return;
  }
  put_line_fmt(LINES - 3, 9, "%c%c", 27, c);
  if (c >= '1' && c <= '9')
    choose_by_number(c, flags);
  else
    set_error("Unknown command. Use '?' for help.");
}

void run_key(int key, DispatchFlags& flags) {
  FolderState& fs = f();
  switch (key) {
    case ctrl('D'):
      if (empty())
        set_error("No mail to delete!");
      else if (mark_by_pattern(DELETED) && options.resolve)
        move_to_next_undeleted(flags);
      break;
    case 'd':
    case '^':
      if (empty()) {
        set_error("No mail to delete!");
        break;
      }
      delete_current(key == 'd');
      if (options.resolve) move_to_next_undeleted(flags);
      break;
    case '\n':
    case '\r':
    case ' ':
      hook("Display message", HOOK_DISPLAY);
      show_current(options.weed != 0, flags);
      break;
    case ctrl('L'):
      flags.redraw = true;
      break;
    case 0:
      break;
    case ctrl('Q'):
    case 'x':
      hook("Exit", HOOK_EXIT);
      exit_without_changes();
      break;
    case 't':
      if (empty())
        set_error("No mail to tag!");
      else
        toggle_tag_current();
      break;
    case ctrl('T'):
      if (empty())
        set_error("No mail to tag!");
      else
        mark_by_pattern(TAGGED);
      break;
    case ctrl('U'):
      if (empty())
        set_error("No mail to undelete!");
      else
        mark_by_pattern(0);
      break;
    case 'u':
      if (empty()) {
        set_error("No mail to mark as undeleted!");
        break;
      }
      undelete_current();
      if (options.resolve) {
        int index = next_message(shared_reader(), fs.current - 1, false);
        if (index >= 0) fs.current = index + 1;
        set_page(flags);
      }
      break;
    case 'j':
    case 'k':
    case 'J':
    case 'K':
      step(key, flags);
      break;
    case '=':
      fs.current = first_visible();
      set_page(flags);
      break;
    case '*':
      fs.current = last_visible();
      set_page(flags);
      break;
    case '+':
      next_page(flags);
      break;
    case '-':
      previous_page(flags);
      break;
    case '/':
      if (search_pattern())
        set_page(flags);
      else
        set_error("pattern not found!");
      break;
    case '!':
      write_char('!');
      shell_escape();
      flags.redraw = true;
      break;
    case '|':
      write_char('|');
      if (empty())
        set_error("No mail to pipe!");
      else
        pipe_messages();
      flags.redraw = true;
      break;
    case '#':
      if (empty()) {
        set_error("No mail to check.");
        break;
      }
      show_message_debug();
      flags.redraw = true;
      break;
    case '@':
      show_message_list_debug();
      flags.redraw = true;
      break;
    case '$':
      hook("Resynchronize folder", HOOK_RESYNC);
      if (resynchronise() == 1) flags.redraw = true;
      break;
    case '%': {
      std::string address;
      if (no_current()) {
        set_error("No mail to get return address of!");
      } else {
        get_return_address(address, fs.current - 1);
        char shown[80];
        std::snprintf(shown, sizeof shown, "%.78s", address.c_str());
        move_cursor(LINES, 0);
        clear_to_eol();
        put_centred(LINES, shown);
        // The terminal is not up for this one-line answer: the folder box lists it.
        set_error(shown);
      }
      break;
    }
    case '<':
      set_error("Sorry. Calendar function disabled.");
      break;
    case 'e':
      set_error("Folder editing isn't configured in this version of ORV.");
      break;
    case 's':
    case '>':
    case 'C':
      save_or_copy(key, flags);
      break;
    case '?':
      hook("Help", HOOK_HELP);
      if (key_help(HelpContext::index) == 1)
        flags.redraw = true;
      else
        flags.menu_redraw = true;
      break;
    case 'a':
      hook("Alias Menu", HOOK_ALIAS);
      if (alias_menu() != 0)
        flags.redraw = true;
      else
        flags.menu_redraw = true;
      break;
    case 'b':
      hook("Bounce message", HOOK_BOUNCE);
      if (empty())
        set_error("No mail to bounce!");
      else if (bounce() != 0)
        flags.menu_redraw = true;
      break;
    case 'c':
      hook("Change folder", HOOK_CHANGE_FOLDER);
      if (change_folder() == 1) flags.redraw = true;
      break;
    case 'f':
      hook("Forward", HOOK_FORWARD);
      if (no_current())
        set_error("No mail to forward!");
      else if (forward() != 0)
        flags.redraw = true;
      break;
    case 'g':
      hook("Group reply", HOOK_GROUP_REPLY);
      if (no_current())
        set_error("No mail to reply to!");
      else if (fs.message(fs.current)->status & FORM_LETTER)
        set_error("Can't group reply to a Form!!");
      else if (group_reply() != 0)
        flags.redraw = true;
      break;
    case 'h':
      hook(options.weed ? "Message with headers..." : "Display message", HOOK_HEADERS);
      show_current(false, flags);
      break;
    case 'l':
      hook("Limit displayed messages by...", HOOK_LIMIT);
      clear_error();
      if (limit_messages()) {
        set_page(flags);
        flags.redraw = true;
      } else {
        flags.menu_redraw = true;
      }
      break;
    case 'm':
      hook("Mail", HOOK_MAIL);
      if (send_message("", "", "", false, false) != 0) flags.redraw = true;
      break;
    case 'n':
      hook("Next Message", HOOK_NEXT);
      if (no_current()) {
        set_error("No mail to read!");
        break;
      }
      show_message(shared_reader(), fs.current);
      flags.redraw = true;
      if (fs.current < fs.message_count) ++fs.current;
      set_page(flags);
      break;
    case 'o':
      hook("Options", HOOK_OPTIONS);
      switch (options_editor(&apply_sort_order)) {
        case 1:
          set_page(flags);
          break;
        case -1:
          quick_exit();
      }
      flags.redraw = true;
      break;
    case 'p':
      hook("Print Mail", HOOK_PRINT);
      if (empty()) {
        set_error("No mail to print!");
      } else {
        print_messages();
        flags.redraw = true;
      }
      break;
    case 'q':
      quit_command(false);
      break;
    case 'Q':
      quit_command(true);
      break;
    case 'r':
      hook("Reply to message", HOOK_REPLY);
      if (no_current())
        set_error("No mail to reply to!");
      else if (reply() != 0)
        flags.redraw = true;
      break;
    case 'X':
      hook("Quick Exit", HOOK_QUICK_EXIT);
      quick_exit();
    case -1:
      normal_exit();
    case 'z':
    case 'Z':
      hook("Fetch mail with POP", HOOK_FETCH);
      fetch_mail(startup_flags.zero_exit > 0);
      flags.redraw = true;
      break;
    case ctrl('N'):
    case ctrl('P'):
      step_thread(key == ctrl('N'), flags);
      break;
    case 'P':
      go_to_parent(flags);
      break;
    case 'v':
    case 'V':
      collapse_threads(key == 'V', flags);
      break;
    case 'D':
      delete_thread(flags);
      break;
    case 'S':
      save_thread(flags);
      break;
    case escape_key:
      escape_sequence(flags);
      break;
    default:
      if (key >= '1' && key <= '9')
        choose_by_number(key, flags);
      else
        set_error("Unknown command. Use '?' for help.");
  }
}

void correct_current() {
  FolderState& fs = f();
  if (fs.current < 1) {
    fs.current = first_visible();
  } else if (fs.current > fs.message_count) {
    fs.current = last_visible();
  } else if (limited()) {
    if (fs.current < first_visible())
      fs.current = first_visible();
    else if (fs.current > last_visible())
      fs.current = last_visible();
  }
  // A message inside a collapsed thread is reached through its thread's first message.
  if (fs.current >= 1 && hidden_in_thread(shared_reader(), fs.current - 1))
    fs.current = thread_root(shared_reader(), fs.current - 1) + 1;
}

// Redraws the status columns of message n's index line when that line is on the screen.
void redraw_status(int n) {
  if (!message_on_page(shared_reader(), n)) return;
  const MessageHeader& h = *f().message(n);
  int row =
      headers_per_page > 0 ? (visible_number(shared_reader(), n) - 1) % headers_per_page + 4 : 4;
  bool highlighted = n == f().current && !arrow_on();
  if (highlighted) start_standout();
  put_line(row, 2, status_letters(h.status));
  put_line(row, 4, (h.status & TAGGED) ? "+" : " ");
  if (highlighted) end_standout();
}

}  // namespace

bool screen_hook_is_silent(int code) {
  return code == HOOK_FORWARD || code == HOOK_MAIL || code == HOOK_NEXT ||
         (code >= HOOK_PRINT && code <= HOOK_EXIT);
}

int64_t folder_file_size() {
  const FolderState& fs = f();
  platform::FileStat st;
  if (fs.folder_type == INCOMING_MAILBOX && !platform::stat_file(fs.folder_name, st)) return 0;
  return file_size(shared_reader().screen, fs.folder_name);
}

void delete_current(bool set_only) {
  MessageHeader* h = f().message(f().current);
  if (!h) return;
  if (set_only || !(h->status & DELETED))
    h->status |= DELETED;
  else
    h->status &= ~DELETED;
  redraw_status(f().current);
}

void undelete_current() {
  MessageHeader* h = f().message(f().current);
  if (!h) return;
  h->status &= ~DELETED;
  redraw_status(f().current);
}

void toggle_tag_current() {
  MessageHeader* h = f().message(f().current);
  if (!h) return;
  h->status ^= TAGGED;
  redraw_status(f().current);
}

int ask_message_number(int first_digit) {
  put_line(LINES - 3, COLUMNS - 40, "Set current message to :");
  std::string buffer(1, static_cast<char>(first_digit));
  if (line_input(buffer, LINES - 3, COLUMNS - 15, true, false) != 0) return f().current;
  return std::atoi(buffer.c_str());
}

void show_message_list_debug() {
  FolderState& fs = f();
  clear_screen();
  set_raw(false);
  put_line_fmt(0, 0, "Current message number = %d\t\t%d message(s) total\n", fs.current,
               fs.message_count);
  put_line_fmt(2, 0, "Header_page = %d           \t\t%d possible page(s)\n", fs.header_page,
               headers_per_page > 0 ? fs.message_count / headers_per_page + 1 : 1);
  put_line_fmt(4, 0, "\nCurrent mailfile is %s.\n\n", fs.folder_name.c_str());
  write_at_cursor(
      "Num      From                 \tSubject                         Lines  Offset\n\r\n\r");
  int first = fs.header_page * headers_per_page;
  for (int i = first; i < first + headers_per_page && i < fs.message_count; ++i) {
    const MessageHeader& h = *fs.headers[i];
    std::string from(h.from()), subject(h.subject());
    write_at_cursor("%3d  %-16.16s  %-40.40s  %4d  %lld\n\r", i + 1, from.c_str(), subject.c_str(),
                    h.lines, static_cast<long long>(h.offset));
  }
  set_raw(true);
  put_line(LINES, 0, "Press any key to return.");
  read_key();
}

void show_message_debug() {
  FolderState& fs = f();
  const MessageHeader* h = fs.message(fs.current);
  if (!h) return;
  clear_screen();
  set_raw(false);
  auto bit = [&](uint16_t flag) { return (h->status & flag) ? 1 : 0; };
  write_at_cursor("\t\t\t----- Message %d -----\n\r\n\r\n\r\n\r", fs.current);
  write_at_cursor("Lines : %-5d\t\t\tStatus: A  C  D  E  F  N  O  P  T  U  V\n\r", h->lines);
  write_at_cursor("            \t\t\t        c  o  e  x  o  e  l  r  a  r  i\n\r");
  write_at_cursor("            \t\t\t        t  n  l  p  r  w  d  i  g  g  s\n\r");
  write_at_cursor("            \t\t\t        n  f  d  d  m        v  d  n  i\n\r");
  write_at_cursor("\n\rOffset: %lld\t\t\t        %d  %d  %d  %d  %d",
                  static_cast<long long>(h->offset), bit(ACTION), bit(CONFIDENTIAL), bit(DELETED),
                  bit(EXPIRED), bit(FORM_LETTER));
  write_at_cursor("  %d  %d  %d  %d  %d  %d\n", bit(NEW), bit(UNREAD), bit(PRIVATE), bit(TAGGED),
                  bit(URGENT), bit(VISIBLE));
  write_at_cursor("\n\rReceived on: %d/%d/%d at %d:%02d\n\r", h->received_month + 1,
                  h->received_day, h->received_year, h->received_hour, h->received_minute);
  std::string dayname(h->dayname()), month(h->month()), day(h->day()), year(h->year()),
      time(h->time()), from(h->from()), subject(h->subject()), to(h->to()),
      message_id(h->message_id()), mailx(h->mailx_status());
  write_at_cursor("Message sent on: %s, %s %s, %s at %s\n\r", dayname.c_str(), month.c_str(),
                  day.c_str(), year.c_str(), time.c_str());
  write_at_cursor("From: %s\n\rSubject: %s", from.c_str(), subject.c_str());
  write_at_cursor("\n\rPrimary Recipient: %s\nInternal Index Reference Number = %d\n\r", to.c_str(),
                  h->index_number);
  write_at_cursor("Message-ID: %s\n\r", message_id.empty() ? "<none>" : message_id.c_str());
  write_at_cursor("Status: %s\n\r", mailx.c_str());
  set_raw(true);
  put_line(LINES, 0, "Please Press any key to return.");
  read_key();
}

int dispatch_command(int key) {
  clear_error();
  move_cursor(LINES - 3, 9);
  DispatchFlags flags;
  run_key(key, flags);
  if (flags.redraw) show_index_screen(shared_reader());
  correct_current();
  if (flags.page_changed) front_end().repaint_index();
  if (flags.menu_redraw) {
    if (menu_on()) {
      move_cursor(LINES - 7, 0);
      clear_to_eos();
      show_menu(shared_reader());
    } else {
      move_cursor(LINES - 4, 0);
      clear_to_eos();
    }
  }
  return 1;
}

}  // namespace orv
