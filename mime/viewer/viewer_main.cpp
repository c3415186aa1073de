/*
 * Takes the viewer from start-up to its exit status. The host is installed before the message is
 * walked, and the box opens only after the walk, since it shows what the walk found. An incomplete
 * message still opens the box, with a notice.
 */
#include "mime/viewer/viewer_main.h"

#include <new>
#include <string>

#include "mime/engine_host.h"
#include "mime/fatal_error.h"
#include "mime/message_walk.h"
#include "mime/temp_files.h"
#include "mime/viewer/display_box.h"
#include "mime/viewer/viewer_host.h"
#include "platform/win/win.h"
#include "resources/embedded.h"

namespace mime::viewer {

namespace win = platform::win;

int tarvplay_main(int argc, char** argv) {
  if (!temp_names().init()) return 1;
  if (resources::register_program("tarvplay") < 0) return 1;
  ViewerHost& host = install_viewer_host();
  std::set_new_handler([] { fatal_error("Out of memory!"); });

  Tarvo walker;
  std::string file;
  if (argc > 1) {
    file = argv[1];
  } else {
    win::OpenFileName ofn;
    ofn.filter = "MIME file (*.*)|*.*||";
    ofn.title = "File to process";
    ofn.max_file = 80;
    if (!win::GetOpenFileName(ofn)) return 1;
    file = ofn.file;
  }
  if (!walker.open_input(file)) return 1;
  walk_message(walker);

  // Declared after walker and so destroyed before it, as the box holds a reference to it.
  DisplayBox box(walker);
  if (!box.create()) return 1;
  host.set_main_window(box.hwnd());
  if (walker.incomplete)
    show_trace(
        "This message is incomplete: a multipart body in it has no end.\n"
        "The parts found before that are listed.");
  // From here the exit status is the message loop's, no longer a fixed 1.
  int code = win::run_message_loop();
  host.set_main_window(0);
  return code;
}

}  // namespace mime::viewer
