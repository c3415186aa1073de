#include "spooler/queue_runner.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/spool_writer.h"
#include "tests/spooler/scripted_transport.h"
#include "tests/support/test_support.h"

namespace {

using orv_test::read_file;
using orv_test::write_file;

const std::string accepting =
    "220 r\r\n250 h\r\n250 s\r\n250 r\r\n250 r\r\n354 g\r\n250 q\r\n221 b\r\n";
const std::string refusing = "220 r\r\n250 h\r\n250 s\r\n550 no such user\r\n";

class QueueRunnerTest : public ::testing::Test {
 protected:
  std::string spool() const { return scratch.file("spool"); }
  std::string folders() const { return scratch.file("folders"); }
  void queue(const std::string& recipients) {
    write_file(scratch.file("msg"), "Subject: s\r\n\r\nFrom the start\r\nbody\r\n");
    ASSERT_EQ(spool_queue_message("sendmail " + scratch.file("msg") + " relay me@x " + recipients,
                                  spool(), [](const std::string&) {}),
              0);
  }
  int send_head(const std::string& server, std::string* sent = nullptr) {
    ScriptedTransport t(server);
    NetConnection net(t, list);
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, spool(), folders());
    runner.scan();
    int result = runner.send_head();
    if (sent) *sent = t.sent;
    remaining = runner.queue().entries().size();
    return result;
  }
  orv_test::ScratchDir scratch;
  RecordingMessageList list;
  size_t remaining = 0;
};

TEST_F(QueueRunnerTest, SentMessageLeavesTheQueue) {
  queue("a@x b@y");
  std::string sent;
  EXPECT_EQ(send_head(accepting, &sent), 0);
  EXPECT_NE(sent.find("RCPT TO:<a@x>\r\nRCPT TO:<b@y>\r\nDATA"), std::string::npos) << sent;
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_FALSE(std::filesystem::exists(spool() + "/d0000000"));
  EXPECT_FALSE(std::filesystem::exists(folders() + "/failed"));
  // The progress display is set to nothing before and cleared after.
  ASSERT_FALSE(list.progress_calls.empty());
  EXPECT_EQ(list.progress_calls.front(), std::make_pair(0, 100));
  EXPECT_EQ(list.progress_clears, 1);
}

TEST_F(QueueRunnerTest, FailedMessageIsKeptInFailedThenRemoved) {
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/d0000000"));
  std::string failed = read_file(folders() + "/failed");
  EXPECT_TRUE(failed.starts_with("From me@x ")) << failed;
  EXPECT_TRUE(failed.ends_with("\nSubject: s\n\n>From the start\nbody\n\n")) << failed;
  EXPECT_EQ(list.errors, std::vector<std::string>{"550 no such user\n"});
  EXPECT_NE(list.messages.find("Unsent message kept in folder " + folders() + "/failed\n"),
            std::string::npos);

  // A second failure is appended after the first.
  queue("b@x");
  EXPECT_EQ(send_head(refusing), 1);
  std::string both = read_file(folders() + "/failed");
  EXPECT_TRUE(both.starts_with(failed));
  EXPECT_TRUE(both.substr(failed.size()).starts_with("From me@x "));
}

TEST_F(QueueRunnerTest, TwoControlAFolderKeepsItsFormat) {
  std::filesystem::create_directories(folders());
  write_file(folders() + "/failed", "\x01\x01\nold\n\x01\x01\n");
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(read_file(folders() + "/failed"),
            "\x01\x01\nold\n\x01\x01\n\x01\x01\nSubject: s\n\nFrom the "
            "start\nbody\n\x01\x01\n");
}

TEST_F(QueueRunnerTest, MessageThatCannotBeKeptStaysQueued) {
  write_file(folders(), "a file where the folder directory should be");
  queue("a@x");
  EXPECT_EQ(send_head(refusing), 1);
  EXPECT_EQ(remaining, 1u);
  EXPECT_TRUE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_TRUE(std::filesystem::exists(spool() + "/d0000000"));
  ASSERT_EQ(list.errors.size(), 2u);
  EXPECT_TRUE(list.errors[1].starts_with("Could not keep the unsent message in "))
      << list.errors[1];
}

TEST_F(QueueRunnerTest, ControlFileWithoutDataFileLeavesTheQueue) {
  queue("a@x");
  std::filesystem::remove(spool() + "/d0000000");
  std::string sent;
  EXPECT_EQ(send_head(accepting, &sent), 1);
  EXPECT_EQ(sent, "");
  EXPECT_EQ(remaining, 0u);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/c0000000"));
  EXPECT_EQ(list.errors, std::vector<std::string>{"\n554 mail file unreadable\n"});
  EXPECT_NE(list.messages.find("Queued message 0 has no data file; removed from the queue"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(folders() + "/failed"));
}

TEST_F(QueueRunnerTest, EmptyQueueAndChangedControlFile) {
  EXPECT_EQ(send_head(accepting), 0);
  EXPECT_TRUE(list.messages.empty());

  queue("a@x");
  ScriptedTransport t(accepting);
  NetConnection net(t, list);
  SmtpSender sender(net, list);
  QueueRunner runner(sender, list, spool(), folders());
  ASSERT_TRUE(runner.scan());
  // Between the scan and the send the control file gained a line of unknown type.
  write_file(spool() + "/c0000000", read_file(spool() + "/c0000000") + "Z what\r\n");
  EXPECT_EQ(runner.send_head(), 2);
  EXPECT_EQ(t.sent, "");
  EXPECT_EQ(runner.queue().entries().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(spool() + "/c0000000"));
}

}  // namespace
