/*
 * Fills in a Reader's paths, options and screen from the environment and arguments, then reads the
 * first folder into it. Paths come first because the option directories and the default folder are
 * built from them. The result is 1 once newmbox has been called, or 0 if the folder given with -f
 * fails to expand.
 */
#include "tests/e2e/reader_front/stand_in_start.h"

#include <cstdlib>
#include <string>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/paths.h"
#include "reader/core/reader.h"
#include "reader/core/weed.h"

namespace orv_test {

namespace {
std::string env(const char* name, const char* fallback) {
  const char* v = std::getenv(name);
  // A variable set to the empty string counts as unset.
  return v && *v ? v : fallback;
}
}  // namespace

int stand_in_start(orv::Reader& reader, int argc, char** argv, char** envp) {
  using namespace orv;
  reader.environment = Environment::of(envp);
  std::string folder, user = env("USER", "user");
  // The bound leaves room for a value, so a trailing "-f" is ignored; "-f -u joe" takes "-u" as
  // the folder and leaves the user unchanged.
  for (int i = 1; i + 1 < argc; ++i) {
    std::string a = argv[i];
    if (a == "-f")
      folder = argv[++i];
    else if (a == "-u" || a == "-U")
      user = argv[++i];
  }
  reader.version_string = std::string(version_name) + " PL0";
  reader.paths = ReaderPaths{};
  reader.paths.user_name = user;
  reader.paths.home_dir = env("HOME", "/tmp");
  reader.paths.mail_home = reader.paths.home_dir;
  reader.paths.incoming_mailbox = env("MAIL", (reader.paths.home_dir + "/mbox").c_str());
  reader.options.maildir.raw = reader.options.maildir.expanded = reader.paths.home_dir + "/Mail";
  reader.options.tmpdir.raw = reader.options.tmpdir.expanded = reader.paths.home_dir + "/tmp/";
  if (reader.options.weedout.empty()) load_default_weeds(reader.options.weedout);
  reader.options.sortby = SORT_MAILBOX;  // the tests read the folders in the order of their files
  reader.screen.default_colour_roles();
  reader.screen.init_terminal();
  // Set after init_terminal, so 25 by 80 replaces any size it stored.
  reader.screen.lines = 25;
  reader.screen.columns = 80;
  reader.headers_per_page = reader.screen.lines;
  if (folder.empty()) {
    folder = reader.paths.incoming_mailbox;
  } else if (!expand_folder_name(reader, folder, false)) {
    return 0;
  }
  newmbox(reader, folder, false);
  return 1;
}

}  // namespace orv_test
