#pragma once
// A scratch home for folder-reading tests: user "joe", an incoming mailbox path, a temp
// directory for the private copy, and a fresh reader.

#include <filesystem>
#include <string>

#include "reader/core/reader.h"
#include "tests/support/test_support.h"

namespace orv {

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reader.paths.user_name = "joe";
    reader.paths.home_dir = dir.path();
    reader.paths.mail_home = dir.path();
    reader.paths.incoming_mailbox = dir.file("incoming");
    reader.options.sortby = SORT_MAILBOX;  // newmbox sorts: the tests read the index in file order
    reader.options.tmpdir.expanded = dir.path() + "/tmp/";
    std::filesystem::create_directories(dir.path() + "/tmp");
    reader.headers_per_page = 25;
  }
  void TearDown() override { reset_folder(); }

  void reset_folder() {
    reader.folder.mail_file.reset();
    reader.folder = FolderState{};
  }

  std::string write_folder(const std::string& name, const std::string& bytes) {
    std::string path = dir.file(name);
    orv_test::write_file(path, bytes);
    return path;
  }

  Reader reader;
  orv_test::ScratchDir dir;
};

}  // namespace orv
