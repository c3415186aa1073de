#include "tests/e2e/reader_front/stand_in_start.h"

#include <cstdlib>
#include <string>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/reader_state.h"
#include "reader/core/weed.h"
#include "reader/screen/colours.h"
#include "reader/screen/screen.h"

namespace orv_test {

namespace {
std::string env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  return v && *v ? v : fallback;
}
}  // namespace

int stand_in_start(int argc, char** argv, char** /*envp*/) {
  using namespace orv;
  std::string folder, user = env("USER", "user");
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "-f")
      folder = argv[++i];
    else if (a == "-u" || a == "-U")
      user = argv[++i];
  }
  version_string = std::string(version_name) + " PL0";
  reader_paths = ReaderPaths{};
  reader_paths.user_name = user;
  reader_paths.home_dir = env("HOME", "/tmp");
  reader_paths.mail_home = reader_paths.home_dir;
  reader_paths.incoming_mailbox = env("MAIL", (reader_paths.home_dir + "/mbox").c_str());
  options.maildir.raw = options.maildir.expanded = reader_paths.home_dir + "/Mail";
  options.tmpdir.raw = options.tmpdir.expanded = reader_paths.home_dir + "/tmp/";
  if (options.weedout.empty()) load_default_weeds(shared_reader().options.weedout);
  options.sortby = SORT_MAILBOX;  // the tests read the folders in the order of their files
  default_colour_roles();
  init_terminal();
  LINES = 25;
  COLUMNS = 80;
  headers_per_page = LINES;
  if (folder.empty()) {
    folder = reader_paths.incoming_mailbox;
  } else if (!expand_folder_name(shared_reader(), folder, false)) {
    return 0;
  }
  newmbox(shared_reader(), folder, false);
  return 1;
}

}  // namespace orv_test
