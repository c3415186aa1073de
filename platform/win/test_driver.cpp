/*
 * Keeps what a test has queued in one process-wide state and feeds it to the program while its
 * loops wait. An answer stays in answers until the dialog_initialised hook sees a dialog of its
 * template, then moves to due with that dialog's handle. driver_run_one later runs it, or takes a
 * plain step when no answer is due.
 */
#include "platform/win/test_driver.h"

#include <cctype>
#include <deque>
#include <vector>

#include "platform/text/ascii_case.h"
#include "platform/win/detail/driver_hooks.h"
#include "platform/win/detail/model.h"
#include "platform/win/dialog.h"
#include "platform/win/file_dialog.h"
#include "platform/win/headless_backend.h"
#include "platform/win/message_box.h"
#include "platform/win/user_input.h"
#include "platform/win/window.h"

namespace platform::win {

namespace {

using platform::text::ascii_lower;

struct Answer {
  std::vector<std::string> templates;  // lower case
  driver::DialogAction action;
};

struct DueAnswer {
  HWND dialog;
  driver::DialogAction action;
};

struct DriverState {
  std::deque<Answer> answers;
  std::deque<DueAnswer> due;
  std::deque<driver::Step> steps;
  bool stalled = false;
};

DriverState& state() {
  static DriverState instance;
  return instance;
}

// Takes the first queued answer that lists the dialog's template, so two answers for one template
// serve two dialogs in the order they were queued. A dialog without an answer is left alone.
void dialog_initialised(HWND dialog) {
  const Window* w = find_window(dialog);
  if (!w) return;
  std::string name = ascii_lower(w->template_name);
  auto& answers = state().answers;
  for (auto it = answers.begin(); it != answers.end(); ++it) {
    for (const auto& t : it->templates) {
      if (t == name) {
        state().due.push_back(DueAnswer{dialog, std::move(it->action)});
        answers.erase(it);
        return;
      }
    }
  }
}

}  // namespace

namespace detail {

bool driver_run_one() {
  auto& s = state();
  while (!s.due.empty()) {
    DueAnswer answer = std::move(s.due.front());
    // Off the queue before it runs: an action may open another dialog, whose loop comes back here
    // and must not find the same answer again.
    s.due.pop_front();
    // An answer whose dialog has gone is dropped and does not count as something run.
    if (!find_window(answer.dialog)) continue;
    answer.action(answer.dialog);
    return true;
  }
  if (!s.steps.empty()) {
    driver::Step step = std::move(s.steps.front());
    s.steps.pop_front();
    step();
    return true;
  }
  return false;
}

void driver_note_stall() { state().stalled = true; }

}  // namespace detail

void use_headless() {
  set_backend(std::make_unique<HeadlessBackend>(nullptr, true));
  detail::model().dialog_initialised = dialog_initialised;
  driver::reset();
}

namespace driver {

void on_dialog(std::string_view template_name, DialogAction action) {
  detail::model().dialog_initialised = dialog_initialised;
  state().answers.push_back(Answer{{ascii_lower(template_name)}, std::move(action)});
}

void answer_message_box(int button_id) {
  on_dialog(message_box_template, [button_id](HWND box) { click_control(box, button_id); });
}

void answer_file_dialog(std::string path) {
  detail::model().dialog_initialised = dialog_initialised;
  // One answer with two names: whichever dialog comes first uses it up, and nothing stays pending
  // for the other.
  state().answers.push_back(Answer{
      {ascii_lower(file_open_template), ascii_lower(file_save_template)}, [path](HWND dialog) {
        set_edit_text(dialog, file_name_id, path);
        click_control(dialog, IDOK);
      }});
}

void cancel_file_dialog() {
  detail::model().dialog_initialised = dialog_initialised;
  state().answers.push_back(
      Answer{{ascii_lower(file_open_template), ascii_lower(file_save_template)},
             [](HWND dialog) { click_control(dialog, IDCANCEL); }});
}

void then(Step step) { state().steps.push_back(std::move(step)); }

int pending() {
  auto& s = state();
  // Moving an answer from answers to due leaves the sum unchanged; it falls only when
  // driver_run_one takes the entry off.
  return static_cast<int>(s.answers.size() + s.due.size() + s.steps.size());
}

bool stalled() { return state().stalled; }

// Has no effect unless the current backend is the headless one.
void set_stall_timeout(std::chrono::milliseconds timeout) {
  if (auto* headless = dynamic_cast<HeadlessBackend*>(&backend()))
    headless->set_stall_timeout(timeout);
}

void reset() {
  auto& s = state();
  s.answers.clear();
  s.due.clear();
  s.steps.clear();
  s.stalled = false;
}

}  // namespace driver
}  // namespace platform::win
