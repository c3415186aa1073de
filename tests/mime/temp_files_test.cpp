/*
 * Exercises mime::TempNames, which settles on a directory, numbers names inside it and creates the
 * files. Calling init with an argument sets the directory and restarts the numbering; calling it
 * without one chooses from the environment. next just builds a name, while create also opens a new
 * file and reports the name it took.
 */
#include "mime/temp_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "tests/mime/mime_test_support.h"

namespace {

using mime_test::ScopedEnv;

TEST(TempNamesTest, NamesAndNumbers) {
  mime::TempNames names;
  names.init("C:\\TEMP\\");  // one trailing separator removed
  EXPECT_EQ(names.next("gif"), "C:\\TEMP\\tarvt000.gif");
  // The number advances with or without an extension: 000 went to the gif, so this name gets 001.
  EXPECT_EQ(names.next(), "C:\\TEMP\\tarvt001");
  names.init("/tmp/");
  // The join is a backslash even when the directory is written with slashes.
  EXPECT_EQ(names.next(), "/tmp\\tarvt000");
  // These 999 calls use up 001 to 999, so the next number is 1000: three digits are a minimum
  // width, not a limit.
  for (int i = 1; i < 1000; ++i) names.next();
  EXPECT_EQ(names.next("txt"), "/tmp\\tarvt1000.txt");
}

// TEMP, else TMPDIR, else the private directory; never the current directory, and never a
// place where someone else could put or replace a file.
TEST(TempNamesTest, TheDirectoryIsAlwaysAPrivateOne) {
  orv_test::ScratchDir dir;
  const std::string own = dir.file("own"), shared = dir.file("shared"), link = dir.file("link"),
                    tmpdir = dir.file("tmpdir");
  const std::string uid = std::to_string(getuid());
  for (const std::string& d : {own, shared, tmpdir}) std::filesystem::create_directories(d);
  ::chmod(own.c_str(), 0755);  // others may look, not write
  ::chmod(shared.c_str(), 01777);
  ::chmod(tmpdir.c_str(), 01777);
  ASSERT_EQ(symlink(own.c_str(), link.c_str()), 0);
  const std::optional<std::string> unset;
  struct Row {
    std::optional<std::string> temp, tmpdir;
    std::string expected;
  } rows[] = {
      {own, tmpdir, own},
      {own + "/", unset, own},
      {shared, unset, shared + "/orv-" + uid},
      {unset, own, own},
      {unset, shared, shared + "/orv-" + uid},
      // A link is never gone through: the next place is taken.
      {link, tmpdir, tmpdir + "/orv-" + uid},
      {dir.file("missing"), tmpdir, tmpdir + "/orv-" + uid},
  };
  for (const Row& row : rows) {
    ScopedEnv set_temp("TEMP", row.temp ? row.temp->c_str() : nullptr);
    ScopedEnv set_tmpdir("TMPDIR", row.tmpdir ? row.tmpdir->c_str() : nullptr);
    mime::TempNames names;
    ASSERT_TRUE(names.init()) << row.temp.value_or("-") << " " << row.tmpdir.value_or("-");
    EXPECT_EQ(names.directory(), row.expected)
        << row.temp.value_or("-") << " " << row.tmpdir.value_or("-");
    struct stat st;
    // lstat looks at the entry itself, so a link in the directory's place would fail the S_ISDIR
    // check.
    ASSERT_EQ(lstat(names.directory().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // 022 is the write permission of group and others, and both bits must be off: 0755 passes,
    // 01777 would not.
    EXPECT_EQ(st.st_mode & 022, 0u) << names.directory();
  }
  // A private directory someone else made in the shared one (a link to theirs) is not used.
  std::filesystem::remove_all(shared + "/orv-" + uid);
  // The link's target does not exist, so the last check can tell whether something was created
  // through the link.
  ASSERT_EQ(symlink(dir.file("theirs").c_str(), (shared + "/orv-" + uid).c_str()), 0);
  ScopedEnv set_temp("TEMP", shared.c_str());
  mime::TempNames names;
  ASSERT_TRUE(names.init());
  // The replacement lies beside the link, with a dot and a further suffix added to the name. Just
  // the prefix is compared.
  EXPECT_EQ(names.directory().rfind(shared + "/orv-" + uid + ".", 0), 0u) << names.directory();
  EXPECT_FALSE(std::filesystem::exists(dir.file("theirs")));
}

TEST(TempNamesTest, CreateSkipsExistingNamesAndIsPrivate) {
  orv_test::ScratchDir dir;
  mime::TempNames names;
  names.init(dir.path());
  orv_test::write_file(dir.file("tarvt000.gif"), "someone else's");
  // This link dangles too, so an existence test that follows links would take 001 for a free name.
  ASSERT_EQ(symlink(dir.file("target").c_str(), dir.file("tarvt001.gif").c_str()), 0);
  std::string name;
  auto f = names.create("gif", name);
  ASSERT_TRUE(f);
  // 000 is a file and 001 a link, which leaves 002 as the first free number. The reported name has
  // a backslash, yet the file is found below under the slash path.
  EXPECT_EQ(name, dir.path() + "\\tarvt002.gif");
  f->write("ours");
  ASSERT_TRUE(f->close());
  EXPECT_EQ(orv_test::read_file(dir.file("tarvt000.gif")), "someone else's");
  EXPECT_FALSE(std::filesystem::exists(dir.file("target")));  // the link was not followed
  struct stat st;
  ASSERT_EQ(stat(dir.file("tarvt002.gif").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(TempNamesTest, CreateFailsInADirectoryThatIsNotThere) {
  mime::TempNames names;
  names.init("/nonexistent/dir");
  std::string name;
  // A missing directory is not made on demand; create gives back an empty result.
  EXPECT_FALSE(names.create(std::nullopt, name));
}

}  // namespace
