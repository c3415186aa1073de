#pragma once
// The commands typed at the builtin pager's prompt: moving to another message, saving, replying,
// printing and the rest, each carried out on the message shown.
//
// Contract: pager_command returns the next key to hand it, or 0 to go back to the index.

namespace orv {

int pager_command(int key);
// Shows the current message (weeded as asked) and then runs pager_command until it returns 0.
void pager_loop(bool weeding);

}  // namespace orv
