#pragma once
// A scratch home for folder-reading tests: user "joe", an incoming mailbox path, a temp
// directory for the private copy, and a fresh folder state.

#include <filesystem>
#include <string>

#include "reader/config/options.h"
#include "reader/core/folder_state.h"
#include "reader/core/reader_state.h"
#include "tests/support/test_support.h"

namespace orv {

class FolderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_folder();
    reader_paths = ReaderPaths{};
    reader_paths.user_name = "joe";
    reader_paths.home_dir = dir.path();
    reader_paths.mail_home = dir.path();
    reader_paths.incoming_mailbox = dir.file("incoming");
    options = Options{};
    options.sortby = SORT_MAILBOX;  // newmbox sorts: the tests read the index in file order
    options.tmpdir.expanded = dir.path() + "/tmp/";
    std::filesystem::create_directories(dir.path() + "/tmp");
    headers_per_page = 25;
  }
  void TearDown() override { reset_folder(); }

  static void reset_folder() {
    folder_state.mail_file.reset();
    folder_state = FolderState{};
  }

  std::string write_folder(const std::string& name, const std::string& bytes) {
    std::string path = dir.file(name);
    orv_test::write_file(path, bytes);
    return path;
  }

  orv_test::ScratchDir dir;
};

}  // namespace orv
