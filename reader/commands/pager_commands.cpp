#include "reader/commands/pager_commands.h"

#include <string>
#include <string_view>

#include "reader/compose/compose.h"
#include "reader/compose/returnadd.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/help_screens.h"
#include "reader/core/index_screen.h"
#include "reader/core/pager.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/ops/leavembox.h"
#include "reader/ops/print.h"
#include "reader/ops/save.h"
#include "reader/ops/shell.h"
#include "reader/screen/colours.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

constexpr const char* menu_rule =
    "-----------------------------------------------------------------------------\n";

bool menu_on() { return startup_flags.menu_shown != 0 && options.menu != 0; }

int show_other(int index) {
  if (index < 0) return 0;
  folder_state.current = index + 1;
  return show_message(shared_reader(), folder_state.current);
}

void pager_menu(std::string_view title) {
  move_cursor(LINES - 4, 0);
  clear_to_eos();
  put_line(LINES - 4, 0, menu_rule);
  put_line(LINES - 3, 0, "Command: ");
  write_colour(ColourRole::menu);
  put_line(LINES - 3, 45, "(Use 'i' to return to index.)");
  write_colour(ColourRole::normal);
  move_cursor(LINES - 2, 0);
  clear_to_eos();
  put_line(LINES - 3, 9, title);
}

}  // namespace

void pager_loop(bool weeding) {
  int key = show_message_with(shared_reader(), folder_state.current, weeding);
  while (key != 0) key = pager_command(key);
}

int pager_command(int key) {
  FolderState& fs = folder_state;
  MessageHeader* h = fs.message(fs.current);
  if (h == nullptr || key <= 0) return 0;
  clear_error();
  bool titled = false;
  switch (key) {
    case '\n':
    case '\r':
      return show_message(shared_reader(), fs.current);
    case ' ':
    case 'j':
    case 'n':
      return show_other(next_message(shared_reader(), fs.current - 1, true));
    case 'k':
      return show_other(previous_message(shared_reader(), fs.current - 1, true));
    case 'J':
      return show_other(next_message(shared_reader(), fs.current - 1, false));
    case 'K':
      return show_other(previous_message(shared_reader(), fs.current - 1, false));
    case escape_key: {
      if (!key_sequence_pending()) return 0;  // Esc alone: back to the index, as 'i'
      int c = read_key();
      if (c == '[' || c == 'O') c = read_key();
      if (c == 'A') return show_other(previous_message(shared_reader(), fs.current - 1, true));
      if (c == 'B') return show_other(next_message(shared_reader(), fs.current - 1, true));
      return 0;
    }
    case '!':
      pager_menu("System call");
      titled = true;
      shell_escape();
      break;
    case '%': {
      pager_menu("Display return address");
      titled = true;
      std::string address;
      get_return_address(address, fs.current - 1);
      set_error(address);
      break;
    }
    case '<':
      set_error("Can't scan for calendar entries!");
      break;
    case 's':
    case '>':
    case 'C': {
      bool is_save = key != 'C';
      pager_menu(is_save ? "Save" : "Copy");
      titled = true;
      int redraw_out = 0;
      if (save_messages(redraw_out, true, is_save) == 1 && is_save && options.resolve)
        return show_other(next_message(shared_reader(), fs.current - 1, true));
      break;
    }
    case '?':
      key_help(HelpContext::pager);
      pager_menu("");
      titled = true;
      break;
    case 'b':
      pager_menu("Bounce message");
      titled = true;
      bounce();
      break;
    case 'd':
      h->status |= DELETED;
      if (options.resolve) return show_other(next_message(shared_reader(), fs.current - 1, true));
      set_error("Message marked for deletion.");
      break;
    case 'f':
      pager_menu("Forward message");
      titled = true;
      forward();
      break;
    case 'g':
      pager_menu("Group reply");
      titled = true;
      group_reply();
      break;
    case 'h':
      return show_message_unweeded(shared_reader(), fs.current);
    case 'i':
    case 'q':
      return 0;
    case 'm':
      pager_menu("Mail message");
      titled = true;
      send_message("", "", "", false, false);
      break;
    case 'p':
      pager_menu("Print message");
      titled = true;
      if (print_messages() == 1) set_error("Queued for printing.");
      break;
    case 'r':
      pager_menu("Reply to message");
      titled = true;
      reply();
      break;
    case 't':
      h->status ^= TAGGED;
      set_error((h->status & TAGGED) ? "Message tagged." : "Message untagged.");
      break;
    case 'u':
      h->status &= ~DELETED;
      if (options.resolve) return show_other(next_message(shared_reader(), fs.current - 1, false));
      set_error("Message undeleted.");
      break;
    case 'x':
      pager_menu("Exit");
      titled = true;
      exit_without_changes();
      break;
    default:
      write_char('\a');
  }
  if (titled && menu_on()) {
    put_line(LINES - 3, 0, "Command: ");
    put_line(LINES - 3, 45, "(Use 'i' to return to index.)");
    put_centred(LINES, error_text);
    move_cursor(LINES - 3, 9);
  } else {
    move_cursor(LINES, 0);
    clear_to_eol();
    start_standout();
    write_text(error_text + " Command ('i' to return to index): ");
    end_standout();
  }
  return read_key();
}

}  // namespace orv
