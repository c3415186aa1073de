// Reads a folder with newmbox and sorts it into threads a few times, beside the sorts by date
// and by subject of the same index, printing the seconds of each and what the thread view
// costs in memory.
//
// usage: bench_threads FOLDER [ROUNDS]   (run_bench.py makes a folder with replies)

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/core/sort.h"
#include "reader/core/thread_view.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

double median_seconds(orv::Reader& reader, int rounds, int code) {
  using namespace orv;
  std::vector<double> took;
  for (int r = 0; r < rounds; ++r) {
    // From mailbox order each time, so every round does the same work.
    reader.options.sortby = SORT_MAILBOX;
    sort_messages(reader, reader.folder.message_count, false);
    reader.options.sortby = code;
    auto t0 = Clock::now();
    sort_messages(reader, reader.folder.message_count, false);
    took.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
  }
  std::sort(took.begin(), took.end());
  return took[took.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  using namespace orv;
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_threads FOLDER [ROUNDS]\n");
    return 2;
  }
  std::string folder = fs::absolute(argv[1]).string();
  int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  std::string work = fs::temp_directory_path() / ("bench-threads-" + std::to_string(getpid()));
  fs::create_directories(work + "/tmp");
  Reader reader;
  reader.environment = Environment::of(nullptr);  // the one it was started with
  reader.paths.user_name = "bench";
  reader.paths.home_dir = work;
  reader.paths.mail_home = work + "/none";
  reader.paths.incoming_mailbox = work + "/not-the-folder";
  reader.options.tmpdir.expanded = work + "/tmp/";
  reader.options.sortby = SORT_MAILBOX;

  auto t0 = Clock::now();
  newmbox(reader, folder, false);
  double open = std::chrono::duration<double>(Clock::now() - t0).count();
  int n = reader.folder.message_count;

  double by_date = median_seconds(reader, rounds, -SORT_SENT);
  double by_subject = median_seconds(reader, rounds, SORT_SUBJECT);
  size_t heap_before = mallinfo2().uordblks;
  double by_thread = median_seconds(reader, rounds, -SORT_THREADS);
  size_t view_bytes = mallinfo2().uordblks - heap_before;

  int threads = 0, replies = 0, largest = 0;
  uint32_t deepest = 0;
  for (const ThreadLink& l : reader.thread_view.links) {
    if (l.depth == 0) {
      ++threads;
      largest = std::max(largest, l.thread_size);
    } else {
      ++replies;
    }
    deepest = std::max(deepest, l.depth);
  }
  std::printf("folder: %s, %d messages\n", folder.c_str(), n);
  std::printf("threads: %d, replies: %d, largest thread: %d, deepest reply: %u\n", threads, replies,
              largest, deepest);
  std::printf("%-34s %9s\n", "work", "seconds");
  std::printf("%-34s %9.3f\n", "newmbox (open the index)", open);
  std::printf("%-34s %9.3f\n", "sort by date (Reverse-Sent)", by_date);
  std::printf("%-34s %9.3f\n", "sort by subject", by_subject);
  std::printf("%-34s %9.3f\n", "sort by thread (Reverse-Threads)", by_thread);
  std::printf("index record: %zu bytes + its texts; thread view: %.1f bytes a message\n",
              sizeof(MessageHeader), n ? double(view_bytes) / n : 0.0);
  std::printf("(median of %d rounds, each from mailbox order)\n", rounds);
  fs::remove_all(work);
  return 0;
}
