#pragma once
// The program's message queue, its loops, timers and the idle hook.
//
// Every wait of a program nests a loop over GetMessage: a modal dialog runs one until
// EndDialog, a key read until a key arrives, a wait for a child until the child is gone. Any loop
// may be the innermost, so timers, paints and posted commands are delivered to whichever loop is
// waiting, exactly as to the outermost one.
//
// GetMessage returns false once PostQuitMessage has been called and keeps returning false
// (with msg.message = WM_QUIT and wparam = the exit code) so that every nested loop unwinds.
// When nothing is queued it delivers, in this order: a WM_PAINT for an invalidated window, a
// WM_TIMER for a due timer; otherwise it runs the idle hook and then waits for input from the
// backend.

#include <chrono>
#include <functional>

#include "platform/win/win_types.h"

namespace platform::win {

// Waits for the next message. False on WM_QUIT.
bool GetMessage(MSG* msg);
// PM_REMOVE takes the message; PM_NOREMOVE leaves it. False when nothing is waiting (never
// waits; delivers paints and due timers like GetMessage, and WM_QUIT after PostQuitMessage).
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
bool PeekMessage(MSG* msg, UINT remove = PM_REMOVE);
// Posts WM_CHAR for a WM_KEYDOWN that carries a character. True when it did.
bool TranslateMessage(const MSG* msg);
// Hands the message to its window's procedure (or dialog procedure and dialog defaults).
LRESULT DispatchMessage(const MSG* msg);
// Queues a message; false when hwnd is not 0 and not a live window.
bool PostMessage(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
// Calls the window's procedure at once and returns its result (0 for a dead window).
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wparam = 0, LPARAM lparam = 0);
void PostQuitMessage(int exit_code);
// True once PostQuitMessage has been called; the loops of waits check it.
bool is_quitting();
int quit_code();

// Timers: WM_TIMER with wparam = id to hwnd every period. Setting an existing (hwnd, id)
// restarts it with the new period. Returns id (never 0) or 0 when it could not be set (a dead
// window or a period of 0). A due timer is delivered once however many periods have passed.
UINT SetTimer(HWND hwnd, UINT id, UINT period_ms);
bool KillTimer(HWND hwnd, UINT id);

// The idle hook runs whenever the queue is empty in any loop. Returning true asks for another
// call; the next one follows after the idle interval unless a message arrives first (so an
// idle task that always wants more does not spin the processor).
using IdleHook = std::function<bool()>;
IdleHook set_idle_hook(IdleHook hook);                       // returns the previous hook
void set_idle_interval(std::chrono::milliseconds interval);  // default 50 ms

// Dispatches everything that is waiting now (posted messages, paints, due timers) without
// waiting and without running the idle hook. Returns how many messages it dispatched.
// For tests and for the end of a program's start-up.
int run_pending_messages();

// For a program that blocks in a wait of its own (a network reply) and must keep its windows
// alive meanwhile: takes the input the backend has now, without waiting, and dispatches what
// is waiting, as run_pending_messages does. Returns how many messages it dispatched.
int pump_messages();

// The standard loop of a main window: get, translate (and dialog keys), dispatch until WM_QUIT.
// Returns the exit code.
int run_message_loop();

}  // namespace platform::win
