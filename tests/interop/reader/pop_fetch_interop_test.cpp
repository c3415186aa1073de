// The reader fetches with the pop3 program from the real Dovecot: the setup screen on the first
// fetch, nothing asked on the second, pop3's error file shown after a refusal, and the password
// on no process's command line while pop3 runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/fs/dos_path.h"
#include "reader/commands/dispatch.h"
#include "reader/config/options.h"
#include "reader/core/newmbox.h"
#include "reader/core/reader.h"
#include "reader/ops/pop_fetch.h"
#include "reader/ops/pop_setup.h"
#include "tests/interop/spooler/interop_servers.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

std::string message(int i) {
  return "From: Sender " + std::to_string(i) + " <s" + std::to_string(i) +
         "@example.com>\r\nTo: joe@example.com\r\nSubject: Fetched " + std::to_string(i) +
         "\r\n\r\nBody of message " + std::to_string(i) + ".\r\n";
}

// Watches the command lines of the pop3 processes started for `user` while it runs: whether
// `secret` was ever on one, and whether one was seen at all (so that the first answer means
// something). Other tests may run pop3 with the same test password at the same time.
class CommandLineWatch {
 public:
  CommandLineWatch(std::string user, std::string secret)
      : user_word_("-u" + std::move(user)), secret_(std::move(secret)) {
    thread_ = std::thread([this] {
      while (!stop_) scan();
    });
  }
  ~CommandLineWatch() { finish(); }
  void finish() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool secret_seen() const { return secret_seen_; }
  bool pop3_seen() const { return pop3_seen_; }

 private:
  void scan() {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      std::ifstream in(entry.path() / "cmdline", std::ios::binary);
      std::stringstream words;
      words << in.rdbuf();
      std::string line = words.str();
      if (line.find("/pop3") == std::string::npos || line.find(user_word_) == std::string::npos)
        continue;
      pop3_seen_ = true;
      if (line.find(secret_) != std::string::npos) secret_seen_ = true;
    }
  }
  std::string user_word_, secret_;
  std::atomic<bool> stop_{false}, secret_seen_{false}, pop3_seen_{false};
  std::thread thread_;
};

class ReaderPopFetch : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    ORV_REQUIRE_SERVERS(servers);
    user = "joe" + std::to_string(::getpid());
    reader.paths.user_name = user;
    reader.paths.bin_dir = orv_test::bin_dir() + "/";
    old_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());  // pop3 must leave nothing where it runs
    // and keeps the ids of fetched messages beside the profile: the test's own.
    setenv("ORV_PROFILE", dir.file("WINORV.INI").c_str(), 1);
    orv_test::write_file(reader.paths.incoming_mailbox, "");
    newmbox(reader, reader.paths.incoming_mailbox, false);
  }
  void TearDown() override {
    unsetenv("ORV_PROFILE");
    if (!old_cwd.empty()) std::filesystem::current_path(old_cwd);
    ScreenFixture::TearDown();
  }
  // The 'z' command, then what the folder box does after a command: read what has arrived.
  void fetch_command() {
    dispatch_command(reader, 'z');
    if (folder_file_size(reader) != reader.folder.mailfile_size)
      newmbox(reader, reader.folder.folder_name, true);
  }

  bool screen_shown(std::string_view text) const {
    for (const std::string& s : terminal.screens)
      if (s.find(text) != std::string::npos) return true;
    return false;
  }

  InteropServers servers;
  std::string user;
  std::filesystem::path old_cwd;
};

TEST_F(ReaderPopFetch, FirstFetchAsksThenTheMailIsInTheIndexAndSecondAsksNothing) {
  std::vector<std::string> messages;
  for (int i = 1; i <= 300; ++i) messages.push_back(message(i));
  fill_maildrop(servers, user, messages);

  terminal.type(servers.pop3 + "\r" + servers.pop3_password + "\r");
  CommandLineWatch watch(user, servers.pop3_password);
  fetch_command();
  watch.finish();
  EXPECT_TRUE(screen_shown("POP Server Setup"));
  EXPECT_EQ(reader.folder.message_count, 300);
  EXPECT_EQ(reader.folder.message(300)->subject(), "Fetched 300");
  EXPECT_EQ(maildrop_count(servers, user), 0);
  EXPECT_NE(orv_test::read_file(reader.paths.incoming_mailbox).find("Body of message 17."),
            std::string::npos);
  EXPECT_TRUE(watch.pop3_seen()) << "pop3 ran too briefly to be watched";
  EXPECT_FALSE(watch.secret_seen());
  // Kept for the session, in no option that a save would write.
  EXPECT_EQ(reader.pop_password, servers.pop3_password);
  EXPECT_EQ(reader.options.popsignature, "");

  fill_maildrop(servers, user, {message(301)});
  terminal.screens.clear();
  fetch_command();
  EXPECT_FALSE(screen_shown("POP Server Setup"));
  EXPECT_EQ(reader.folder.message_count, 301);
  EXPECT_FALSE(std::filesystem::exists(dir.file("pop.err")));
}

TEST_F(ReaderPopFetch, WrongPasswordShowsWhatPop3Reported) {
  fill_maildrop(servers, user, {message(1)});
  reader.options.popserver = servers.pop3;
  reader.options.popsignature = scramble("not-the-password");
  terminal.type(" ");  // the key that returns to the reader
  fetch_command();
  EXPECT_TRUE(screen_shown("Pop returned the following error message:"));
  EXPECT_TRUE(screen_shown("Press any key to return to ORV from pop:"));
  EXPECT_TRUE(screen_shown("not accepted"));  // pop3's own words, from its error file
  EXPECT_FALSE(std::filesystem::exists(dir.file("pop.err")));
  // Shown (its words above), then removed from the reader's temporary directory.
  EXPECT_FALSE(
      std::filesystem::exists(platform::native_path(reader.options.tmpdir.expanded + "pop.err")));
  EXPECT_EQ(maildrop_count(servers, user), 1);
  EXPECT_EQ(reader.folder.message_count, 0);
}

// The profile's POP3 choices reach pop3: STLS with the test CA works, and a certificate that
// does not verify is what the reader shows.
TEST_F(ReaderPopFetch, ProfileChoosesTlsForTheFetch) {
  const char* ca_file = std::getenv("ORV_TEST_CA_FILE");
  const char* unknown_ca = std::getenv("ORV_TEST_TLS_UNKNOWN_CA");
  if (ca_file == nullptr || unknown_ca == nullptr) GTEST_SKIP() << "no TLS test servers";
  user += "tls";  // a maildrop of its own
  reader.paths.user_name = user;
  fill_maildrop(servers, user, {message(1)});
  orv_test::write_file(dir.file("WINORV.INI"), "[" + user + "]\nPopSecurity=starttls\nCAFile=" +
                                                   std::string(ca_file) + "\n");
  reader.options.popserver = servers.pop3;
  reader.options.popsignature = scramble(servers.pop3_password);
  fetch_command();
  EXPECT_EQ(reader.folder.message_count, 1);
  EXPECT_EQ(maildrop_count(servers, user), 0);

  fill_maildrop(servers, user, {message(2)});
  orv_test::write_file(dir.file("WINORV.INI"),
                       "[" + user + "]\nPopSecurity=tls\nCAFile=" + std::string(ca_file) + "\n");
  reader.options.popserver = unknown_ca;
  terminal.type(" ");
  fetch_command();
  EXPECT_TRUE(screen_shown("TLS: certificate of 127.0.0.1 not trusted: self-signed certificate"));
  EXPECT_EQ(maildrop_count(servers, user), 1);
  EXPECT_EQ(reader.folder.message_count, 1);
}

}  // namespace
}  // namespace orv
