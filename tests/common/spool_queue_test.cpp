/*
 * Tests the reading side of the spool: a scan turns control files into queue entries, sorted with
 * the oldest first. Most tests write control files by hand, with T, A, F and R lines for time,
 * relay, sender and recipient; one queues a message through the real writer to show that both
 * sides agree on the format. spool_sending_words then rebuilds the sending command for a number,
 * and remove takes a message out of both the queue and the directory.
 */
#include "common/spool_queue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/spool_writer.h"
#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv_test::write_file;

class SpoolQueueTest : public ::testing::Test {
 protected:
  std::string spool() const { return scratch.file("spool"); }
  void SetUp() override { std::filesystem::create_directories(spool()); }
  void control(const std::string& name, const std::string& text) {
    write_file(spool() + "/" + name, text);
  }
  // Reports are added to the list and not replaced, so a test that scans twice has to clear them
  // in between.
  bool scan() {
    return queue.scan(spool(), [this](const std::string& t) { reports.push_back(t); });
  }
  orv_test::ScratchDir scratch;
  SpoolQueue queue;
  std::vector<std::string> reports;
};

TEST_F(SpoolQueueTest, ReadsWhatTheWriterQueued) {
  write_file(scratch.file("msg"), "Subject: x\n\nbody\n");
  ASSERT_EQ(spool_queue_message(
                "sendmail " + scratch.file("msg") + " relay.example me@x first@a second@b", spool(),
                [](const std::string&) {}),
            SpoolStatus::queued);
  EXPECT_TRUE(scan());
  ASSERT_EQ(queue.entries().size(), 1u);
  const SpoolEntry& e = queue.entries()[0];
  // Numbering in a new spool directory starts at 0.
  EXPECT_EQ(e.sequence, 0);
  EXPECT_EQ(e.relay, "relay.example");
  EXPECT_EQ(e.sender, "me@x");
  EXPECT_EQ(e.first_recipient, "first@a");
  EXPECT_EQ(e.more_recipients, "second@b");
  EXPECT_GT(e.queued_time, 0);

  std::vector<std::string> words;
  // The rebuilt command names the spool's data file in place of the original message file, so
  // sending does not depend on the original.
  ASSERT_EQ(spool_sending_words(spool(), 0, words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"sendmail", spool() + "/d0000000", "relay.example",
                                             "me@x", "first@a", "second@b"}));
}

TEST_F(SpoolQueueTest, MalformedControlFileIsReportedOnEveryScanAndNeverQueued) {
  // The unknown X line spoils the whole file, although the R line after it is well formed. The
  // next file must still be queued.
  control("C0000003", "T 100\r\nA relay\r\nX foo\r\nR a@b\r\n");
  control("C0000004", "T 101\nA relay\nF me\nR ok@b\n");
  for (int pass = 0; pass < 2; ++pass) {
    // Cleared so that the second pass proves the bad file is reported again.
    reports.clear();
    EXPECT_TRUE(scan());
    ASSERT_EQ(queue.entries().size(), 1u);
    EXPECT_EQ(queue.entries()[0].sequence, 4);
    EXPECT_EQ(reports, std::vector<std::string>{"Unknown datatype 'X' in control file " + spool() +
                                                "/C0000003\n"});
  }
  std::vector<std::string> words;
  // 2 means the control file exists but is malformed; a number without a control file gives 1, as
  // tested further down.
  EXPECT_EQ(spool_sending_words(spool(), 3, words), 2);
  EXPECT_TRUE(words.empty());
}

TEST_F(SpoolQueueTest, OnlyControlNamesCountAndOrderIsQueueingOrder) {
  control("C-032768", "T 300\nA r\nF f\nR newest@x\n");  // after the wrap, listed first by name
  control("c0032767", "T 200\nA r\nF f\nR older@x\n");   // written by the reader in lower case
  control("C0000001", "T 100\nA r\nF f\nR oldest@x\n");
  control("CVS", "T 1\nA r\nF f\nR junk@x\n");
  control("w0000009.tmp", "T 1\nA r\n");
  control("D0000001", "Subject: data\n\n");
  EXPECT_TRUE(scan());
  std::vector<std::string> order;
  for (const SpoolEntry& e : queue.entries()) order.push_back(e.first_recipient);
  // Sorting by name or by number would put -32768 first. The expected order follows the T times
  // 100, 200 and 300, and CVS, the .tmp file and the data file are left out.
  EXPECT_EQ(order, (std::vector<std::string>{"oldest@x", "older@x", "newest@x"}));
  EXPECT_EQ(queue.head()->sequence, 1);
  // A single recipient leaves this field unset, which is not the same as an empty string.
  EXPECT_FALSE(queue.entries()[0].more_recipients.has_value());
}

TEST_F(SpoolQueueTest, EmptyAndUnreadable) {
  EXPECT_FALSE(scan());
  EXPECT_TRUE(queue.empty());
  // A name that lists but cannot be opened: found, but not queued, and nothing said.
  std::filesystem::create_symlink(spool() + "/gone", spool() + "/C0000005");
  // The link's target does not exist, so opening it fails even for root, which removing read
  // permission would not guarantee. The result of scan says whether control files were found, not
  // whether they were queued.
  EXPECT_TRUE(scan());
  EXPECT_TRUE(queue.empty());
  EXPECT_TRUE(reports.empty());
  std::vector<std::string> words;
  EXPECT_EQ(spool_sending_words(spool(), 77, words), 1);
}

TEST_F(SpoolQueueTest, LongLinesAreReadWhole) {
  // 200 + 12 = 212 characters, so a short fixed line buffer would cut the address off.
  const std::string address = std::string(200, 'a') + "@example.org";
  control("C0000006", "T 1\nA relay\nF me\nR " + address + "\n");
  EXPECT_TRUE(scan());
  ASSERT_EQ(queue.entries().size(), 1u);
  EXPECT_EQ(queue.entries()[0].first_recipient, address);
  EXPECT_TRUE(reports.empty());
}

TEST_F(SpoolQueueTest, RemoveDeletesBothFiles) {
  control("c0000002", "T 1\nA r\nF f\nR a@b\n");
  control("d0000002", "Subject: x\n\n");
  control("C0000008", "T 2\nA r\nF f\nR c@d\n");
  ASSERT_TRUE(scan());
  // Only the number is given, and the lower-case files must be found by it. The entry goes from
  // the queue at once, without another scan, so the second call finds nothing to remove.
  EXPECT_TRUE(queue.remove(spool(), 2));
  EXPECT_FALSE(queue.remove(spool(), 2));
  ASSERT_EQ(queue.entries().size(), 1u);
  EXPECT_EQ(queue.entries()[0].sequence, 8);
  EXPECT_FALSE(std::filesystem::exists(spool() + "/c0000002"));
  EXPECT_FALSE(std::filesystem::exists(spool() + "/d0000002"));
  EXPECT_TRUE(std::filesystem::exists(spool() + "/C0000008"));
}

}  // namespace

}  // namespace orv
