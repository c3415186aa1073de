#pragma once
// The viewer's message window: a modal "Trace" dialog (TRACEBOX) whose list shows the text.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win/win_types.h"

namespace mime::viewer {

// The text as list lines: split at line feeds (carriage returns dropped), lines longer than 79
// characters continued on the next list line.
std::vector<std::string> trace_lines(std::string_view text);

// Shows the text until the user presses Ok.
void show_trace_box(platform::win::HWND owner, std::string_view text, std::string_view caption);

}  // namespace mime::viewer
