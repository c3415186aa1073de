/*
 * Creates the showcase's main window and answers its messages. Keys and menu commands lead to the
 * dialog, the file choosers, a message box or a child program, and their outcomes go into the
 * ShowcaseValues that g_values points to. After most commands the window is invalidated, and
 * painting shows the stored values again. One timer counts seconds; a second runs only while a
 * child program is awaited.
 */
#include "showcase_window.h"

#include <cstdlib>
#include <string>

#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"
#include "platform/win/win.h"
#include "showcase_dialog.h"

namespace showcase {

using namespace platform::win;

namespace {

constexpr UINT tick_timer = 1;
constexpr UINT child_timer = 2;
constexpr int open_id = 201;
constexpr int save_id = 202;
constexpr int exit_id = 203;
constexpr int about_id = 204;
// Pairs of a description and its pattern, separated by bars, with a double bar at the end.
constexpr const char* file_filter = "Text files (*.txt)|*.txt|All files (*.*)|*.*||";

// The window procedure has no other way to reach the caller's values. They must outlive the
// window.
ShowcaseValues* g_values = nullptr;

// 1 for a showcase started by hand, one more for each showcase started as a child.
int level() {
  const char* text = std::getenv("SHOWCASE_LEVEL");
  int n = text ? std::atoi(text) : 0;
  // An unset, non-numeric, zero or negative SHOWCASE_LEVEL counts as 1; "3" gives 3.
  return n > 0 ? n : 1;
}

void choose_file(HWND h, bool save) {
  OpenFileName ofn;
  ofn.owner = h;
  ofn.filter = file_filter;
  ofn.title = save ? "Save the showcase" : "Open a file";
  bool chosen = save ? GetSaveFileName(ofn) : GetOpenFileName(ofn);
  g_values->file = chosen ? ofn.file : "cancelled";
}

// Runs $SHOWCASE_CHILD (else the user's shell) in the foreground of the terminal and waits,
// dispatching messages, as the reader waits for its editor.
void run_child(HWND h) {
  const char* command = std::getenv("SHOWCASE_CHILD");
  const char* shell = std::getenv("SHELL");
  // A variable that is set but empty counts as unset, so the choice moves on to the next one.
  std::string line = command && *command ? command : shell && *shell ? shell : "/bin/sh";
  // A showcase started as the child says so on its screen.
  std::string mine = std::to_string(level());
  // The child inherits the environment as it stands when it starts, so the raised level is set
  // just before and put back just after. At level 1 the child sees 2, while level() here goes on
  // giving 1 to paint.
  setenv("SHOWCASE_LEVEL", std::to_string(level() + 1).c_str(), 1);
  int task = platform::start_program({"/bin/sh", "-c", line});
  setenv("SHOWCASE_LEVEL", mine.c_str(), 1);
  // As with WinExec, a result below 32 is an error code and not a task.
  if (task < 32) {
    g_values->child = "error " + std::to_string(task);
    return;
  }
  // GetMessage blocks until a message arrives. This timer wakes the loop four times a second, so
  // the end of the child is noticed promptly and not just at the next one-second tick.
  SetTimer(h, child_timer, 250);
  MSG m;
  // Messages are still dispatched during the wait, so window_proc is entered again from inside its
  // own 'e' case and the ticks keep counting. Quitting ends the wait too.
  while (platform::IsTask(task) && !is_quitting() && GetMessage(&m)) {
    TranslateMessage(&m);
    DispatchMessage(&m);
  }
  KillTimer(h, child_timer);
  int status = 0;
  g_values->child =
      platform::task_exit_status(task, status) ? "exit " + std::to_string(status) : "ended";
}

void paint(HWND h) {
  CellPainter p = BeginPaint(h);
  // A minimized window shows only its icon; this early return needs its own EndPaint to match
  // BeginPaint.
  if (p.minimized()) {
    p.draw_icon("SHOWICON");
    EndPaint(h, p);
    return;
  }
  constexpr CellAttribute title = cell_attribute(7, 0, false, true);
  p.clear();
  p.put(0, 0, "Orv showcase: the window system in character cells", title);
  const char* const help[] = {
      "d   the dialog with every control kind (Tab, Shift-Tab, arrows, Alt+letter)",
      "o   a file open dialog          s   a file save dialog",
      "m   a message box               q   quit and print what the controls held",
      "e   a shell (or $SHOWCASE_CHILD) in this terminal, back here when it ends",
      "",
      "F10 the menu bar, Alt+Space the system menu (Minimize shows the icon),",
      "F6  the next window. On a terminal of fewer than 26 rows the view scrolls.",
  };
  // The seven help lines fill rows 2 to 8, clear of the status lines that start at row 12. A
  // longer help text must stay above that row.
  int row = 2;
  for (const char* line : help) p.put(row++, 2, line, default_cell_attribute);
  p.put(12, 2, "Ticks: " + std::to_string(g_values->ticks), default_cell_attribute);
  p.put(13, 2, "Ticks while minimized: " + std::to_string(g_values->ticks_while_minimized),
        default_cell_attribute);
  p.put(14, 2, "Dialog: " + g_values->result + "  Name: " + g_values->name, default_cell_attribute);
  p.put(15, 2, "Child: " + g_values->child, default_cell_attribute);
  p.put(16, 2, "Level: " + std::to_string(level()), default_cell_attribute);
  std::string prompt = "Command (d, o, s, m, e, q): ";
  p.put(24, 0, prompt, default_cell_attribute);
  p.set_cursor(24, static_cast<int>(prompt.size()));
  EndPaint(h, p);
}

LRESULT window_proc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_CREATE:
      SetTimer(h, tick_timer, 1000);
      return 0;
    case WM_TIMER:
      // This timer exists only to wake run_child's loop; counting it would add four ticks a
      // second.
      if (w == child_timer) return 0;
      ++g_values->ticks;
      if (IsIconic(h)) ++g_values->ticks_while_minimized;
      InvalidateRect(h);
      return 0;
    case WM_PAINT:
      paint(h);
      return 0;
    case WM_CHAR:
      switch (static_cast<int>(w)) {
        case 'd':
          run_showcase_dialog(h, *g_values);
          break;
        case 'o':
          choose_file(h, false);
          break;
        case 's':
          choose_file(h, true);
          break;
        case 'm':
          g_values->ask =
              MessageBox(h, "A message box over the main window.", "Showcase", MB_OKCANCEL) == IDOK
                  ? "OK"
                  : "Cancel";
          break;
        case 'e':
          run_child(h);
          break;
        case 'q':
          // Returns at once instead of reaching the InvalidateRect below, as the window is gone by
          // then.
          DestroyWindow(h);
          return 0;
        default:
          return 0;
      }
      InvalidateRect(h);
      return 0;
    case WM_COMMAND:
      switch (command_id(w)) {
        case open_id:
          choose_file(h, false);
          break;
        case save_id:
          choose_file(h, true);
          break;
        case exit_id:
          DestroyWindow(h);
          return 0;
        case about_id:
          MessageBox(h, "Orv showcase\nEvery control of the window system.", "About", MB_OK);
          break;
      }
      InvalidateRect(h);
      return 0;
    // Both ways of quitting, the key and the menu, come through here, and PostQuitMessage is what
    // ends the message loop.
    case WM_DESTROY:
      KillTimer(h, tick_timer);
      PostQuitMessage(0);
      return 0;
  }
  return DefWindowProc(h, m, w, l);
}

}  // namespace

HWND create_showcase_window(ShowcaseValues& values) {
  // Set before CreateWindow, because messages that use the pointer can arrive as soon as the
  // window exists.
  g_values = &values;
  RegisterClass(WindowClass{"ShowcaseWindow", window_proc, "SHOWICON", "ShowcaseMenu"});
  return CreateWindow("ShowcaseWindow", "Orv Showcase", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 80,
                      25);
}

}  // namespace showcase
