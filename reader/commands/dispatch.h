#pragma once
// The one-key command dispatcher: one call carries out one command on the open folder. Commands
// that need the character screen announce themselves through the front end's screen hook with
// one of the codes below; the front end shows the terminal window for all but the silent ones.
//
// Contract: dispatch_command returns 1 (refusals are reported through error_text).
// ask_message_number returns the number typed, or the current message when input was aborted.

#include <cstdint>
#include <string_view>

namespace orv {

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

int dispatch_command(int key);

// Change the current message's flags and redraw its status columns when its line is shown.
void delete_current(bool set_only);
void undelete_current();
void toggle_tag_current();
int ask_message_number(int first_digit);
void show_message_list_debug();
void show_message_debug();

// Size of the open folder's file now; an incoming mailbox that does not exist counts as empty.
int64_t folder_file_size();

}  // namespace orv
