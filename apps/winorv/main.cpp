// winorv: the mail reader. The folder box drives it once the front end is built in; until
// then start-up runs on its own and reports the folder it read.
#include <string>

#include "platform/win/backend.h"
#include "platform/win/win.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/startup.h"
#include "resources/embedded.h"

#if __has_include("reader/frontend/folder_box.h")
#include "reader/frontend/folder_box.h"
#define ORV_HAVE_FOLDER_BOX 1
#endif

int main(int argc, char** argv) {
#ifdef ORV_HAVE_FOLDER_BOX
  return orv::run_folder_box(argc, argv);
#else
  if (resources::register_program("winorv") < 0) return 1;
  // The window system gives the terminal back before the program's last words are printed.
  orv::set_end_program_hook([](int) { platform::win::set_backend(nullptr); });
  orv::reader_main(argc, argv, nullptr);
  const orv::FolderState& f = orv::folder_state;
  std::string text = std::to_string(f.message_count) + " messages in " + f.folder_name;
  if (f.message_count > 0) text += "\nfirst from " + std::string(f.message(1)->from());
  platform::win::MessageBox(0, text, "winorv", platform::win::MB_OK);
  orv::end_program(0);
#endif
}
