#pragma once
// The one-key commands of the index and of the builtin pager, one row each: the key, what the
// command needs before it runs (the terminal window, a message), the refusal when it cannot,
// what carries it out, its one-line help and its line in the folder box's Commands list. The
// dispatcher, the pager, the key help and the folder box all read these rows.

#include <optional>
#include <span>
#include <string_view>

namespace orv {

struct Reader;

// Commands that need the character screen announce themselves through the front end's screen
// hook with one of these codes; the front end shows the terminal window for all but the silent
// ones.
enum ScreenHookCode {
  HOOK_RESYNC = 0,
  HOOK_ALIAS = 2,
  HOOK_BOUNCE = 3,
  HOOK_CHANGE_FOLDER = 4,
  HOOK_FORWARD = 6,
  HOOK_GROUP_REPLY = 7,
  HOOK_HEADERS = 8,
  HOOK_LIMIT = 9,
  HOOK_MAIL = 10,
  HOOK_DISPLAY = 11,
  HOOK_NEXT = 12,
  HOOK_OPTIONS = 13,
  HOOK_PRINT = 14,
  HOOK_QUIT = 15,
  HOOK_QUICK_QUIT = 16,
  HOOK_REPLY = 17,
  HOOK_QUICK_EXIT = 18,
  HOOK_EXIT = 19,
  HOOK_FETCH = 20,  // 'z': the POP setup screen and pop3's report need the terminal
  HOOK_HELP = 21,   // '?'
};
// True for the codes whose commands run without the terminal window.
bool screen_hook_is_silent(int code);

// What an index command needs of the character screen when run from the folder box.
enum class ScreenNeed {
  none,       // works on the index alone
  announced,  // announces itself (title, hook code) through the screen hook before anything else
  announced_by_handler,  // the same, with a title its handler chooses from the options
  text,  // draws and reads keys without announcing: the folder box brings the terminal up
};

// What must be there for the command to run; otherwise it is refused with the row's text.
enum class Needs {
  nothing,
  messages,         // a message in the folder
  current_message,  // a current message
};

// What one index command leaves for the dispatcher to do after it.
struct DispatchFlags {
  bool redraw = false;
  bool menu_redraw = false;
  bool page_changed = false;
};

struct IndexCommandRun {
  int key;
  DispatchFlags flags;
};

using IndexHandler = void (*)(Reader& reader, IndexCommandRun& run);

struct IndexCommand {
  int key = 0;
  int through = 0;         // the last key of a range of keys ('1'-'9'); 0 for one key
  std::string_view title;  // of the terminal window, for the announced and the text commands
  ScreenNeed screen = ScreenNeed::none;
  ScreenHookCode hook = HOOK_RESYNC;  // announced commands: the code the screen hook is given
  bool silent = false;                // announced, yet runs without the terminal window
  bool echo = false;  // the key is echoed on the prompt row, and the index redrawn after
  Needs needs = Needs::nothing;
  std::string_view refusal;
  IndexHandler run = nullptr;
  std::string_view help;         // empty: none
  std::string_view menu;         // the Commands list's line; empty: not listed
  std::string_view second_menu;  // a second line of the list for the same command
};

bool matches(const IndexCommand& command, int key);
std::span<const IndexCommand> index_commands();
// The row of `key`, or nullptr when the index has no such command.
const IndexCommand* find_index_command(int key);

// The key a pager command hands on to the next, back_to_index, or none: the pager prompts for
// the next key.
inline constexpr int back_to_index = 0;
using PagerHandler = std::optional<int> (*)(Reader& reader, int key);

// The pager's help text that is the index's for the same key.
inline constexpr std::string_view same_as_index = "=";

// When the pager's command menu, with the row's title, is put up.
enum class PagerMenu { none, before, after };

struct PagerCommand {
  int key = 0;
  std::string_view title;
  PagerMenu menu = PagerMenu::none;
  PagerHandler run = nullptr;
  std::string_view help;  // empty: none; same_as_index: the index's help for the key
};

std::span<const PagerCommand> pager_commands();
const PagerCommand* find_pager_command(int key);

}  // namespace orv
