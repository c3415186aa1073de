// Composing with the temporary directory on a small tmpfs that fills up: a message that cannot
// be written whole for sending is never queued, the user is told, and the text is kept.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "reader/compose/compose.h"
#include "tests/reader/compose/compose_fixture.h"

namespace orv {
namespace {

class ComposeOnAFullDisk : public Compose {
 protected:
  void SetUp() override {
    Compose::SetUp();
    small = dir.path() + "/small";
    std::filesystem::create_directories(small);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
      std::string why = std::strerror(errno);
      if (orv_test::running_in_ci()) FAIL() << "cannot mount a tmpfs in CI: " << why;
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << "); needs root";
    }
    mounted = true;
    reader.options.tmpdir.expanded = small + "/";
  }
  void TearDown() override {
    if (mounted) umount2(small.c_str(), MNT_DETACH);
    Compose::TearDown();
  }
  std::string small;
  bool mounted = false;
};

TEST_F(ComposeOnAFullDisk, AMessageThatDoesNotFitIsKeptAndNotQueued) {
  std::string lines;
  for (int i = 1; i <= 640; ++i) lines += "Line " + std::to_string(i) + " of a long letter.\n";
  ASSERT_GT(lines.size(), 16u * 1024);
  struct Row {
    const char* what;
    std::string body;
    bool fill_after_editing;  // the editor leaves the disk with no room at all
  } rows[] = {
      // The message file fits; a second copy of it, the data file, does not.
      {"cut short", lines + lines + lines, false},
      // Nothing of the data file can be written: not even its header.
      {"empty", lines, true},
  };
  for (const Row& row : rows) {
    std::filesystem::remove_all(reader.paths.spool_dir);
    std::filesystem::remove(dir.path() + "/dead.mai");
    for (const auto& e : std::filesystem::directory_iterator(small)) std::filesystem::remove(e);
    editor_appending(row.body);
    if (row.fill_after_editing) {
      std::string script = dir.path() + "/append-editor";
      orv_test::write_file(script, "#!/bin/sh\ncat '" + dir.path() + "/editor-text' >> \"$1\"\n" +
                                       "cat /dev/zero > '" + small +
                                       "/filler' 2>/dev/null\nexit 0\n");
    }
    details("bob@x.example", "Full disk");
    reader.message_kept = false;
    send_message(reader, "", "", "", false, false);
    EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir + "/c0000000")) << row.what;
    EXPECT_FALSE(std::filesystem::exists(reader.paths.spool_dir + "/d0000000")) << row.what;
    EXPECT_NE(reader.screen.error_text.find("the message was not sent"), std::string::npos)
        << row.what << ": " << reader.screen.error_text;
    EXPECT_TRUE(reader.message_kept) << row.what;
    // Every line of the text is in the dead letters, and the message file stays for recall.
    EXPECT_EQ(without_crs(orv_test::read_file(dir.path() + "/dead.mai")), row.body) << row.what;
    EXPECT_EQ(without_crs(orv_test::read_file(small + "/tmpmail.tmp")), row.body) << row.what;
  }
}

// The spool directory on the full disk: the copy into the queue is cut short, so nothing is
// queued and the finished message stays in the data file of the temporary directory.
TEST_F(ComposeOnAFullDisk, AQueueCopyCutShortQueuesNothing) {
  reader.options.tmpdir.expanded = dir.path() + "/tmp/";
  reader.paths.spool_dir = small + "/spool";
  std::filesystem::create_directories(reader.paths.spool_dir);
  orv_test::write_file(reader.paths.spool_dir + "/sequence", "000000007");
  std::string lines;
  for (int i = 1; i <= 2000; ++i) lines += "Line " + std::to_string(i) + " of a long letter.\n";
  // Room for the start of the message only.
  orv_test::write_file(small + "/filler", std::string(64 * 1024 - 3 * 4096 - 20 * 1024, 'x'));
  editor_appending(lines);
  details("bob@x.example", "Full spool");
  send_message(reader, "", "", "", false, false);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(reader.paths.spool_dir))
    left.push_back(e.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"sequence"});
  EXPECT_EQ(orv_test::read_file(reader.paths.spool_dir + "/sequence"), "000000007");
  EXPECT_NE(reader.screen.error_text.find("Mailer error, message still in file"), std::string::npos)
      << reader.screen.error_text;
  std::string kept = without_crs(orv_test::read_file(dir.path() + "/tmp/deadmail"));
  EXPECT_NE(kept.find("\n\n" + lines), std::string::npos);
}

}  // namespace
}  // namespace orv
