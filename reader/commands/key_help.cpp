#include "reader/commands/key_help.h"

#include <string_view>

#include "reader/commands/command_table.h"
#include "reader/core/help_screens.h"
#include "reader/core/reader.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

constexpr std::string_view unknown_key = "Unknown command.  Use '?' for a list of commands.";
constexpr std::string_view help_instruction =
    "Press the key you want help for, '?' for a key list, or '.' to exit help";

std::string_view index_help(int key) {
  // '0' is no command, yet it starts a number as the other digits do.
  const IndexCommand* command = find_index_command(key == '0' ? '1' : key);
  return command ? command->help : std::string_view();
}

std::string_view pager_help(int key) {
  const PagerCommand* command = find_pager_command(key);
  if (command == nullptr) return {};
  return command->help == same_as_index ? index_help(key) : command->help;
}

}  // namespace

std::string key_help_text(HelpContext context, int key) {
  std::string_view text = context == HelpContext::index ? index_help(key) : pager_help(key);
  return std::string(text.empty() ? unknown_key : text);
}

HelpEnd key_help(Reader& reader, HelpContext context) {
  TextScreen& screen = reader.screen;
  int prompt_row;
  if (context == HelpContext::index) {
    screen.move_cursor(screen.lines - 5, 0);
    for (int row = screen.lines - 5; row <= screen.lines - 1; ++row) {
      screen.move_cursor(row, 0);
      screen.clear_to_eol();
    }
    screen.put_centred(screen.lines - 5, "ORV Help System");
    screen.put_centred(screen.lines - 4, help_instruction);
    prompt_row = screen.lines - 3;
  } else {
    screen.put_centred(screen.lines - 1, help_instruction);
    prompt_row = screen.lines - 4;
  }
  const std::string_view prompt = "Help for key: ";
  screen.put_line(prompt_row, 0, prompt);
  for (;;) {
    screen.move_cursor(prompt_row, int(prompt.size()));
    int key = screen.read_key();
    // Esc and Ctrl-C have no help of their own: they leave, as '.' does.
    if (key == '.' || key == escape_key || key == ctrl('C')) return HelpEnd::dot;
    if (key == '?') {
      show_help_file(reader, context == HelpContext::index ? HELP_INDEX : HELP_PAGER);
      return HelpEnd::help_file;
    }
    screen.move_cursor(prompt_row + 1, 0);
    screen.clear_to_eol();
    screen.put_centred(prompt_row + 1, key_help_text(context, key));
    // End of input leaves, after its line is shown, so a closed window cannot loop here.
    if (key == -1) return HelpEnd::dot;
  }
}

}  // namespace orv
