// Leaving a folder under faults: the folder must always be whole, the old one or the new one.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/reader_ops/append_message.h"
#include "tests/support/test_support.h"
#include "tests/support/text_shape.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A folder of `count` messages of varied length, one subject each.
std::string make_folder(int count, int seed) {
  std::mt19937 rng(static_cast<unsigned>(seed));
  std::string out;
  for (int i = 1; i <= count; ++i) {
    char head[200];
    std::snprintf(head, sizeof head,
                  "From user%d@example.com Mon Jan  4 10:%02d:00 1993\nFrom: user%d@example.com\n"
                  "Subject: message %d\nStatus: RO\n\n",
                  i, i % 60, i % 97, i);
    out += head;
    int lines = 1 + int(rng() % 12);
    for (int l = 0; l < lines; ++l)
      out += "body line " + std::to_string(l) + " of message " + std::to_string(i) + "\n";
  }
  return out;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& out_file = "/dev/null") {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0600);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int run_helper(const std::string& home, const std::string& folder, const char* mode,
               const std::string& out_file = "/dev/null") {
  return wait_for(spawn({LEAVE_HELPER, home, folder, mode}, out_file));
}

// Waits until the helper says it has read the folder; returns that moment.
Clock::time_point wait_until_read(const std::string& out_file) {
  auto give_up = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < give_up) {
    if (orv_test::read_file(out_file).find("read=") != std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return Clock::now();
}

// What the append helper delivers with `tag`, `count` messages.
std::string appended_messages(const std::string& tag, int count) {
  std::string all;
  for (int k = 1; k <= count; ++k) all += append_helper_message(tag, k);
  return all;
}

// The one kind of lock the delivery agent of a round takes, in turn.
const char* agent_lock(int round) {
  static const char* const kinds[] = {"fcntl", "flock", "dotlock"};
  return kinds[round % 3];
}

// A start of the reader on the folder: it finishes a rewrite that was cut short.
std::string start_reading(const std::string& home, const std::string& folder) {
  std::string out = home + "/start.txt";
  EXPECT_EQ(run_helper(home, folder, "read", out), 0);
  return orv_test::read_file(out);
}

// Killed at a random moment of leaving `mode` (leave_helper), while an agent that takes only
// an fcntl, only a flock or only a dot-lock appends: after the next start the folder is the old one
// or the new one, with every appended message after it. With `in_commit`, each kill comes at a
// random moment of the first two milliseconds after the new contents got their name beside the
// folder: the copy over the folder and the cut.
void kill_at_random_moments(const char* mode, const std::string& new_start, bool in_commit,
                            int messages) {
  orv_test::ScratchDir scratch;
  fs::create_directories(scratch.file("tmp"));
  std::string folder = scratch.file("folder");
  const std::string old_bytes = make_folder(messages, 1);

  // The new contents, from one undisturbed run, and how long its leaving part takes.
  std::string out = scratch.file("helper.txt");
  orv_test::write_file(folder, old_bytes);
  pid_t first = spawn({LEAVE_HELPER, scratch.path(), folder, mode}, out);
  auto read_at = wait_until_read(out);
  ASSERT_EQ(wait_for(first), 0);
  auto leaving = Clock::now() - read_at;
  const std::string new_bytes = orv_test::read_file(folder);
  ASSERT_NE(new_bytes, old_bytes);
  ASSERT_EQ(new_bytes.rfind(new_start, 0), 0u);

  // Each kill lands somewhere in the leaving part: the questions, the copy into the temporary
  // file, the flush, the rename, the copy over the folder, the cut, or just after.
  std::mt19937 rng(42);
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(leaving).count() * 12 / 10;
  int saw_old = 0, saw_new = 0, finished = 0;
  const int rounds = 100, appended_per_round = 3;
  for (int round = 0; round < rounds; ++round) {
    orv_test::write_file(folder, old_bytes);
    pid_t pid = spawn({LEAVE_HELPER, scratch.path(), folder, mode}, out);
    ASSERT_GT(pid, 0);
    wait_until_read(out);
    std::string tag = "round" + std::to_string(round);
    auto start_agent = [&] {
      return spawn(
          {APPEND_HELPER, folder, agent_lock(round), std::to_string(appended_per_round), tag});
    };
    pid_t agent = -1;
    if (in_commit) {
      // The agent comes once the folder is checked, and waits for the lock or the kill.
      std::string named = folder + ".snd";
      auto give_up = Clock::now() + std::chrono::seconds(10);
      while (!fs::exists(named) && Clock::now() < give_up) {
      }
      agent = start_agent();
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
    } else {
      agent = start_agent();
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % uint64_t(span + 1)));
    }
    kill(pid, SIGKILL);
    wait_for(pid);
    ASSERT_EQ(wait_for(agent), 0) << "round " << round;
    std::string said = start_reading(scratch.path(), folder);
    finished += said.find("Finished the rewrite of") != std::string::npos;
    std::string now = orv_test::read_file(folder);
    std::string appended = appended_messages(tag, appended_per_round);
    ASSERT_GE(now.size(), appended.size());
    ASSERT_EQ(now.substr(now.size() - appended.size()), appended) << "round " << round;
    now.resize(now.size() - appended.size());
    if (now == old_bytes) {
      ++saw_old;
    } else {
      ASSERT_EQ(now.size(), new_bytes.size())
          << "round " << round << ": a folder neither old nor new";
      ASSERT_TRUE(now == new_bytes) << "round " << round;
      ++saw_new;
    }
    for (auto& e : fs::directory_iterator(scratch.path()))
      ASSERT_EQ(e.path().filename().string().find("folder.snd"), std::string::npos)
          << "round " << round << ": " << e.path() << " left";
  }
  std::printf(
      "%s, %d kills: %d left the old folder, %d the new one, %d finished at the next start "
      "(leaving takes %lld ms); %d appended, none lost, none doubled, none corrupted\n",
      mode, rounds, saw_old, saw_new, finished, static_cast<long long>(span / 1200),
      rounds * appended_per_round);
  EXPECT_EQ(saw_old + saw_new, rounds);
}

TEST(RewriteFaults, KilledAtRandomMomentsTheFolderIsAlwaysWholeOldOrNew) {
  kill_at_random_moments("delete-first",
                         "From user2@example.com Mon Jan  4 10:02:00 1993\nFrom: user2@example.com",
                         false, 8000);
}

// The folder (about 5 MB) shrinks to half: a kill between the copy and the cut to the new
// length must neither leave deleted mail behind nor cut away what was appended.
TEST(RewriteFaults, KilledWhileTheFolderShrinksTheDeletedEndNeverComesBack) {
  kill_at_random_moments("delete-last",
                         "From user1@example.com Mon Jan  4 10:01:00 1993\nFrom: user1@example.com",
                         true, 60000);
}

// Quitting the incoming mailbox moves its read messages to the received folder and rewrites
// the mailbox with the rest: killed at any moment of it, while an agent appends to the
// mailbox, the next start leaves every message in exactly one of the two.
TEST(RewriteFaults, KilledWhileMovingToReceivedNoMessageIsDoubledOrLost) {
  orv_test::ScratchDir scratch;
  fs::create_directories(scratch.file("tmp"));
  std::string inbox = scratch.file("inbox");
  std::string received = scratch.file("received");
  // Odd messages read (moved), even ones unread (kept).
  std::string old_bytes;
  const int messages = 3000;
  for (int i = 1; i <= messages; ++i) {
    old_bytes += "From user" + std::to_string(i) + "@example.com Mon Jan  4 10:00:00 1993\n" +
                 "Subject: message " + std::to_string(i) + "\n" + (i % 2 ? "Status: RO\n" : "") +
                 "\nbody of message " + std::to_string(i) + "\n";
  }
  std::string out = scratch.file("helper.txt");
  orv_test::write_file(inbox, old_bytes);
  pid_t first = spawn({LEAVE_HELPER, scratch.path(), inbox, "move-incoming"}, out);
  auto read_at = wait_until_read(out);
  ASSERT_EQ(wait_for(first), 0) << orv_test::read_file(out);
  auto span =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - read_at).count() * 12 /
      10;
  ASSERT_EQ(orv_test::count_shape(orv_test::read_file(received), "Subject: message {9+}\n"),
            messages / 2);

  std::mt19937 rng(11);
  const int rounds = 100, appended_per_round = 3;
  int finished = 0, moved = 0, not_moved = 0;
  for (int round = 0; round < rounds; ++round) {
    orv_test::write_file(inbox, old_bytes);
    fs::remove(received);
    pid_t pid = spawn({LEAVE_HELPER, scratch.path(), inbox, "move-incoming"}, out);
    ASSERT_GT(pid, 0);
    wait_until_read(out);
    std::string tag = "round" + std::to_string(round);
    pid_t agent = -1;
    if (round % 2) {
      // Half the kills come in the commit: the move, then the rewrite of the mailbox.
      auto give_up = Clock::now() + std::chrono::seconds(10);
      while (!fs::exists(inbox + ".snd") && Clock::now() < give_up) {
      }
      agent = spawn(
          {APPEND_HELPER, inbox, agent_lock(round / 2), std::to_string(appended_per_round), tag});
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % 1500));
    } else {
      agent = spawn(
          {APPEND_HELPER, inbox, agent_lock(round / 2), std::to_string(appended_per_round), tag});
      std::this_thread::sleep_for(std::chrono::microseconds(rng() % uint64_t(span + 1)));
    }
    kill(pid, SIGKILL);
    wait_for(pid);
    ASSERT_EQ(wait_for(agent), 0) << "round " << round;
    finished +=
        start_reading(scratch.path(), inbox).find("Finished the rewrite of") != std::string::npos;
    std::string both = orv_test::read_file(inbox) + orv_test::read_file(received);
    std::map<std::string, int> seen;
    std::vector<std::string> numbers;
    size_t length = 0;
    for (size_t at = orv_test::find_shape(both, "Subject: message {9+}\n", 0, &length, &numbers);
         at != std::string::npos;
         at = orv_test::find_shape(both, "Subject: message {9+}\n", at + length, &length, &numbers))
      ++seen[numbers[0]];
    ASSERT_EQ(int(seen.size()), messages) << "round " << round << ": lost";
    for (const auto& [n, count] : seen) ASSERT_EQ(count, 1) << "round " << round << ": " << n;
    for (int k = 1; k <= appended_per_round; ++k)
      ASSERT_EQ(orv_test::count_shape(both, "Subject: " + tag + "-" + std::to_string(k) + "\n"), 1)
          << "round " << round;
    bool in_received = fs::exists(received) && fs::file_size(received) > 0;
    (in_received ? moved : not_moved) += 1;
    // What is in received is whole messages, each read from its own From_ line.
    if (in_received) {
      ASSERT_EQ(orv_test::count_shape(orv_test::read_file(received), "From user{9+}@example.com "),
                messages / 2)
          << "round " << round;
    }
  }
  std::printf(
      "%d kills while moving %d of %d messages: %d moved, %d not yet, %d finished at the next "
      "start; %d appended; none lost, none doubled\n",
      rounds, messages / 2, messages, moved, not_moved, finished, rounds * appended_per_round);
}

// Two readers of one incoming mailbox: one reads it and ends while the other still works on
// it; new mail arrives, the other reads it and quits. Each must have worked on a private copy
// of its own: every message is in the mailbox once.
TEST(RewriteFaults, TwoReadersOfOneMailboxKeepEveryMessageOnce) {
  orv_test::ScratchDir scratch;
  fs::create_directories(scratch.file("tmp"));
  std::string inbox = scratch.file("inbox");
  const int messages = 298;
  orv_test::write_file(inbox, make_folder(messages - 1, 5));
  std::string out = scratch.file("second.txt");
  pid_t second = spawn({LEAVE_HELPER, scratch.path(), inbox, "read-wait-quit"}, out);
  wait_until_read(out);
  ASSERT_EQ(run_helper(scratch.path(), inbox, "read-incoming"), 0);
  orv_test::write_file(inbox, orv_test::read_file(inbox) + append_helper_message("new", 1));
  orv_test::write_file(scratch.file("go"), "");
  ASSERT_EQ(wait_for(second), 0) << orv_test::read_file(out);
  std::string bytes = orv_test::read_file(inbox);
  EXPECT_EQ(orv_test::count_shape(bytes, "Subject: message {9+}\n"), messages - 1) << bytes;
  EXPECT_EQ(orv_test::count_shape(bytes, "Subject: new-1\n"), 1);
  for (int i = 1; i < messages; ++i)
    ASSERT_EQ(orv_test::count_shape(bytes, "Subject: message " + std::to_string(i) + "\n"), 1) << i;
}

// A private mount namespace: a small tmpfs that fills up while the folder is rewritten, and
// bind mounts that make a folder impossible to replace.
class PrivateMounts : public ::testing::Test {
 protected:
  void SetUp() override {
    mount_point = scratch.file("small");
    fs::create_directories(mount_point);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", mount_point.c_str(), "tmpfs", 0, "size=1m") != 0) {
      std::string why = std::strerror(errno);
      if (orv_test::running_in_ci()) FAIL() << "cannot mount a tmpfs in CI: " << why;
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << "); needs root";
    }
    mounted = true;
  }
  void TearDown() override {
    if (mounted) umount(mount_point.c_str());
  }
  orv_test::ScratchDir scratch;
  std::string mount_point;
  bool mounted = false;
};

TEST_F(PrivateMounts, AFullDiskLeavesTheFolderIntactAndTheReaderSaysSo) {
  fs::create_directories(scratch.file("tmp"));
  std::string folder = mount_point + "/folder";
  std::string bytes = make_folder(2100, 2);  // about 600 KB; the rewrite with CR LF needs more
  ASSERT_GT(bytes.size(), 520u * 1024);
  ASSERT_LT(bytes.size(), 700u * 1024);
  orv_test::write_file(folder, bytes);
  std::string out = scratch.file("out.txt");
  // An agent waits for the lock meanwhile, and delivers once the reader has given up.
  pid_t reader = spawn({LEAVE_HELPER, scratch.path(), folder, "delete-first"}, out);
  wait_until_read(out);
  // The agent starts once the reader holds the lock (its dot-lock is there), or has ended:
  // started before, it could deliver first, and the reader would rightly take the new mail in
  // instead of meeting the full disk.
  int reader_status = -1;
  for (int i = 0; i < 5000 && !fs::exists(folder + ".lock"); ++i) {
    int status = 0;
    if (waitpid(reader, &status, WNOHANG) == reader) {
      reader_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    usleep(1000);
  }
  pid_t agent = spawn({APPEND_HELPER, folder, "flock", "2", "full"});
  EXPECT_EQ(reader_status >= 0 ? reader_status : wait_for(reader), 1);
  EXPECT_EQ(wait_for(agent), 0);
  std::string said = orv_test::read_file(out);
  EXPECT_NE(said.find("Write in copy_message failed"), std::string::npos) << said;
  EXPECT_NE(said.find("Write to temp file failed, exiting leaving mailbox intact!"),
            std::string::npos)
      << said;
  EXPECT_TRUE(orv_test::read_file(folder) == bytes + appended_messages("full", 2));
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(mount_point)) left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"folder"});  // the partial new folder is gone
}

TEST_F(PrivateMounts, AFullDiskFoundOnlyAtTheFlushLeavesTheFolderIntact) {
  // A rewrite small enough to sit in the stream's buffer meets the full disk only when it is
  // flushed: no half-written file may then be taken for the new folder.
  std::string tiny = scratch.file("tiny");
  fs::create_directories(tiny);
  ASSERT_EQ(mount("tmpfs", tiny.c_str(), "tmpfs", 0, "size=32k"), 0) << std::strerror(errno);
  fs::create_directories(scratch.file("tmp"));
  std::string folder = tiny + "/folder";
  std::string bytes = make_folder(70, 6);
  ASSERT_GT(bytes.size(), 17u * 1024);
  ASSERT_LT(bytes.size(), 24u * 1024);
  orv_test::write_file(folder, bytes);
  std::string out = scratch.file("out.txt");
  int code = run_helper(scratch.path(), folder, "delete-first", out);
  std::string after = orv_test::read_file(folder);
  std::vector<std::string> left;
  for (auto& e : fs::directory_iterator(tiny)) left.push_back(e.path().filename());
  umount(tiny.c_str());
  EXPECT_EQ(code, 1);
  EXPECT_NE(
      orv_test::read_file(out).find("Write to temp file failed, exiting leaving mailbox intact!"),
      std::string::npos)
      << orv_test::read_file(out);
  EXPECT_EQ(orv_test::read_file(scratch.file("emergncy.mbx")), "");  // no rescue of a torso
  EXPECT_EQ(after, bytes);
  EXPECT_EQ(left, std::vector<std::string>{"folder"});
}

TEST_F(PrivateMounts, AFolderThatCannotBeRenamedOverIsRewrittenInPlace) {
  // A folder that is a mount point cannot be renamed over (EBUSY); it is written in place.
  fs::create_directories(scratch.file("tmp"));
  std::string folder = scratch.file("pinned");
  std::string bytes = make_folder(50, 4);
  orv_test::write_file(folder, bytes);
  ASSERT_EQ(mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0)
      << std::strerror(errno);
  std::string out = scratch.file("out.txt");
  int code = run_helper(scratch.path(), folder, "delete-first", out);
  std::string after = orv_test::read_file(folder);
  umount(folder.c_str());
  EXPECT_EQ(code, 0);
  EXPECT_NE(orv_test::read_file(out).find("result=1"), std::string::npos)
      << orv_test::read_file(out);
  EXPECT_FALSE(fs::exists(scratch.file("emergncy.mbx")));
  EXPECT_EQ(
      after.rfind("From user2@example.com Mon Jan  4 10:02:00 1993\nFrom: user2@example.com", 0),
      0u);
  EXPECT_EQ(after.find("Subject: message 1\n"), std::string::npos);
  EXPECT_NE(after.find("Subject: message 50\n"), std::string::npos);
  // The file under the mount point is the one that was written.
  EXPECT_TRUE(orv_test::read_file(folder) == after);
  for (auto& e : fs::directory_iterator(scratch.path()))
    EXPECT_EQ(e.path().filename().string().find(".snd"), std::string::npos) << e.path();
}

TEST_F(PrivateMounts, AFolderInADirectoryThatTakesNoNewFilesIsRewrittenInPlace) {
  // A read-only directory with the folder itself writable, as a system mail directory is to
  // its users: the new contents are made in the temp directory and copied over the folder.
  fs::create_directories(scratch.file("tmp"));
  std::string mail_dir = scratch.file("spool");
  fs::create_directories(mail_dir);
  std::string folder = mail_dir + "/joe";
  std::string backing = scratch.file("joe-backing");
  std::string bytes = make_folder(60, 5);
  orv_test::write_file(folder, "");
  orv_test::write_file(backing, bytes);
  ASSERT_EQ(mount(mail_dir.c_str(), mail_dir.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(mount(nullptr, mail_dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
            0);
  ASSERT_EQ(mount(backing.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr), 0);
  std::string out = scratch.file("out.txt");
  int code = run_helper(scratch.path(), folder, "delete-first", out);
  std::string after = orv_test::read_file(folder);
  umount(folder.c_str());
  umount(mail_dir.c_str());
  EXPECT_EQ(code, 0) << orv_test::read_file(out);
  EXPECT_NE(orv_test::read_file(out).find("result=1"), std::string::npos)
      << orv_test::read_file(out);
  EXPECT_EQ(
      after.rfind("From user2@example.com Mon Jan  4 10:02:00 1993\nFrom: user2@example.com", 0),
      0u);
  EXPECT_NE(after.find("Subject: message 60\n"), std::string::npos);
  EXPECT_EQ(orv_test::read_file(backing), after);
  EXPECT_TRUE(fs::is_empty(scratch.file("tmp")));  // the temporary copy is removed again
}

#ifdef POP3_PROGRAM
// The smallest POP3 server that the retriever can fetch from: every connection gets the
// messages queued for it.
class TinyPop3Server {
 public:
  TinyPop3Server() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(fd_, 4);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~TinyPop3Server() { close(fd_); }
  int port() const { return port_; }

  // Serves one connection with `messages` (bounded by a read timeout on the socket).
  void serve_one(const std::vector<std::string>& messages) {
    // A child's exit interrupts the waits of this thread too: a read with a timeout is never
    // restarted after a signal.
    int c;
    do {
      c = accept(fd_, nullptr, nullptr);
    } while (c < 0 && errno == EINTR);
    if (c < 0) return;
    timeval tv{10, 0};
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    auto say = [&](const std::string& s) {
      for (size_t done = 0; done < s.size();) {
        ssize_t n = write(c, s.data() + done, s.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += size_t(n);
      }
    };
    say("+OK tiny\r\n");
    std::string buf;
    char chunk[512];
    for (;;) {
      size_t nl;
      while ((nl = buf.find('\n')) == std::string::npos) {
        ssize_t got = read(c, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
          close(c);
          return;
        }
        buf.append(chunk, size_t(got));
      }
      std::string line = buf.substr(0, nl);
      buf.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("STAT", 0) == 0) {
        say("+OK " + std::to_string(messages.size()) + " 100\r\n");
      } else if (line.rfind("RETR ", 0) == 0) {
        size_t n = std::stoul(line.substr(5));
        say("+OK\r\n" + messages.at(n - 1) + ".\r\n");
      } else if (line.rfind("UIDL", 0) == 0) {
        say("-ERR no unique ids here\r\n");
      } else if (line.rfind("QUIT", 0) == 0) {
        say("+OK bye\r\n");
        close(c);
        return;
      } else {
        say("+OK\r\n");
      }
    }
  }

 private:
  int fd_ = -1;
  int port_ = 0;
};

TEST(AppendWhileQuitting, NothingTheRetrieverFetchesIsLost) {
  orv_test::ScratchDir scratch;
  fs::create_directories(scratch.file("tmp"));
  std::string inbox = scratch.file("incoming");
  orv_test::write_file(inbox, make_folder(300, 3));
  TinyPop3Server server;
  std::mt19937 rng(7);
  std::map<std::string, int> fetched;
  int refused = 0, rewritten = 0;
  const int rounds = 40, per_round = 25;
  for (int round = 0; round < rounds; ++round) {
    std::vector<std::string> messages;
    for (int k = 0; k < per_round; ++k) {
      std::string id = "fetched-" + std::to_string(round) + "-" + std::to_string(k);
      messages.push_back("From: pop@example.com\r\nSubject: " + id + "\r\n\r\nbody of " + id +
                         "\r\n");
      fetched[id] = 0;
    }
    std::thread serving([&] { server.serve_one(messages); });
    pid_t pop = spawn({POP3_PROGRAM, "-u", "joe", "-p", "secret", inbox,
                       "127.0.0.1:" + std::to_string(server.port())});
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    std::string out = scratch.file("helper.txt");
    int code = run_helper(scratch.path(), inbox, "quit-incoming", out);
    EXPECT_EQ(wait_for(pop), 0) << "round " << round;
    serving.join();
    if (code == 3) {
      ++refused;  // new mail arrived after reading: nothing written, as it must be
    } else {
      EXPECT_EQ(code, 0) << orv_test::read_file(out);
      ++rewritten;
    }
  }
  std::string bytes = orv_test::read_file(inbox);
  const char* subject = "Subject: fetched-{9+}-{9+}{\r\n|\n}";
  std::vector<std::string> numbers;
  size_t length = 0;
  for (size_t at = orv_test::find_shape(bytes, subject, 0, &length, &numbers);
       at != std::string::npos;
       at = orv_test::find_shape(bytes, subject, at + length, &length, &numbers))
    ++fetched["fetched-" + numbers[0] + "-" + numbers[1]];
  int lost = 0, doubled = 0;
  for (const auto& [id, n] : fetched) {
    lost += n == 0;
    doubled += n > 1;
  }
  std::printf("%d rounds: %d rewrites, %d refused as new mail; %zu fetched, %d lost, %d twice\n",
              rounds, rewritten, refused, fetched.size(), lost, doubled);
  EXPECT_EQ(lost, 0);
  EXPECT_EQ(doubled, 0);
  EXPECT_GT(rewritten, 0);
  // The 300 messages that were there first are all still there too.
  EXPECT_EQ(orv_test::count_shape(bytes, "Subject: message {9+}{\r\n|\n}"), 300);
}
#endif

}  // namespace
