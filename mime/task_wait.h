#pragma once
// Waiting for a started program while the program's window keeps painting: messages are
// dispatched, with timer 1 every 500 ms and the window disabled, until the task has ended or
// the program is quitting.

#include "platform/win/win_types.h"

namespace mime {

void wait_with_window(platform::win::HWND window, int task);

}  // namespace mime
