#include "reader/core/help_screens.h"

#include <memory>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_path.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/screen/keys.h"
#include "reader/screen/messages.h"
#include "reader/screen/screen.h"

namespace orv {

namespace {

constexpr std::string_view unknown_key = "Unknown command.  Use '?' for a list of commands.";
constexpr std::string_view help_instruction =
    "Press the key you want help for, '?' for a key list, or '.' to exit help";
constexpr size_t help_line_limit = 255;

struct KeyHelp {
  int key;
  std::string_view index;  // empty: unknown in the index
  std::string_view pager;  // empty: unknown in the pager
};

constexpr std::string_view same = "=";  // the pager says what the index says

constexpr KeyHelp key_helps[] = {
    {ctrl('D'), "^D = Mark for deletion all messages with the specified pattern.", ""},
    {'\r', "<return> = Display the current message.",
     "<return> = Display current message, or (builtin pager only) scroll forward."},
    {'\n', "<return> = Display the current message.",
     "<return> = Display current message, or (builtin pager only) scroll forward."},
    {ctrl('L'), "^L = Rewrite the screen.", ""},
    {ctrl('Q'), "Exit the mail system quickly.", ""},
    {-1, "Exit the mail system quickly.", ""},
    {ctrl('T'), "^T = Tag all messages with the specified pattern.", ""},
    {ctrl('N'), "^N = Go to the first message of the next thread (sorted by thread).", ""},
    {ctrl('P'), "^P = Go to the first message of the previous thread (sorted by thread).", ""},
    {'D', "D = Mark every message of the current thread for deletion.", ""},
    {'P', "P = Go to the message the current one replies to (its parent in the thread).", ""},
    {'S', "S = Save every message of the current thread to specified file.", ""},
    {'V', "V = Collapse all threads to their first message, or expand them all.", ""},
    {'v', "v = Collapse the current thread to its first message, or expand it.", ""},
    {' ', "<space> = Display the current message.",
     "<space> = Display next screen of current message (or first screen of next)."},
    {'!', "! = Escape to the Unix shell of your choice, or just to enter commands.", same},
    {'#', "# = Debug - display all information known about current message.", ""},
    {'$', "$ = Force resynchronization of the current folder. This will purge deleted mail.", ""},
    {'%', "% = Debug - display the computed return address of the current message.", same},
    {'*', "* = Go to the last message in the current folder.", ""},
    {'+', "+ = Go to the next page of messages.  This is the same as the RIGHT arrow.", ""},
    {'-', "- = Go to the previous page of messages.  This is the same as the LEFT arrow.", ""},
    {'/', "/ = Search for specified pattern in folder.", ""},
    {'<', "< = Scan current message for calendar entries (if enabled).", same},
    {'=', "'=' = Go to the first message in the current folder.", ""},
    {'>', "> = Save current message or tagged messages to specified file.", same},
    {'@', "@ = Debug - display a summary of the messages on the header page.", ""},
    {'C', "C = Copy current message or tagged messages to specified file.", same},
    {'J', "J = Go to the next message.", same},
    {'K', "K = Go to the previous message.", same},
    {'Q', "Q = Quick quit the mailer, save read, leave unread, delete deleted.", ""},
    {'^', "^ = Toggle the Delete/Undelete status of the current message.", ""},
    {'a', "a = Enter the alias sub-menu section.  Create and display aliases.", ""},
    {'b', "b = Bounce (remail) a message to someone as if you have never seen it.", same},
    {'c', "c = Change folders, leaving the current folder as if 'quitting'.", ""},
    {'d', "d = Mark the current message for future deletion.", same},
    {'e', "e = Invoke the editor on the entire folder, resynchronizing when done.", ""},
    {'f', "f = Forward the current message to someone, return address is yours.", same},
    {'g', "g = Group reply not only to the sender, but to everyone who received msg.", same},
    {'h', "h = Display message with all Headers (ignore weedout list).", same},
    {'i', "", "i = Return to the index."},
    {'j', "j = Go to the next undeleted message.  This is the same as the DOWN arrow.", same},
    {'k', "k = Go to the previous undeleted message.  This is the same as the UP arrow.", same},
    {'l', "l = Limit displayed messages based on the specified criteria.", ""},
    {'m', "m = Create and send mail to the specified person or persons.", same},
    {'n', "n = Display the current message, then move current to next messge.",
     "n = Display the next message."},
    {'o', "o = Go to the options submenu.", ""},
    {'p', "p = Print the current message or the tagged messages.", same},
    {'q', "q = Quit the mailer, asking about deletion, saving, etc.",
     "q = Quit the pager and return to the index."},
    {'r', "r = Reply to the message.  This only sends to the originator of the message.", same},
    {'s', "s = Save current message or tagged messages to specified file.", same},
    {'t', "t = Tag a message for further operations (or untag if tagged).", same},
    {'u', "u = Undelete - remove the deletion mark on the message.", same},
    {'x', "x = Exit the mail system quickly.", same},
    {'z', "z = Fetch new mail from your POP server.", ""},
    {'Z', "Z = Fetch new mail from your POP server.", ""},
    {'|', "| = Pipe the current message or tagged messages to the command specified.", same},
};

}  // namespace

std::string key_help_text(HelpContext context, int key) {
  for (const KeyHelp& help : key_helps) {
    if (help.key != key) continue;
    std::string_view text = context == HelpContext::index ? help.index
                            : help.pager == same          ? help.index
                                                          : help.pager;
    return std::string(text.empty() ? unknown_key : text);
  }
  if (context == HelpContext::index && key >= '0' && key <= '9')
    return "<number> = Make specified number the current message.";
  return std::string(unknown_key);
}

int key_help(HelpContext context) {
  int prompt_row;
  if (context == HelpContext::index) {
    move_cursor(LINES - 5, 0);
    for (int row = LINES - 5; row <= LINES - 1; ++row) {
      move_cursor(row, 0);
      clear_to_eol();
    }
    put_centred(LINES - 5, "ORV Help System");
    put_centred(LINES - 4, help_instruction);
    prompt_row = LINES - 3;
  } else {
    put_centred(LINES - 1, help_instruction);
    prompt_row = LINES - 4;
  }
  const std::string_view prompt = "Help for key: ";
  put_line(prompt_row, 0, prompt);
  for (;;) {
    move_cursor(prompt_row, int(prompt.size()));
    int key = read_key();
    // Esc and Ctrl-C have no help of their own: they leave, as '.' does.
    if (key == '.' || key == escape_key || key == ctrl('C')) return 0;
    if (key == '?') {
      show_help_file(shared_reader().screen,
                     context == HelpContext::index ? HELP_INDEX : HELP_PAGER);
      return 1;
    }
    move_cursor(prompt_row + 1, 0);
    clear_to_eol();
    put_centred(prompt_row + 1, key_help_text(context, key));
    // End of input leaves, after its line is shown, so a closed window cannot loop here.
    if (key == -1) return 0;
  }
}

bool show_help_file(TextScreen& screen, int number) {
  return show_text_file(screen, expand_env_path("$E/orv-help." + std::to_string(number)));
}

bool show_text_file(TextScreen& screen, const std::string& path) {
  auto in = platform::DosFile::open(path, "r");
  if (!in) {
    screen.show_error("Couldn't open file %s.", platform::native_path(path).c_str());
    return false;
  }
  screen.clear_screen();
  int rows_filled = 0;
  int columns = screen.columns > 0 ? screen.columns : 80;
  std::string line;
  bool stopped = false;
  while (line.clear(), in->gets(line, help_line_limit)) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    if (rows_filled > screen.lines - 3) {
      screen.put_line(screen.lines - 1, 0, "Press <space> to continue, 'q' to return.");
      int key = screen.read_key();
      if (key == 'q' || key == -1) {
        stopped = true;
        break;
      }
      screen.clear_screen();
      rows_filled = 0;
    }
    screen.write_at_cursor("%s\r\n", line.c_str());
    rows_filled += int(line.size()) / columns + 1;
  }
  if (!stopped) {
    screen.put_line(screen.lines - 1, 0, "Press any key to return.");
    screen.read_key();
  }
  return true;
}

}  // namespace orv
