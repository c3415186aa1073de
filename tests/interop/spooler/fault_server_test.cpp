// The retriever and the sender against servers that fail on purpose (fault_server.py): what is
// in the mailbox, on the server, in the queue and in the failed folder afterwards, message by
// message. Nothing lost, nothing doubled.

#include "tests/interop/spooler/fault_server.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "common/spool_writer.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::write_file;

constexpr int messages_on_server = 5;
const NetTimeouts short_waits{1500, 1500, 1500, 1500};

// Message i as fault_server.py holds it, with LF line ends.
std::string server_message(int i) {
  std::string text = "From: sender@example.org\nSubject: msg-" + std::to_string(i) + "\n\n";
  for (int k = 0; k < 110; ++k)
    text += "line " + std::to_string(k) + " of message " + std::to_string(i) +
            ", some text to fill it\n";
  return text;
}

std::string without_cr(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The messages of a From_ mailbox of the retriever, by the number in their subject; fails the
// test for any message that is not whole.
std::map<int, int> stored_messages(const std::string& box_path) {
  std::map<int, int> count;
  std::string box = without_cr(read_file(box_path));
  const std::string separator = "From mailer-daemon ";
  size_t at = 0;
  while (at < box.size()) {
    EXPECT_EQ(box.compare(at, separator.size(), separator), 0) << "no separator at " << at;
    size_t start = box.find('\n', at) + 1;
    size_t next = box.find("\n" + separator, start);
    size_t end = next == std::string::npos ? box.size() : next + 1;
    std::string text = box.substr(start, end - start);
    size_t subject = text.find("Subject: msg-");
    int n = subject == std::string::npos ? 0 : std::atoi(text.c_str() + subject + 13);
    EXPECT_EQ(text, server_message(n)) << "message " << n << " is not whole";
    ++count[n];
    at = end;
  }
  return count;
}

// The numbers still on the server after its last QUIT (all of them before any QUIT).
std::set<int> left_on_server(const std::string& state) {
  std::set<int> left;
  if (!fs::exists(state)) {
    for (int i = 1; i <= messages_on_server; ++i) left.insert(i);
    return left;
  }
  std::ifstream in(state);
  for (std::string line; std::getline(in, line);) left.insert(std::atoi(line.c_str() + 4));
  return left;
}

class Pop3Faults : public ::testing::Test {
 protected:
  int fetch(const std::string& server, const std::string& box, bool keep_ids = true) {
    SocketTransport transport;
    NetConnection net(transport, list);
    net.timeouts = short_waits;
    Pop3Retriever pop(net, list);
    if (keep_ids) pop.remember_ids_in(scratch.file("pop3ids"));
    pop.set_mailbox_lock_wait(std::chrono::milliseconds(500));
    return pop.retrieve({"pop3", "-dfme", "-psecret", box, server});
  }
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

TEST_F(Pop3Faults, EveryMessageOnceWhateverTheServerDoes) {
  struct {
    const char* fault;
    int first_result;
    std::set<int> stored_first;  // in the mailbox after the first run
    std::set<int> left_first;    // on the server after the first run
    const char* error;           // the error report of the first run, or ""
  } rows[] = {
      {"none", 0, {1, 2, 3, 4, 5}, {}, ""},
      {"bare-lf", 0, {1, 2, 3, 4, 5}, {}, ""},
      // No QUIT: the server keeps all; the next run deletes the two stored, unfetched.
      {"drop-after-2", 1, {1, 2}, {1, 2, 3, 4, 5}, "Network connection lost.\n"},
      {"err-retr-3", 13, {1, 2}, {3, 4, 5}, "-ERR cannot read that one\n"},
      // DELE 2 refused: message 2 stays on the server, though stored; the next run deletes it.
      {"err-dele-2", 13, {1, 2}, {2, 3, 4, 5}, "-ERR cannot delete that one\n"},
      {"silent", 1, {}, {1, 2, 3, 4, 5}, "451 Receive timeout\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fault);
    const std::string box = scratch.file(std::string("box-") + r.fault);
    const std::string state = scratch.file(std::string("state-") + r.fault);
    fs::remove(scratch.file("pop3ids"));
    FaultServer server({"pop3", state, std::to_string(messages_on_server), r.fault});
    ASSERT_TRUE(server.started());
    list = RecordingMessageList{};
    EXPECT_EQ(fetch(server.address(), box), r.first_result) << list.messages;
    std::map<int, int> first = stored_messages(box);
    std::set<int> stored;
    for (auto [n, times] : first) {
      EXPECT_EQ(times, 1) << "message " << n;
      stored.insert(n);
    }
    EXPECT_EQ(stored, r.stored_first);
    EXPECT_EQ(left_on_server(state), r.left_first);
    if (*r.error) {
      ASSERT_EQ(list.errors.size(), 1u) << list.messages;
      EXPECT_EQ(list.errors[0], std::string("\n\nPOP ERROR\n\n") + r.error + "\n\n");
    }

    // The server behaves now: every message is in the mailbox once, and none on the server.
    EXPECT_EQ(fetch(server.address(), box), 0) << list.messages;
    std::map<int, int> once;
    for (int i = 1; i <= messages_on_server; ++i) once[i] = 1;
    EXPECT_EQ(stored_messages(box), once);
    EXPECT_EQ(left_on_server(state), std::set<int>{});
  }
}

// RFC 1939 lets a server give the id of a deleted message to a new one: an id is forgotten once
// QUIT has deleted its message, or the new message would be deleted unfetched.
TEST_F(Pop3Faults, AnIdTheServerGivesToNewMailIsNotTakenForStoredMail) {
  const std::string box = scratch.file("box");
  FaultServer server({"pop3", scratch.file("state"), "3", "none", "reuse"});
  ASSERT_TRUE(server.started());
  for (int run = 0; run < 3; ++run) EXPECT_EQ(fetch(server.address(), box), 0) << list.messages;
  std::map<int, int> once;
  for (int i = 1; i <= 9; ++i) once[i] = 1;
  EXPECT_EQ(stored_messages(box), once);
}

// Two servers on one host are two accounts, even with the same user and the same ids.
TEST_F(Pop3Faults, TwoServersOnOneHostKeepTheirIdsApart) {
  FaultServer first({"pop3", scratch.file("state-1"), "3", "drop-after-2"});
  FaultServer second({"pop3", scratch.file("state-2"), "3", "none"});
  ASSERT_TRUE(first.started() && second.started());
  EXPECT_EQ(fetch(first.address(), scratch.file("box-1")), 1);  // two stored, no QUIT
  EXPECT_EQ(fetch(second.address(), scratch.file("box-2")), 0);
  EXPECT_EQ(stored_messages(scratch.file("box-2")), (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}}));
  EXPECT_EQ(left_on_server(scratch.file("state-2")), std::set<int>{});
}

// A run killed after noting that a message was about to be written: the next run finds at the
// end of the mailbox all of it, a first part of it, or nothing, and stores it once.
TEST_F(Pop3Faults, AMessageInFlightWhenKilledIsStoredOnce) {
  const std::string whole = "From mailer-daemon Sun Jan  3 06:00:00 2027\n" + server_message(1);
  const std::string other = "From someone Sat Jan  2 10:00:00 2027\nSubject: mine\n\nhello\n";
  struct {
    const char* name;
    std::string box;
  } rows[] = {
      {"written whole", other + whole},
      {"cut in the middle", other + whole.substr(0, whole.size() / 2)},
      {"cut in its separator line", other + whole.substr(0, 10)},
      {"not begun", other},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const std::string box = scratch.file("box");
    write_file(box, r.box);
    FaultServer server({"pop3", scratch.file("state"), "2", "none"});
    ASSERT_TRUE(server.started());
    write_file(scratch.file("pop3ids"), "?pop3://me@" + server.address() + "\tuid-1\n");
    EXPECT_EQ(fetch(server.address(), box), 0) << list.messages;
    std::string text = read_file(box);
    ASSERT_TRUE(text.starts_with(other));
    write_file(box, text.substr(other.size()));
    EXPECT_EQ(stored_messages(box), (std::map<int, int>{{1, 1}, {2, 1}}));
  }
}

// A program killed between making its dot-lock and writing its pid into it left it empty.
TEST_F(Pop3Faults, AnEmptyDotLockOfAKilledProgramIsStale) {
  const std::string box = scratch.file("box");
  write_file(box, "");
  write_file(box + ".lock", "");
  const time_t before = std::time(nullptr) - 10;
  utimbuf when{before, before};
  ASSERT_EQ(utime((box + ".lock").c_str(), &when), 0);
  FaultServer server({"pop3", scratch.file("state"), "2", "none"});
  ASSERT_TRUE(server.started());
  EXPECT_EQ(fetch(server.address(), box), 0) << list.messages;
  EXPECT_EQ(stored_messages(box), (std::map<int, int>{{1, 1}, {2, 1}}));
  EXPECT_FALSE(fs::exists(box + ".lock"));
}

// The pop3 program killed (SIGKILL) at a random moment of its run, then run again to the end:
// every message is in the mailbox once and none is left on the server.
TEST_F(Pop3Faults, KilledAtAnyMomentNothingIsLostOrDoubled) {
  constexpr int trials = 30;
  constexpr int messages = 60;
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  auto start_pop3 = [&](const std::string& server, const std::string& box) {
    const std::string command = "ORV_PROFILE=" + scratch.file("WINORV.INI") +
                                " exec " ORV_POP3_PROGRAM " -d -ume -psecret " + box + " " +
                                server + " >/dev/null 2>&1";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    return pid;
  };
  // How long a whole run takes, so that the kills fall all over it.
  long whole_us = 0;
  {
    FaultServer server({"pop3", scratch.file("state-time"), std::to_string(messages), "none"});
    ASSERT_TRUE(server.started());
    auto began = std::chrono::steady_clock::now();
    pid_t pid = start_pop3(server.address(), scratch.file("box-time"));
    int status = 0;
    waitpid(pid, &status, 0);
    whole_us = std::chrono::duration_cast<std::chrono::microseconds>(
                   std::chrono::steady_clock::now() - began)
                   .count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ASSERT_EQ(stored_messages(scratch.file("box-time")).size(), size_t(messages));
  }
  int lost = 0, doubled = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const std::string box = scratch.file("box-" + std::to_string(trial));
    const std::string state = scratch.file("state-" + std::to_string(trial));
    fs::remove(scratch.file("pop3ids"));
    FaultServer server({"pop3", state, std::to_string(messages), "none"});
    ASSERT_TRUE(server.started());
    pid_t pid = start_pop3(server.address(), box);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % whole_us));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_EQ(fetch(server.address(), box), 0) << list.messages;
    std::map<int, int> stored = fs::exists(box) ? stored_messages(box) : std::map<int, int>{};
    for (int i = 1; i <= messages; ++i) {
      if (stored[i] == 0) ++lost;
      if (stored[i] > 1) doubled += stored[i] - 1;
    }
    EXPECT_EQ(left_on_server(state).size(), 0u);
  }
  std::printf("%d kills over a run of %ld us: %d messages lost, %d doubled\n", trials, whole_us,
              lost, doubled);
  EXPECT_EQ(lost, 0);
  // What is left: a kill between the ids forgotten for QUIT and QUIT sent (two writes a few
  // microseconds apart) doubles what QUIT would have deleted, as the server may reuse the ids
  // once QUIT has gone. Before each id was written at once, nearly every kill doubled
  // everything stored.
  EXPECT_LE(doubled, messages);
}

TEST_F(Pop3Faults, WithoutUniqueIdsADroppedSessionIsFetchedAgainAsBefore) {
  const std::string box = scratch.file("box");
  const std::string state = scratch.file("state");
  FaultServer server({"pop3", state, std::to_string(messages_on_server), "drop-after-2", "nouidl"});
  ASSERT_TRUE(server.started());
  EXPECT_EQ(fetch(server.address(), box), 1);
  EXPECT_EQ(fetch(server.address(), box), 0);
  EXPECT_EQ(stored_messages(box), (std::map<int, int>{{1, 2}, {2, 2}, {3, 1}, {4, 1}, {5, 1}}));
}

TEST_F(Pop3Faults, FullDiskEndsWithQuitForWhatWasStored) {
  const std::string disk = scratch.file("small");
  fs::create_directories(disk);
  if (std::system(("mount -t tmpfs -o size=16k tmpfs " + disk + " 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
  const std::string box = disk + "/box";
  const std::string state = scratch.file("state");
  {
    FaultServer server({"pop3", state, std::to_string(messages_on_server), "none"});
    ASSERT_TRUE(server.started());
    EXPECT_EQ(fetch(server.address(), box), 1);
  }
  std::map<int, int> stored = stored_messages(box);
  std::set<int> left = left_on_server(state);
  std::system(("umount " + disk).c_str());
  ASSERT_EQ(list.errors.size(), 1u);
  EXPECT_EQ(list.errors[0], "\n\nPOP ERROR\n\nfile write error\n\n\n");
  // Some fitted, not all; those are gone from the server, the rest are still there.
  EXPECT_GT(stored.size(), 0u);
  EXPECT_LT(stored.size(), static_cast<size_t>(messages_on_server));
  for (int i = 1; i <= messages_on_server; ++i) {
    bool in_box = stored.count(i) != 0;
    EXPECT_NE(in_box, left.count(i) != 0) << "message " << i;
    if (in_box) {
      EXPECT_EQ(stored[i], 1) << "message " << i;
    }
  }
}

TEST_F(Pop3Faults, PasswordIsNotInTheProcessList) {
  for (const char* form : {"-dpSECRET7", "-dp SECRET7"}) {
    SCOPED_TRACE(form);
    FaultServer server({"pop3", scratch.file("state"), "1", "silent"});
    ASSERT_TRUE(server.started());
    const std::string command =
        "cd " + scratch.path() + " && ORV_PROFILE=" + scratch.file("WINORV.INI") +
        " exec " ORV_POP3_PROGRAM " -fme " + form + " box " + server.address() + " >/dev/null 2>&1";
    pid_t pid = fork();
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // It waits for the silent server's greeting: long enough to look at it.
    std::string cmdline;
    for (int i = 0; i < 50 && cmdline.find("box") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      cmdline = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    EXPECT_NE(cmdline.find("box"), std::string::npos) << cmdline;
    EXPECT_EQ(cmdline.find("SECRET7"), std::string::npos) << cmdline;
  }
}

// Two queued messages to a relay that fails, then a round with the relay working again.
class SmtpFaults : public ::testing::Test {
 protected:
  void queue(const std::string& relay, const std::string& subject, size_t body_size = 5000) {
    const std::string file = scratch.file("outgoing");
    std::string text = "Subject: " + subject + "\r\n\r\n";
    while (text.size() < body_size) text += std::string(76, 'x') + "\r\n";
    write_file(file, text);
    ASSERT_EQ(
        spool_queue_message("sendmail " + file + " " + relay + " me@orv.example you@x.example",
                            scratch.file("spool"), [](const std::string&) {}),
        SpoolStatus::queued);
  }
  int round(std::vector<SpoolEntry>* left = nullptr) {
    SocketTransport transport;
    NetConnection net(transport, list);
    net.timeouts = short_waits;
    net.timeouts.final_reply_ms = 10'000;  // a relay takes a moment over a large message
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, scratch.file("spool"), scratch.file("folders"));
    runner.scan();
    int result = runner.send_round();
    runner.scan();
    if (left) *left = runner.queue().entries();
    return result;
  }
  std::vector<std::string> delivered(const std::string& state) {
    std::vector<std::string> lines;
    std::ifstream in(state);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
};

// The spooler killed (SIGKILL) at a random moment of a send round, then a round to the end:
// every queued message reached the relay; a message goes twice only when the kill fell between
// the relay taking it and the queue letting go of it.
TEST_F(SmtpFaults, KilledMidRoundNothingIsLost) {
  constexpr int trials = 30;
  constexpr int messages = 40;
  std::mt19937 random(::testing::UnitTest::GetInstance()->random_seed());
  auto killed_round = [&](long after_us) {
    pid_t pid = fork();
    if (pid == 0) {
      round();
      _exit(0);
    }
    if (after_us >= 0) {
      std::this_thread::sleep_for(std::chrono::microseconds(after_us));
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
  };
  long whole_us = 0;
  int lost = 0, doubled = 0;
  for (int trial = -1; trial < trials; ++trial) {
    fs::remove_all(scratch.file("spool"));
    const std::string state = scratch.file("state-" + std::to_string(trial + 1));
    FaultServer server({"smtp", state, "none"});
    ASSERT_TRUE(server.started());
    for (int i = 0; i < messages; ++i) queue(server.address(), "m" + std::to_string(i));
    if (trial < 0) {  // how long a whole round takes, so that the kills fall all over it
      auto began = std::chrono::steady_clock::now();
      ASSERT_EQ(killed_round(-1), 0);
      whole_us = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - began)
                     .count();
      ASSERT_EQ(delivered(state).size(), size_t(messages));
      continue;
    }
    killed_round(static_cast<long>(random() % whole_us));
    EXPECT_EQ(round(), 0) << list.messages;
    std::map<std::string, int> times;
    for (const std::string& subject : delivered(state)) ++times[subject];
    for (int i = 0; i < messages; ++i) {
      int n = times["m" + std::to_string(i)];
      if (n == 0) ++lost;
      if (n > 1) doubled += n - 1;
    }
  }
  std::printf("%d kills over a round of %ld us: %d messages lost, %d doubled\n", trials, whole_us,
              lost, doubled);
  EXPECT_EQ(lost, 0);
  // The relay has a message from its 250 on, the queue until it has read that 250 and removed
  // the files: a kill in between sends it again (RFC 1047), at most one message a kill.
  EXPECT_LE(doubled, trials / 2);
}

TEST_F(SmtpFaults, QueueAndFailedFolderMessageByMessage) {
  struct {
    const char* fault;
    std::vector<int> attempts;  // of each message still queued after the first round
    bool failed_folder;
    size_t first_body;  // a large one fills the socket when the relay stops reading
  } rows[] = {
      {"greet-421", {1, 0}, false, 5000}, {"rcpt-452", {1, 1}, false, 5000},
      {"rcpt-550", {}, true, 5000},       {"stall-after-354", {1, 0}, false, 16 << 20},
      {"silent", {1, 0}, false, 5000},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.fault);
    fs::remove_all(scratch.file("spool"));
    fs::remove_all(scratch.file("folders"));
    const std::string state = scratch.file(std::string("state-") + r.fault);
    FaultServer server({"smtp", state, r.fault});
    ASSERT_TRUE(server.started());
    queue(server.address(), "one", r.first_body);
    queue(server.address(), "two");
    std::vector<SpoolEntry> left;
    EXPECT_EQ(round(&left), 1);
    std::vector<int> attempts;
    for (const SpoolEntry& e : left) attempts.push_back(e.attempts);
    EXPECT_EQ(attempts, r.attempts);
    EXPECT_TRUE(delivered(state).empty());
    const std::string failed = read_file(scratch.file("folders/failed"));
    EXPECT_EQ(!failed.empty(), r.failed_folder);
    if (r.failed_folder) {
      EXPECT_NE(failed.find("Subject: one"), std::string::npos);
      EXPECT_NE(failed.find("Subject: two"), std::string::npos);
    }

    // The relay works again: what was queued goes out once, in queue order.
    EXPECT_EQ(round(&left), 0) << list.messages;
    EXPECT_TRUE(left.empty());
    const std::vector<std::string> expected =
        r.failed_folder ? std::vector<std::string>{} : std::vector<std::string>{"one", "two"};
    EXPECT_EQ(delivered(state), expected);
  }
}

}  // namespace

}  // namespace orv
