/*
 * Gives the engine's messages, its waits and fatal errors one composer window, through a single
 * static host that install_composer_host hands out.
 */
#include "mime/composer/composer_host.h"

#include "mime/fatal_error.h"
#include "mime/task_wait.h"
#include "platform/win/win.h"

namespace mime::composer {

namespace win = platform::win;

namespace {

ComposerHost g_host;

void fatal_box(std::string_view text) {
  // The owner is 0 until set_main_window has run, so an early fatal error names no owner.
  win::MessageBox(g_host.main_window(), text, "Error Exit", win::MB_OK);
}

}  // namespace

void ComposerHost::show_trace(std::string_view text, std::string_view caption) {
  win::MessageBox(main_, text, caption, win::MB_OK);
}

void ComposerHost::wait_for_task(int task) { wait_with_window(main_, task); }

ComposerHost& install_composer_host() {
  set_engine_host(&g_host);
  set_fatal_handler(fatal_box);
  return g_host;
}

}  // namespace mime::composer
