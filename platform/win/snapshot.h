#pragma once
// A readable text picture of every window: caption, state, menus, each control with its id,
// kind, text, state and list lines, and the cell grid of painted windows. The layout is
// described in SCRIPT.md ("snapshot").

#include <string>

#include "platform/win/win_types.h"
#include "platform/win/window_record.h"

namespace platform::win {

std::string snapshot_text();
std::string snapshot_window(HWND hwnd);
// Writes snapshot_text() to the file; false when it cannot be written.
bool write_snapshot(const std::string& path);
// "button", "check", "radio", "static", "edit", "list", "group", "frame", "icon":
// the words of the templates.
const char* control_kind_name(ControlKind kind);

}  // namespace platform::win
