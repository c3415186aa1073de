// Reads a large folder with newmbox, as an ordinary folder and as the incoming mailbox (with
// its private copy), and times `wc -l` and `cp` of the same file in the same run. The threads
// column is the number of parts the folder was read in at once (1: from top to bottom).
//
// usage: bench_newmbox [--messages N] [--seed S] [--dir D] [--threads T] [--keep]
// --threads 1 reads from top to bottom; the default takes the threads the machine offers.
// The folder is made by gen_mbox.py once and kept in D (default: build/bench-data).
// Each newmbox run happens in a child process of its own, so its peak memory is its own.

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/parallel_scan.h"
#include "reader/core/reader.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

long status_kb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::string(key).size());
  }
  return 0;
}

double seconds_of(const std::string& command) {
  auto t0 = Clock::now();
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// One newmbox in this process; prints "seconds messages peak_kb_growth heap_bytes threads".
int run_one(const std::string& mode, const std::string& folder, const std::string& work,
            int threads) {
  using namespace orv;
  Reader reader;
  reader.environment = Environment::of(nullptr);  // the one it was started with
  reader.scan_settings.threads = threads;
  reader.paths.user_name = "bench";
  reader.paths.home_dir = work;
  reader.paths.mail_home = work + "/none";
  reader.options.tmpdir.expanded = work + "/tmp/";
  fs::create_directories(work + "/tmp");
  reader.paths.incoming_mailbox = mode == "incoming" ? folder : work + "/not-the-folder";
  long rss_before = status_kb("VmRSS:");
  size_t heap_before = mallinfo2().uordblks;
  auto t0 = Clock::now();
  newmbox(reader, folder, false);
  double secs = std::chrono::duration<double>(Clock::now() - t0).count();
  long peak = status_kb("VmHWM:");
  size_t heap_after = mallinfo2().uordblks;
  std::printf("%.3f %d %ld %zu %d\n", secs, reader.folder.message_count, peak - rss_before,
              heap_after - heap_before, reader.last_scan_parts);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  int messages = 100000, seed = 1, threads = 0;
  std::string dir = "build/bench-data";
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--one" && i + 4 < argc)
      return run_one(argv[i + 1], argv[i + 2], argv[i + 3], std::atoi(argv[i + 4]));
    if (a == "--messages" && i + 1 < argc) messages = std::atoi(argv[++i]);
    if (a == "--seed" && i + 1 < argc) seed = std::atoi(argv[++i]);
    if (a == "--dir" && i + 1 < argc) dir = argv[++i];
    if (a == "--threads" && i + 1 < argc) threads = std::atoi(argv[++i]);
  }
  fs::create_directories(dir);
  std::string folder =
      dir + "/gen-" + std::to_string(messages) + "-" + std::to_string(seed) + ".mbox";
  if (!fs::exists(folder)) {
    std::printf("generating %s ...\n", folder.c_str());
    std::string gen = std::string("python3 ") + ORV_SHARED_DIR + "/tools/gen_mbox.py --messages " +
                      std::to_string(messages) + " --seed " + std::to_string(seed) + " > " + folder;
    if (std::system(gen.c_str()) != 0) return 1;
  }
  double mb = double(fs::file_size(folder)) / 1e6;
  std::string work = dir + "/work";
  fs::create_directories(work);

  // Warm the page cache so every contender reads from memory.
  seconds_of("cat '" + folder + "' > /dev/null");
  double wc = seconds_of("wc -l '" + folder + "' > /dev/null");
  double cp = seconds_of("cp '" + folder + "' '" + work + "/copy.mbox'");
  fs::remove(work + "/copy.mbox");

  std::printf("folder: %s, %.1f MB\n", folder.c_str(), mb);
  std::printf("%-28s %9s %9s %10s %14s %14s %8s\n", "run", "seconds", "MB/s", "messages",
              "peak B/msg", "heap B/msg", "threads");
  std::printf("%-28s %9.3f %9.0f\n", "wc -l", wc, mb / wc);
  std::printf("%-28s %9.3f %9.0f\n", "cp", cp, mb / cp);
  for (const char* mode : {"ordinary", "incoming"}) {
    std::string out = work + "/result.txt";
    std::string cmd = std::string("'") + argv[0] + "' --one " + mode + " '" + folder + "' '" +
                      work + "' " + std::to_string(threads) + " > '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return 1;
    std::ifstream in(out);
    double secs = 0;
    long count = 0, peak_kb = 0;
    size_t heap = 0;
    int threads_used = 0;
    in >> secs >> count >> peak_kb >> heap >> threads_used;
    std::printf("%-28s %9.3f %9.0f %10ld %14.0f %14.0f %8d\n",
                (std::string("newmbox, ") + mode + " folder").c_str(), secs, mb / secs, count,
                count ? double(peak_kb) * 1024.0 / double(count) : 0.0,
                count ? double(heap) / double(count) : 0.0, threads_used);
  }
  std::printf(
      "goals: ordinary <= 2 x wc -l (%.3f s), incoming <= 1.5 x cp (%.3f s), "
      "<= 400 B/msg\n",
      2 * wc, 1.5 * cp);
  fs::remove_all(work);
  return 0;
}
