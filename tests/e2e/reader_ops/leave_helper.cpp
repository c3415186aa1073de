// A reader reduced to leaving one folder, for the fault tests: it opens the folder, marks
// messages as the mode says, and leaves it as the quit commands do.
//
//   leave_helper HOME FOLDER delete-first     ordinary folder, message 1 deleted, 'Q'
//   leave_helper HOME FOLDER delete-last      ordinary folder, its second half deleted, 'Q'
//   leave_helper HOME FOLDER quit-incoming    FOLDER is the incoming mailbox, 'Q'
//   leave_helper HOME FOLDER move-incoming    the same, read messages moved to HOME/received
//   leave_helper HOME FOLDER read             ordinary folder, read only (a start)
//   leave_helper HOME FOLDER read-incoming    FOLDER is the incoming mailbox: read, normal exit
//   leave_helper HOME FOLDER read-wait-quit   the same, then waits for HOME/go, reads the new
//                                             mail, and quits as 'Q' does
//
// Prints "result=N" and the error text; the exit code is the reader's.

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "reader/commands/reader_front_end.h"
#include "reader/config/options.h"
#include "reader/core/exitprog.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/ops/leavembox.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: leave_helper HOME FOLDER "
                 "delete-first|delete-last|quit-incoming|move-incoming|read|read-incoming|"
                 "read-wait-quit\n");
    return 2;
  }
  using namespace orv;
  Reader reader;
  reader.environment = Environment::of(nullptr);  // the one it was started with
  std::string home = argv[1], folder = argv[2], mode = argv[3];
  reader.paths.user_name = "joe";
  reader.paths.home_dir = home;
  reader.paths.mail_home = home + "/nowhere";
  bool incoming = mode == "quit-incoming" || mode == "move-incoming" || mode == "read-incoming" ||
                  mode == "read-wait-quit";
  reader.paths.incoming_mailbox = incoming ? folder : home + "/incoming";
  reader.options.tmpdir.expanded = home + "/tmp/";
  reader.options.receivedmail.expanded = home + "/received";
  reader.options.alwaysdelete = 1;
  reader.options.alwaysstore = mode == "move-incoming" ? 1 : 0;
  reader.options.sortby = -SORT_SENT;
  ReaderFrontEnd front;  // the index sorted as the reader sorts it
  reader.front = &front;
  newmbox(reader, folder, false);
  std::fprintf(stdout, "read=%d\n", reader.folder.message_count);
  std::fflush(stdout);
  if (mode == "read") {
    std::fprintf(stdout, "error=%s\n", reader.screen.error_text.c_str());
    return 0;
  }
  if (mode == "read-incoming") normal_exit(reader);
  if (mode == "read-wait-quit") {
    while (!std::filesystem::exists(home + "/go")) usleep(1000);
    newmbox(reader, folder, true);
    std::fprintf(stdout, "new=%d\n", reader.folder.message_count);
    for (int i = 1; i <= reader.folder.message_count; ++i)
      reader.folder.message(i)->status_changed = 1;
  }
  if (mode == "delete-first" && reader.folder.message_count > 0) {
    for (int i = 1; i <= reader.folder.message_count; ++i)
      if (reader.folder.message(i)->index_number == 1) reader.folder.message(i)->status |= DELETED;
  }
  if (mode == "delete-last") {
    for (int i = 1; i <= reader.folder.message_count; ++i)
      if (reader.folder.message(i)->index_number > reader.folder.message_count / 2)
        reader.folder.message(i)->status |= DELETED;
  }
  int result = leave_folder(reader, false, true, false);
  std::fprintf(stdout, "result=%d\nerror=%s\n", result, reader.screen.error_text.c_str());
  std::fflush(stdout);
  return result == -1 ? 3 : 0;
}
