#include "common/spool_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

#include "tests/support/test_support.h"

namespace orv {

namespace {

using orv_test::read_file;
using orv_test::write_file;

struct WriterRow {
  const char* name;
  std::function<void(const std::string& dir, const std::string& spool)> setup;
  std::string command;  // "$D" stands for the scratch directory
  SpoolStatus result;
  const char* failure;       // shown text, or "" for none
  const char* control_name;  // control file expected afterwards, or "" for none
  const char* recipients;    // the R lines of that control file
  const char* sequence;      // sequence file content afterwards, or "" for none
};

std::string fill(std::string text, const std::string& dir) {
  for (size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, dir);
  return text;
}

// Everything after the T line: A, F and the R lines, as the text file has them on disk.
std::string control_tail(const std::string& control) {
  size_t first_end = control.find("\n");
  return first_end == std::string::npos ? "" : control.substr(first_end + 1);
}

class SpoolWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("SPOOL");
    unsetenv("ORV");
  }
  orv_test::ScratchDir scratch;
};

TEST_F(SpoolWriterTest, QueueingCases) {
  const WriterRow rows[] = {
      {"first message of a new spool directory", nullptr, "sendmail $D/msg relay me@x you@y",
       SpoolStatus::queued, "", "c0000000", "R you@y\n", "000000001"},
      {"last positive number wraps",
       [](auto&, auto& spool) { write_file(spool + "/sequence", "000032767"); },
       "sendmail $D/msg relay me@x you@y", SpoolStatus::queued, "", "c0032767", "R you@y\n",
       "-00032768"},
      {"negative numbers go on",
       [](auto&, auto& spool) { write_file(spool + "/sequence", "-00032768"); },
       "sendmail $D/msg relay me@x you@y", SpoolStatus::queued, "", "c-032768", "R you@y\n",
       "-00032767"},
      {"recipients file",
       [](auto& dir, auto&) { write_file(dir + "/rcpts.$$$", "a@x\r\nb@y\nc@z\n"); },
       "sendmail $D/msg relay me@x -$D/rcpts.$$$", SpoolStatus::queued, "", "c0000000",
       "R a@x\nR b@y\nR c@z\n", "000000001"},
      {"empty recipients file", [](auto& dir, auto&) { write_file(dir + "/rcpts.$$$", ""); },
       "sendmail $D/msg relay me@x -$D/rcpts.$$$", SpoolStatus::failed, "No recipients specified!",
       "", "", ""},
      {"missing recipients file", nullptr, "sendmail $D/msg relay me@x -$D/none",
       SpoolStatus::failed, "Failed to get recipient list", "", "", ""},
      {"quoted name keeps its space, loses its quotes", nullptr,
       "sendmail $D/msg relay me@x \"John Smith\"@host \"x\\\"y\"@h", SpoolStatus::queued, "",
       "c0000000", "R John Smith@host\nR x\"y@h\n", "000000001"},
      {"too few words", nullptr, "sendmail $D/msg relay me@x", SpoolStatus::failed,
       "usage: spooler file smtpaddr from tolist", "", "", ""},
      {"message file missing", nullptr, "sendmail $D/none relay me@x you@y", SpoolStatus::failed,
       "Failed to copy data file to spool file", "", "", ""},
      // A number whose files are still there is passed over: the message there is another's.
      {"data file already there",
       [](auto&, auto& spool) { write_file(spool + "/d0000000", "older"); },
       "sendmail $D/msg relay me@x you@y", SpoolStatus::queued, "", "c0000001", "R you@y\n",
       "000000002"},
      {"a sequence file cut to nothing does not give a queued number again",
       [](auto&, auto& spool) {
         write_file(spool + "/sequence", "");
         write_file(spool + "/C0000000", "T 1\nA relay\nF me@x\nR old@y\n");
         write_file(spool + "/D0000000", "older");
       },
       "sendmail $D/msg relay me@x you@y", SpoolStatus::queued, "", "c0000001", "R you@y\n",
       "000000002"},
      {"other switches are passed over", nullptr, "sendmail -x -v $D/msg relay me@x you@y",
       SpoolStatus::queued, "", "c0000000", "R you@y\n", "000000001"},
  };
  for (const WriterRow& row : rows) {
    SCOPED_TRACE(row.name);
    orv_test::ScratchDir dir;
    const std::string spool = dir.path() + "/orv/spool";
    std::filesystem::create_directories(spool);
    write_file(dir.file("msg"), "To: you@y\r\nSubject: hi\r\n\r\nbody\r\n");
    if (row.setup) row.setup(dir.path(), spool);
    std::vector<std::string> shown;
    SpoolStatus result = spool_queue_message(fill(row.command, dir.path()), spool,
                                             [&](const std::string& t) { shown.push_back(t); });
    EXPECT_EQ(result, row.result);
    if (*row.failure) {
      ASSERT_EQ(shown.size(), 1u);
      EXPECT_EQ(shown[0], row.failure);
    } else {
      EXPECT_TRUE(shown.empty()) << shown[0];
    }
    if (*row.control_name) {
      std::string control = read_file(spool + "/" + row.control_name);
      EXPECT_EQ(control.substr(0, 2), "T ");
      EXPECT_EQ(control_tail(control), std::string("A relay\nF me@x\n") + row.recipients);
      std::string data = std::string(row.control_name).replace(0, 1, "d");
      EXPECT_EQ(read_file(spool + "/" + data), read_file(dir.file("msg")));
    } else {
      // A failure leaves no control file and no new data file behind.
      for (const auto& e : std::filesystem::directory_iterator(spool)) {
        std::string name = e.path().filename();
        EXPECT_TRUE(name == "sequence" || read_file(e.path()) == "older") << name;
      }
    }
    if (*row.sequence) {
      EXPECT_EQ(read_file(spool + "/sequence"), row.sequence);
    }
  }
}

TEST_F(SpoolWriterTest, SpoolDirectoryFromSwitchOrEnvironment) {
  write_file(scratch.file("msg"), "body\n");
  const std::string command_tail = " " + scratch.file("msg") + " relay me@x you@y";
  auto queue = [&](const std::string& command) {
    return spool_queue_message(command, scratch.file("default"), [](const std::string&) {});
  };

  ASSERT_EQ(queue("sendmail -s " + scratch.file("a/b/switched") + command_tail),
            SpoolStatus::queued);
  EXPECT_TRUE(std::filesystem::exists(scratch.file("a/b/switched/c0000000")));

  ASSERT_EQ(queue("sendmail -s" + scratch.file("joined") + command_tail), SpoolStatus::queued);
  EXPECT_TRUE(std::filesystem::exists(scratch.file("joined/c0000000")));

  setenv("ORV", (scratch.path() + "/orv/").c_str(), 1);
  ASSERT_EQ(queue("sendmail" + command_tail), SpoolStatus::queued);
  setenv("SPOOL", scratch.file("env").c_str(), 1);
  ASSERT_EQ(queue("sendmail" + command_tail), SpoolStatus::queued);
  unsetenv("SPOOL");
  unsetenv("ORV");
  // ORV gives "<dir>\spool", which the file layer maps to <dir>/spool.
  EXPECT_TRUE(std::filesystem::exists(scratch.file("orv/spool/c0000000")));
  EXPECT_TRUE(std::filesystem::exists(scratch.file("env/c0000000")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("default")));

  std::vector<std::string> shown;
  EXPECT_EQ(spool_queue_message("sendmail" + command_tail, "",
                                [&](const std::string& t) { shown.push_back(t); }),
            SpoolStatus::no_spool_directory);
  EXPECT_EQ(shown, std::vector<std::string>{"No Spooldir specified!"});
}

// The system would read a directory or file name only up to the NUL byte.
TEST_F(SpoolWriterTest, ACommandHoldingANulByteIsRefused) {
  write_file(scratch.file("msg"), "body\n");
  std::filesystem::create_directories(scratch.file("spool"));
  std::vector<std::string> shown;
  std::string command = "sendmail -s " + scratch.file("spool") + std::string("\0/x", 3) + " " +
                        scratch.file("msg") + " relay me@x you@y";
  EXPECT_EQ(spool_queue_message(command, scratch.file("default"),
                                [&](const std::string& t) { shown.push_back(t); }),
            SpoolStatus::failed);
  EXPECT_EQ(shown, std::vector<std::string>{"The spool command holds a NUL byte."});
  EXPECT_TRUE(std::filesystem::is_empty(scratch.file("spool")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("default")));
}

TEST_F(SpoolWriterTest, LeavesOnlyTheQueueFilesBehind) {
  // The control file is built under another name and renamed; no temporary stays.
  write_file(scratch.file("msg"), "body\n");
  ASSERT_EQ(spool_queue_message("sendmail " + scratch.file("msg") + " relay me@x a@x b@y",
                                scratch.file("spool"), [](const std::string&) {}),
            SpoolStatus::queued);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(scratch.file("spool")))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"c0000000", "d0000000", "sequence"}));
}

// A message file the caller lets go is linked into the spool when it is the user's own plain
// file; anything else, or a caller that keeps its file, gets a copy. Either way the data file is
// a plain file only the user can read.
TEST_F(SpoolWriterTest, APrivateMessageFileIsLinkedAnythingElseCopied) {
  struct Row {
    const char* name;
    SpoolData data;
    unsigned mode;   // of the message file
    bool symlink;    // the message path is a symbolic link to it
    bool same_file;  // the data file is the message file under a second name
  };
  const Row rows[] = {
      {"private file, may link", SpoolData::may_link, 0600, false, true},
      {"private file, caller keeps it", SpoolData::copy, 0600, false, false},
      {"file others may read", SpoolData::may_link, 0644, false, false},
      {"symbolic link", SpoolData::may_link, 0600, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    orv_test::ScratchDir dir;
    write_file(dir.file("real"), "To: you@y\n\nbody\n");
    ::chmod(dir.file("real").c_str(), row.mode);
    std::string message = dir.file("real");
    if (row.symlink) {
      message = dir.file("msg");
      std::filesystem::create_symlink(dir.file("real"), message);
    }
    ASSERT_EQ(spool_queue_message(
                  "sendmail " + message + " relay me@x you@y", dir.file("spool"),
                  [](const std::string&) {}, row.data),
              SpoolStatus::queued);
    struct stat real {
    }, data{};
    ASSERT_EQ(::stat(dir.file("real").c_str(), &real), 0);
    ASSERT_EQ(::lstat(dir.file("spool/d0000000").c_str(), &data), 0);
    EXPECT_EQ(real.st_ino == data.st_ino, row.same_file);
    EXPECT_TRUE(S_ISREG(data.st_mode));
    EXPECT_EQ(data.st_mode & 077, 0u);
    EXPECT_EQ(read_file(dir.file("spool/d0000000")), "To: you@y\n\nbody\n");
  }
}

}  // namespace

}  // namespace orv
