// Opens the folder box on a generated folder (100,000 messages by default), fills its message
// list, and moves from the first message to the last with 'j' as the folder box dispatches it
// (dispatch_command, then after_command with its refill of the list), in the headless backend,
// and 't' on one message. Prints the time of each phase and the peak memory. What a person
// sees at the keyboard, with painting, is bench/reader_keys (tmux, beside mutt).
//
// usage: bench_reader_front [--messages N] [--seed S] [--dir D] [--moves M]
// --moves stops after M commands instead of at the last message.
// The folder is made by gen_mbox.py once and kept in D (default: build/bench-data), the same
// file the folder-reading benchmark uses.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "reader/commands/dispatch.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/index_screen.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/weed.h"
#include "reader/frontend/folder_box.h"
#include "resources/embedded.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

std::string folder_path;
std::string work_dir;
double newmbox_seconds = 0;

double since(Clock::time_point t0) {
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  return 0;
}

// The start-up the folder box runs: the paths of a scratch home, then the folder read.
int bench_start(orv::Reader& reader, int, char**, char**) {
  using namespace orv;
  reader.version_string = std::string(version_name) + " PL0";
  reader.paths.user_name = "bench";
  reader.paths.home_dir = work_dir;
  reader.paths.mail_home = work_dir + "/none";
  reader.paths.incoming_mailbox = work_dir + "/not-the-folder";
  reader.options.maildir.expanded = work_dir + "/folders";
  reader.options.tmpdir.expanded = work_dir + "/tmp/";
  fs::create_directories(work_dir + "/folders");
  fs::create_directories(work_dir + "/tmp");
  load_default_weeds(reader.options.weedout);
  reader.screen.init_terminal();
  reader.screen.lines = 25;
  reader.screen.columns = 80;
  reader.headers_per_page = reader.screen.lines;
  auto t0 = Clock::now();
  newmbox(reader, folder_path, false);
  newmbox_seconds = since(t0);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 100000, seed = 1, most_moves = -1;
  std::string dir = "build/bench-data";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--messages" && i + 1 < argc) messages = std::atoi(argv[++i]);
    if (a == "--seed" && i + 1 < argc) seed = std::atoi(argv[++i]);
    if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    if (a == "--moves" && i + 1 < argc) most_moves = std::atoi(argv[++i]);
  }
  fs::create_directories(dir);
  folder_path = dir + "/gen-" + std::to_string(messages) + "-" + std::to_string(seed) + ".mbox";
  if (!fs::exists(folder_path)) {
    std::printf("generating %s ...\n", folder_path.c_str());
    std::string gen = std::string("python3 ") + ORV_SHARED_DIR + "/tools/gen_mbox.py --messages " +
                      std::to_string(messages) + " --seed " + std::to_string(seed) + " > " +
                      folder_path;
    if (std::system(gen.c_str()) != 0) return 1;
  }
  work_dir = (fs::temp_directory_path() / ("orv-bench-front-" + std::to_string(getpid()))).string();
  fs::remove_all(work_dir);
  fs::create_directories(work_dir);

  platform::win::use_headless();
  if (resources::register_program("winorv") < 0) return 1;
  long rss_start = status_kb("VmRSS:");

  // Start-up: the folder read, then the Folders, Messages and Commands lists filled.
  auto t0 = Clock::now();
  std::vector<std::string> args = {"winorv"};
  orv::Reader reader;
  orv::FolderBox box(reader, args, bench_start);
  platform::win::run_pending_messages();
  double start_seconds = since(t0);
  int count = reader.folder.message_count;
  double fill_seconds = start_seconds - newmbox_seconds;
  long rss_after_start = status_kb("VmRSS:");

  // The refill after a new scan: the list makes its lines when it shows them.
  t0 = Clock::now();
  ++reader.folder.read_count;  // as a scan would: the lines must all be built again
  box.after_command();
  double refill_seconds = since(t0);

  // First to last with 'j', each as a folder-box command.
  reader.folder.current = 1;
  t0 = Clock::now();
  int moves = 0;
  while (reader.folder.current < count && moves != most_moves) {
    orv::dispatch_command(reader, 'j');
    box.after_command();
    ++moves;
  }
  double j_seconds = since(t0);

  // A tag set and cleared: two commands that change a line each.
  reader.folder.current = count / 2;
  t0 = Clock::now();
  for (int i = 0; i < 1000; ++i) {
    orv::dispatch_command(reader, 't');
    box.after_command();
  }
  double tag_seconds = since(t0);

  long peak_kb = status_kb("VmHWM:");
  std::printf("bench_reader_front (%s build), %s\n", ORV_BUILD_TYPE, folder_path.c_str());
  std::printf("  messages                     %d (%.0f MB)\n", count,
              static_cast<double>(fs::file_size(folder_path)) / 1e6);
  std::printf("  newmbox (folder read)        %.3f s\n", newmbox_seconds);
  std::printf("  message list filled          %.3f s (%.2f us a line)\n", fill_seconds,
              fill_seconds * 1e6 / std::max(count, 1));
  std::printf("  full refill after a scan     %.3f s\n", refill_seconds);
  std::printf("  'j' from first to last       %.3f s for %d commands (%.1f us a command)\n",
              j_seconds, moves, j_seconds * 1e6 / std::max(moves, 1));
  std::printf("  't' on one message           %.3f s for 1000 commands (%.1f us a command)\n",
              tag_seconds, tag_seconds * 1e3);
  std::printf("  current at the end           %d, list selection %d\n", reader.folder.current,
              platform::win::list_selection(box.hwnd(), orv::MESSAGES_LIST) + 1);
  std::printf("  memory: %ld MB after start-up (%ld MB before), peak %ld MB\n",
              rss_after_start / 1024, rss_start / 1024, peak_kb / 1024);
  fs::remove_all(work_dir);
  return 0;
}
