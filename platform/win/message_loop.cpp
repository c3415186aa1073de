/*
 * Picks the next thing for the program to handle from the shared state in model(): queued
 * messages, the quit flag, windows needing paint, and timers. take_ready makes that choice for
 * GetMessage, PeekMessage and run_pending_messages, so the priorities are the same in all three.
 * Quit, paint and timer messages are not stored by it but made on demand from flags and due times.
 * A loop passes what it gets through TranslateMessage and then DispatchMessage, while PostMessage,
 * SetTimer and PostQuitMessage just change the state and deliver nothing themselves.
 */
#include "platform/win/message_loop.h"

#include <algorithm>

#include "platform/win/detail/model.h"

namespace platform::win {

using detail::model;

namespace {

// A hidden window is passed over with its flag still set, so its paint follows once it is visible.
HWND first_needing_paint() {
  for (auto& [hwnd, w] : model().windows) {
    if (w->needs_paint && w->visible && !w->destroyed) return hwnd;
  }
  return 0;
}

// The earliest due time wins, and a tie goes to the timer set first. The pointer is into the
// timers vector, so it holds only until a timer is added or erased.
detail::Timer* first_due_timer(Clock::time_point now) {
  detail::Timer* best = nullptr;
  for (auto& t : model().timers) {
    if (t.due <= now && (!best || t.due < best->due)) best = &t;
  }
  return best;
}

std::optional<Clock::time_point> next_timer_due() {
  std::optional<Clock::time_point> due;
  for (auto& t : model().timers) {
    if (!due || t.due < *due) due = t.due;
  }
  return due;
}

// One pass of GetMessage/PeekMessage: true when msg holds something to return. Timers count as
// due when they were due by timer_cutoff (default: now).
bool take_ready(MSG* msg, bool remove, std::optional<Clock::time_point> timer_cutoff = {}) {
  auto& m = model();
  // Testing the queue before the quit flag lets messages already posted come out ahead of WM_QUIT.
  if (!m.queue.empty()) {
    *msg = m.queue.front();
    if (remove) m.queue.pop_front();
    m.idle_due = true;
    return true;
  }
  // The flag is not cleared here, whatever remove says, so each later call finds WM_QUIT again.
  if (m.quitting) {
    *msg = MSG{0, WM_QUIT, static_cast<WPARAM>(m.quit_code), 0};
    return true;
  }
  // Taking a paint does not use it up: the window's flag stays set until it is painted or
  // DispatchMessage clears it.
  if (HWND h = first_needing_paint()) {
    *msg = MSG{h, WM_PAINT, 0, 0};
    m.idle_due = true;
    return true;
  }
  auto now = Clock::now();
  if (detail::Timer* t = first_due_timer(timer_cutoff ? *timer_cutoff : now)) {
    *msg = MSG{t->hwnd, WM_TIMER, t->id, 0};
    // Counting from now merges missed periods: a 100 ms timer due at 100 but taken at 350 fires
    // once and is next due at 450.
    if (remove) t->due = now + t->period;
    m.idle_due = true;
    return true;
  }
  return false;
}

// Runs the idle hook when it is due. True when it ran.
bool run_idle(Clock::time_point now) {
  auto& m = model();
  // in_idle stops a loop nested inside the hook from entering the hook again.
  if (!m.idle_hook || m.in_idle) return false;
  bool due = m.idle_due || (m.idle_again_at && now >= *m.idle_again_at);
  if (!due) return false;
  // Cleared before the call, so that a message taken by a loop inside the hook can mark idle work
  // as due again.
  m.idle_due = false;
  m.in_idle = true;
  // The copy keeps the running function alive if the hook replaces itself through set_idle_hook.
  IdleHook hook = m.idle_hook;
  bool more = hook();
  m.in_idle = false;
  m.idle_again_at.reset();
  if (more) m.idle_again_at = Clock::now() + m.idle_interval;
  return true;
}

}  // namespace

bool GetMessage(MSG* msg) {
  for (;;) {
    if (take_ready(msg, true)) return msg->message != WM_QUIT;
    auto now = Clock::now();
    // The hook may have posted a message or invalidated a window, so everything is looked at again
    // before waiting.
    if (run_idle(now)) continue;
    std::optional<Clock::time_point> deadline = next_timer_due();
    auto& m = model();
    // Inside the hook idle_again_at may already have passed; taken as the deadline, it would make
    // a nested loop spin instead of wait.
    if (m.idle_hook && m.idle_again_at && !m.in_idle &&
        (!deadline || *m.idle_again_at < *deadline)) {
      deadline = m.idle_again_at;
    }
    backend().wait_for_input(deadline);
  }
}

bool PeekMessage(MSG* msg, UINT remove) { return take_ready(msg, remove == PM_REMOVE); }

bool TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return false;
  // Bits 8 to 15 carry the character: 0x6101 gives 0x61, 'a', and the low byte 0x01 goes along
  // with WM_CHAR.
  int ch = static_cast<int>((static_cast<std::uintptr_t>(msg->lparam) >> 8) & 0xFF);
  if (ch == 0) return false;
  return PostMessage(msg->hwnd, WM_CHAR, static_cast<WPARAM>(ch), msg->lparam & 0xFF);
}

LRESULT DispatchMessage(const MSG* msg) {
  if (!msg || !detail::live(msg->hwnd)) return 0;
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    if (HWND dialog = detail::dialog_of(msg->hwnd)) {
      if (detail::handle_dialog_key(dialog, *msg)) return 0;
    }
  }
  LRESULT r = detail::deliver(msg->hwnd, msg->message, msg->wparam, msg->lparam);
  if (msg->message == WM_PAINT) {
    // A handler that did not paint must not get the same WM_PAINT forever.
    if (Window* w = detail::live(msg->hwnd)) w->needs_paint = false;
  }
  return r;
}

bool PostMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (hwnd != 0 && !detail::live(hwnd)) return false;
  model().queue.push_back(MSG{hwnd, message, wparam, lparam});
  return true;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (!detail::live(hwnd)) return 0;
  return detail::deliver(hwnd, message, wparam, lparam);
}

void PostQuitMessage(int exit_code) {
  auto& m = model();
  // The exit code of the first call stands.
  if (m.quitting) return;
  m.quitting = true;
  m.quit_code = exit_code;
}

bool is_quitting() { return model().quitting; }
int quit_code() { return model().quit_code; }

UINT SetTimer(HWND hwnd, UINT id, UINT period_ms) {
  if (period_ms == 0 || id == 0) return 0;
  if (hwnd != 0 && !detail::live(hwnd)) return 0;
  auto& timers = model().timers;
  auto period = std::chrono::milliseconds(period_ms);
  auto due = Clock::now() + period;
  for (auto& t : timers) {
    if (t.hwnd == hwnd && t.id == id) {
      t.period = period;
      t.due = due;
      return id;
    }
  }
  timers.push_back(detail::Timer{hwnd, id, period, due});
  return id;
}

bool KillTimer(HWND hwnd, UINT id) {
  auto& timers = model().timers;
  auto it = std::find_if(timers.begin(), timers.end(),
                         [&](const detail::Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return false;
  timers.erase(it);
  // A WM_TIMER already queued for it is not delivered any more.
  auto& q = model().queue;
  q.erase(std::remove_if(q.begin(), q.end(),
                         [&](const MSG& m) {
                           return m.message == WM_TIMER && m.hwnd == hwnd && m.wparam == id;
                         }),
          q.end());
  return true;
}

IdleHook set_idle_hook(IdleHook hook) {
  auto& m = model();
  IdleHook previous = std::move(m.idle_hook);
  m.idle_hook = std::move(hook);
  // Makes the new hook run at the next empty queue; the repeat time dropped below was asked for by
  // the old one.
  m.idle_due = true;
  m.idle_again_at.reset();
  return previous;
}

void set_idle_interval(std::chrono::milliseconds interval) { model().idle_interval = interval; }

int run_pending_messages() {
  int count = 0;
  MSG msg;
  // Timers falling due while this runs wait for the next call, so a short period cannot keep
  // it going for ever.
  auto started = Clock::now();
  // Quitting is tested first because take_ready would hand out WM_QUIT without end. A timer taken
  // here is due again only after started, so it fires at most once per call.
  while (!model().quitting && take_ready(&msg, true, started)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
    ++count;
  }
  return count;
}

int pump_messages() {
  backend().wait_for_input(Clock::now());
  return run_pending_messages();
}

int run_message_loop() {
  MSG msg;
  while (GetMessage(&msg)) {
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return static_cast<int>(msg.wparam);
}

}  // namespace platform::win
