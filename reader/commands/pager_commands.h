#pragma once
// The commands typed at the builtin pager's prompt: moving to another message, saving, replying,
// printing and the rest, each carried out on the message shown. The commands are the pager's
// rows of command_table.h.
//
// Contract: pager_command returns the next key to hand it, or back_to_index (0).

namespace orv {

struct Reader;

[[nodiscard]] int pager_command(Reader& reader, int key);
// Shows the current message (weeded as asked) and then runs pager_command until it returns 0.
void pager_loop(Reader& reader, bool weeding);

}  // namespace orv
