/*
 * Connects the engine to the viewer by passing its requests on to the main window; while that
 * handle is 0, add_info does nothing.
 */
#include "mime/viewer/viewer_host.h"

#include <string>

#include "mime/fatal_error.h"
#include "mime/task_wait.h"
#include "mime/viewer/trace_box.h"
#include "platform/win/win.h"

namespace mime::viewer {

namespace win = platform::win;

namespace {

constexpr int kInfoList = 406;
ViewerHost g_host;

void fatal_box(std::string_view text) {
  win::MessageBox(g_host.main_window(), text, "Error Exit", win::MB_OK);
}

}  // namespace

void ViewerHost::show_trace(std::string_view text, std::string_view caption) {
  show_trace_box(main_, text, caption);
}

void ViewerHost::add_info(std::string_view line) {
  if (!main_ || !win::GetDlgItem(main_, kInfoList)) return;
  int index = win::list_add(main_, kInfoList, line);
  // Selecting the new row brings it into view, and UpdateWindow paints it now, as the engine may
  // be busy for a while before messages are handled again.
  win::list_select(main_, kInfoList, index);
  win::UpdateWindow(main_);
}

void ViewerHost::wait_for_task(int task) { wait_with_window(main_, task); }

ViewerHost& install_viewer_host() {
  set_engine_host(&g_host);
  set_fatal_handler(fatal_box);
  return g_host;
}

}  // namespace mime::viewer
