// Composing at scale: a reply that includes a 50 MB message, copied across and queued, timed
// beside cp of the same file in the same run (the floor: one copy done by the kernel), with the
// peak memory of the process; and the expansion of 2,000 words against a full alias database.
// Each is run several times, alternating, and the median and the best are shown.
//
//   bench_compose [--mb N] [--dir DIR] [--spool DIR] [--rounds N]
//
// The spool is in DIR beside the message files unless --spool puts it elsewhere; on another
// file system the spool writer copies the message instead of linking it.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/newalias.h"
#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/front_end.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/screen/terminal_port.h"
#include "reader/screen/terminal_print.h"

namespace {

using Clock = std::chrono::steady_clock;
double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}
struct Times {
  std::vector<double> runs;
  double median() {
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  }
  double best() { return *std::min_element(runs.begin(), runs.end()); }
};
long peak_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
// Processor time (user and system) of this process or of its waited-for children: on a busy
// machine it varies less than the time on the clock.
double cpu_seconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}
// cp itself, without a shell in front of it.
bool run_cp(const std::string& from, const std::string& to) {
  const char* args[] = {"cp", from.c_str(), to.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "cp", nullptr, nullptr, const_cast<char**>(args), environ) != 0)
    return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Answers the compose dialogs: To given, Send at once.
struct SendingFrontEnd : orv::FrontEnd {
  int enter_details(orv::HeaderFields& fields) override {
    fields.copy = 1;  // include the message
    fields.edit = 0;
    return 1;
  }
  int verify_send(orv::HeaderFields&) override { return 1; }
};

// No screen: every character dropped, no key ever.
struct NullPort : orv::TerminalPort {
  void put_char(char) override {}
  void request_repaint() override {}
  int read_key() override { return -1; }
  bool key_waiting() override { return false; }
  bool set_echo(bool) override { return false; }
};

}  // namespace

int main(int argc, char** argv) {
  orv::Reader reader;
  reader.environment = orv::Environment::of(nullptr);  // the one it was started with
  long megabytes = 50;
  long rounds = 9;
  std::string spool;
  std::string dir = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    if (flag == "--mb") megabytes = std::atol(argv[i + 1]);
    if (flag == "--dir") dir = argv[i + 1];
    if (flag == "--spool") spool = argv[i + 1];
    if (flag == "--rounds") rounds = std::max(1L, std::atol(argv[i + 1]));
  }
  std::string work = dir + "/orv-bench-compose." + std::to_string(::getpid());
  std::filesystem::create_directories(work + "/tmp");
  spool = (spool.empty() ? work : spool) + "/orv-bench-spool." + std::to_string(::getpid());
  std::filesystem::create_directories(spool);

  // A folder of one message whose body is `megabytes` of 72-character lines.
  std::string folder = work + "/big";
  {
    std::ofstream out(folder);
    out << "From a@x.example Mon Jan  4 10:00:00 1993\nFrom: a@x.example\nSubject: big\n\n";
    std::string line(71, 'x');
    line += '\n';
    for (long written = 0; written < megabytes * 1000000; written += long(line.size())) out << line;
  }
  long folder_bytes = long(std::filesystem::file_size(folder));

  NullPort port;
  reader.screen.port = &port;
  orv::route_standard_output(&port);
  SendingFrontEnd front;
  reader.front = &front;
  reader.paths.user_name = "joe";
  reader.paths.home_dir = work;
  reader.paths.host_full_name = "bench.example";
  reader.paths.spool_dir = spool;
  reader.paths.bin_dir = work;
  reader.options.tmpdir = {work + "/tmp/", work + "/tmp/"};
  reader.options.popserver = "relay.example";
  reader.options.editor = {"none", "none"};
  reader.options.prefix = "> ";
  reader.headers_per_page = 25;
  orv::newmbox(reader, folder, false);
  reader.folder.current = 1;

  long before_kb = peak_kb();
  Times compose, copy, compose_cpu, copy_cpu;
  for (long round = 0; round < rounds; ++round) {
    double cpu = cpu_seconds(RUSAGE_SELF);
    auto start = Clock::now();
    orv::send_message(reader, "b@y.example", "", "Re: big", false, false);
    compose.runs.push_back(seconds_since(start));
    compose_cpu.runs.push_back(cpu_seconds(RUSAGE_SELF) - cpu);
    cpu = cpu_seconds(RUSAGE_CHILDREN);
    start = Clock::now();
    if (!run_cp(folder, work + "/copy")) return 1;
    copy.runs.push_back(seconds_since(start));
    copy_cpu.runs.push_back(cpu_seconds(RUSAGE_CHILDREN) - cpu);
    // Each round starts from the same empty spool and no copy.
    std::filesystem::remove(work + "/copy");
    for (const auto& entry : std::filesystem::directory_iterator(spool))
      std::filesystem::remove(entry.path());
  }
  long after_kb = peak_kb();

  // 2,000 words: the 63 aliases again and again, addresses between them.
  std::ofstream(work + "/aliastxt") << [] {
    std::string text;
    for (int i = 0; i < 63; ++i)
      text += "alias" + std::to_string(i) + " = Name " + std::to_string(i) + " = user" +
              std::to_string(i) + "@x.example\n";
    return text;
  }();
  std::string error;
  if (orv::build_alias_database(work, error) != 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::string words;
  for (int i = 0; i < 2000; ++i)
    words +=
        (i % 2 ? "alias" + std::to_string(i % 63) : "someone" + std::to_string(i) + "@y.example") +
        " ";
  std::string expanded;
  orv::expand_address_list(reader, "alias0", expanded);  // the database read once
  Times expand;
  for (long round = 0; round < rounds; ++round) {
    auto start = Clock::now();
    orv::expand_address_list(reader, words, expanded);
    expand.runs.push_back(seconds_since(start));
  }

  std::printf("compose and queue a %ld-byte message, %ld rounds: median %.3f s, best %.3f s\n",
              folder_bytes, rounds, compose.median(), compose.best());
  std::printf("cp of the folder (the floor):            median %.3f s, best %.3f s\n",
              copy.median(), copy.best());
  std::printf("compose / cp: %.2f x (medians), %.2f x (best)\n", compose.median() / copy.median(),
              compose.best() / copy.best());
  std::printf("processor time, medians: compose %.3f s, cp %.3f s (%.2f x)\n", compose_cpu.median(),
              copy_cpu.median(), compose_cpu.median() / copy_cpu.median());
  std::printf("peak memory: %ld kB before composing, %ld kB after\n", before_kb, after_kb);
  std::printf(
      "expand_address_list of 2,000 words (full database): median %.3f ms, %zu characters\n",
      expand.median() * 1000, expanded.size());
  std::filesystem::remove_all(spool);
  std::filesystem::remove_all(work);
  return 0;
}
