#include "mime/task_wait.h"

#include "platform/process/task_list.h"
#include "platform/win/win.h"

namespace mime {

namespace win = platform::win;

void wait_with_window(win::HWND window, int task) {
  // The timer keeps messages coming so that the loop checks the task at least twice a second.
  bool timer = window && win::SetTimer(window, 1, 500) != 0;
  if (timer) win::EnableWindow(window, false);
  win::MSG msg;
  while (platform::IsTask(task) && !win::is_quitting() && win::GetMessage(&msg)) {
    win::TranslateMessage(&msg);
    win::DispatchMessage(&msg);
  }
  if (timer) {
    win::EnableWindow(window, true);
    win::KillTimer(window, 1);
  }
}

}  // namespace mime
