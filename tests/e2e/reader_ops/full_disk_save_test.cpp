// Saving to a folder on a file system that fills up: the message must stay undeleted, and the
// folder as it was, whether the disk is found full while the copy is written or only when it
// is flushed.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "reader/ops/save.h"
#include "tests/reader/ops/ops_fixture.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

class FullDiskSave : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    small = dir.file("small");
    fs::create_directories(small);
    if (unshare(CLONE_NEWNS) != 0 ||
        mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
      std::string why = std::strerror(errno);
      if (orv_test::running_in_ci()) FAIL() << "cannot mount a tmpfs in CI: " << why;
      GTEST_SKIP() << "cannot mount a small tmpfs here (" << why << "); needs root";
    }
    mounted = true;
    reader.options.maildir.expanded = small;
  }
  void TearDown() override {
    reader.folder.mail_file.reset();
    if (mounted) umount(small.c_str());
    OpsFixture::TearDown();
  }
  std::string small;
  bool mounted = false;
};

TEST_F(FullDiskSave, AFailedSaveDeletesNothingAndLeavesTheFolderAsItWas) {
  const std::string before = "From old@example.org Mon Jan  4 10:00:00 1999\nSubject: old\n\nold\n";
  struct Row {
    const char* name;
    size_t body_bytes;    // of the message saved
    size_t filler_bytes;  // another file that takes room first
  } rows[] = {
      {"the copy is larger than the disk", 200 * 1024, 0},
      // Small enough to sit in the stream's buffer: the disk is found full at the flush.
      {"the disk is full at the flush", 6 * 1024, 60 * 1024},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    reset_folder();
    std::string body;
    while (body.size() < r.body_bytes) body += "a line of the body that takes room on the disk\n";
    open_folder("folder", simple_folder({"one"}) +
                              "From big@example.org Mon Jan  4 10:00:00 1999\nSubject: big\n\n" +
                              body);
    ASSERT_EQ(reader.folder.message_count, 2);
    std::string target = small + "/keep";
    orv_test::write_file(target, before);
    std::string filler = small + "/filler";
    if (r.filler_bytes > 0) {
      // As much as fits: the disk is then full to the block.
      auto out = platform::DosFile::open(filler, "wb");
      std::string block(4096, 'x');
      for (size_t n = 0; n < r.filler_bytes; n += block.size()) out->write(block);
      out->close();
    }
    reader.folder.current = 2;
    terminal.type("=keep\n");
    int redraw = 0;
    EXPECT_EQ(save_messages(reader, redraw, false, true), 0);
    EXPECT_EQ(reader.screen.error_text, "Couldn't append to folder " + target + "!");
    EXPECT_FALSE(reader.folder.message(2)->status & DELETED);
    EXPECT_TRUE(orv_test::read_file(target) == before);
    fs::remove(filler);
    fs::remove(target);
  }
}

}  // namespace
}  // namespace orv
