#pragma once
// The showcase's main window: a frame of 80 by 25 cells, painted like the reader's terminal
// window (text, a prompt on the last row, the cursor after it), with a menu bar and a 1-second
// timer that keeps counting while the window is minimized. Keys: d the dialog, o and s the file
// dialogs, m a message box, q quits.

#include "platform/win/win_types.h"
#include "showcase_values.h"

namespace showcase {

platform::win::HWND create_showcase_window(ShowcaseValues& values);

}  // namespace showcase
