#pragma once
// The SHOWCASE dialog (resources/showcase): every control kind. Enter or a double click on a
// line of the sorted list copies it into the Name field; "Nested" opens a modal dialog that
// can open another; "Ask" shows a message box; the hidden frame shows the timer's ticks.

#include "platform/win/win_types.h"
#include "showcase_values.h"

namespace showcase {

// Runs the dialog modally over owner and fills values when it ends. Returns EndDialog's value.
int run_showcase_dialog(platform::win::HWND owner, ShowcaseValues& values);

}  // namespace showcase
