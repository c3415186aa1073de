/*
 * Starts the composer in a fixed order, temporary names, resources, host and memory handler before
 * the encode box, whose closing ends the message loop and supplies the status.
 */
#include "mime/composer/composer_main.h"

#include <new>
#include <string>

#include "mime/composer/composer_host.h"
#include "mime/composer/encode_box.h"
#include "mime/fatal_error.h"
#include "mime/mailcap_database.h"
#include "mime/temp_files.h"
#include "platform/win/win.h"
#include "resources/embedded.h"

namespace mime::composer {

namespace win = platform::win;

int tarvrec_main(int argc, char** argv) {
  if (!temp_names().init()) return 1;
  if (resources::register_program("tarvrec") < 0) return 1;
  ComposerHost& host = install_composer_host();
  std::set_new_handler([] { fatal_error("Out of memory!"); });

  EncodeBox box(shared_mailcap(), argc > 1 ? argv[1] : "");
  if (!box.create()) return 1;
  host.set_main_window(box.hwnd());
  int code = win::run_message_loop();
  // The window is destroyed by now, so later messages must not name it as owner.
  host.set_main_window(0);
  return code;
}

}  // namespace mime::composer
