#pragma once
// The engine's services over the viewer's windows: Trace dialogs, the Info list (406) of the
// main window, waiting for a started program while the window keeps painting, and the
// "Error Exit" message box of fatal_error.

#include "mime/engine_host.h"
#include "platform/win/win_types.h"

namespace mime::viewer {

class ViewerHost : public EngineHost {
 public:
  void set_main_window(platform::win::HWND main) { main_ = main; }
  platform::win::HWND main_window() const { return main_; }

  void show_trace(std::string_view text, std::string_view caption) override;
  void add_info(std::string_view line) override;
  void wait_for_task(int task) override;

 private:
  platform::win::HWND main_ = 0;
};

// The viewer's one host, installed as the engine's host and as fatal_error's message box.
ViewerHost& install_viewer_host();

}  // namespace mime::viewer
