#pragma once
// The engine's services over the composer's window: messages in message boxes (caption "Trace"
// unless one is given), nothing added to any list, waiting for a compose or edit command while
// the window keeps painting, and the "Error Exit" message box of fatal_error.

#include "mime/engine_host.h"
#include "platform/win/win_types.h"

namespace mime::composer {

class ComposerHost : public EngineHost {
 public:
  void set_main_window(platform::win::HWND main) { main_ = main; }
  platform::win::HWND main_window() const { return main_; }

  void show_trace(std::string_view text, std::string_view caption) override;
  void add_info(std::string_view) override {}
  void wait_for_task(int task) override;

 private:
  platform::win::HWND main_ = 0;
};

// The composer's one host, installed as the engine's host and as fatal_error's message box.
ComposerHost& install_composer_host();

}  // namespace mime::composer
