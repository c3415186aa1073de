#pragma once
// The in-process driver of the headless backend. Tests queue what the user will do, then call
// the program code, which blocks in its loops as usual; the headless backend runs the queued
// actions whenever a loop waits for input.
//
//   use_headless();                       // installs a fresh headless backend
//   driver::on_dialog("TOBOX", [](HWND d) {
//     set_edit_text(d, 140, "bob@example.com");
//     click_control(d, 310);
//   });
//   int result = DialogBox("TOBOX", 0, proc);
//
// An action for a dialog runs once, when the loop next waits after a dialog of that template
// was initialised. Plain steps run in order, one per wait. When a loop waits with no step, no
// answer, no script and no timer left, the driver stalls: it records it and posts the quit
// message (exit code 125), so that a test that forgot an answer ends instead of hanging; the
// same happens when only timers have run for 30 seconds since the driver last acted
// (set_stall_timeout changes that). The reason is written to standard error.

#include <chrono>
#include <functional>
#include <string>
#include <string_view>

#include "platform/win/win_types.h"

namespace platform::win {

// Installs a fresh headless backend without script (ORV_SCRIPT is not read) and resets the
// driver. For tests.
void use_headless();

namespace driver {

using DialogAction = std::function<void(HWND dialog)>;
using Step = std::function<void()>;

// Answers the next dialog of the template (name matched without case).
void on_dialog(std::string_view template_name, DialogAction action);
// Shorthands: the next message box is answered with the button id; the next file dialog
// (open or save) with the path (typed into its name field, then OK) or cancelled.
void answer_message_box(int button_id);
void answer_file_dialog(std::string path);
void cancel_file_dialog();
// A step run when a loop next waits and no dialog answer is due.
void then(Step step);
// Pending answers and steps.
int pending();
bool stalled();
void set_stall_timeout(std::chrono::milliseconds timeout);
// Forgets answers, steps and the stall flag.
void reset();

}  // namespace driver
}  // namespace platform::win
