/*
 * Checks the wildcard matcher on its own with a table, then the directory listing against real
 * files in a scratch directory. The fixture writes files that differ in their first bytes, because
 * the folder listing tells mail folders from other files by content and not by name. The entries
 * that list_folder_directory returns are then handed to folder_directory_text, which lays them out
 * in columns. list_files is tested apart from these two, through the callback it calls for a
 * match.
 */
#include "common/dir_listing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.h"

namespace orv {
namespace {

TEST(WildcardMatches, Table) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  } rows[] = {
      {"*", "work", true},
      {"*", "notes.txt", true},  // a pattern without '.' takes the whole name
      {"*.", "work", true},      // an empty extension asks for nothing
      {"*.*", "work", false},    // a real extension, even '*', wants one
      {"*.txt", "notes.txt", true},
      {"*.TXT", "notes.txt", true},  // letters without case
      {"*.txt", "notes", false},     // a real extension wants one
      {"n?tes.*", "notes.txt", true},
      {"n?tes", "notes.txt", false},
      {"a*.t*", "abc.tar.gz", true},  // split at the first '.'
      {"*work", "homework", true},
      {"w*k", "walk", true},
      {"w*k", "walks", false},
  };
  for (const Row& r : rows)
    EXPECT_EQ(wildcard_matches(r.pattern, r.name), r.matches) << r.pattern << " " << r.name;
}

class FolderDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    orv_test::write_file(dir.file("work"), "From a@b Wed Feb  9 15:44:05 2000\n");
    orv_test::write_file(dir.file("mmdf"), "\x01\x01\x01\x01\n");
    // Two bytes of "From" are enough to be listed as a folder; the single "F" in "b" is not.
    orv_test::write_file(dir.file("Notes"), "Fr");
    orv_test::write_file(dir.file("letter.txt"), "Dear Ann,\n");
    orv_test::write_file(dir.file("empty"), "");
    orv_test::write_file(dir.file("b"), "F");
    // The directory must stay out of both folder listings: the full one below expects 6 entries,
    // which are the six files.
    std::filesystem::create_directories(dir.file("subdir"));
  }
  orv_test::ScratchDir dir;
};

TEST_F(FolderDirectory, OnlyFoldersSortedByBytes) {
  std::vector<FolderListEntry> folders = list_folder_directory(dir.path(), true);
  std::vector<std::string> names;
  for (const auto& e : folders) names.push_back(e.name);
  // Byte order puts upper case first: 'N' is 0x4E and 'm' is 0x6D.
  EXPECT_EQ(names, (std::vector<std::string>{"Notes", "mmdf", "work"}));
}

TEST_F(FolderDirectory, TextListingMarksFoldersFiveToALine) {
  std::vector<FolderListEntry> all = list_folder_directory(dir.path(), false);
  ASSERT_EQ(all.size(), 6u);
  // An entry takes 15 columns: one for '=' or a blank, then the name padded to 14. Five entries
  // fill a line, so "work", the sixth, starts a second one.
  EXPECT_EQ(folder_directory_text(all),
            "=Notes          b              empty          letter.txt    =mmdf          \n"
            "=work          \n");
  EXPECT_EQ(folder_directory_text({}), "");
}

TEST_F(FolderDirectory, ListFilesPassesFullPathsAndDirectories) {
  std::vector<std::string> seen;
  int count =
      list_files(dir.path() + "\\*.txt", [&](const ListedFile& f) { seen.push_back(f.path); });
  EXPECT_EQ(count, 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], dir.path() + "\\letter.txt");
  bool subdir = false;
  // Only "subdir" matches here, so the flag can turn true only if directories reach the callback
  // too.
  list_files(dir.path() + "\\s*", [&](const ListedFile& f) { subdir = f.is_directory; });
  EXPECT_TRUE(subdir);
  EXPECT_EQ(list_files(dir.path() + "/absent/*", [](const ListedFile&) {}), 0);
}

}  // namespace
}  // namespace orv
