/*
 * Reads and writes INI files through the Windows profile calls and compares the result with the
 * exact bytes on disk. The fixture directs WINORV.INI to a scratch directory through ORV_PROFILE,
 * so a user's own profile is not touched. Reads go through get(), which also checks the returned
 * length; writes are followed by a look at the whole file, because a write must keep the lines it
 * does not concern. Refused writes are checked for leaving the file as it was.
 */
#include "platform/profile/profile_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/fs/dos_file.h"
#include "platform/profile/profile_location.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using orv_test::read_file;
using orv_test::ScratchDir;
using orv_test::write_file;
using platform::GetPrivateProfileInt;
using platform::GetPrivateProfileString;
using platform::WritePrivateProfileString;

// Points WINORV.INI into a scratch directory for the test and restores the environment after.
class ProfileFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    save("ORV_PROFILE");
    // One test moves HOME as well, so it is saved along with the profile setting.
    save("HOME");
    profile_ = dir_.file("WINORV.INI");
    setenv("ORV_PROFILE", profile_.c_str(), 1);
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      // A variable that was not set before is removed again; setting it to an empty string would
      // not be the same state.
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  void save(const std::string& name) {
    const char* v = std::getenv(name.c_str());
    // Copies the text, as a later setenv may invalidate the pointer that getenv returned.
    saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
  }
  // The default is a single blank, so a missing key (" ") can be told from a key with an empty
  // value ("").
  std::string get(const char* section, const char* key, const char* def = " ",
                  const std::string& file = "WINORV.INI") {
    std::string value;
    int n = GetPrivateProfileString(section, key, def, value, file);
    EXPECT_EQ(n, static_cast<int>(value.size()));
    return value;
  }

  ScratchDir dir_;
  std::string profile_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ProfileFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  EXPECT_EQ(get("alice", "MailHost"), " ");
  EXPECT_EQ(get("alice", "MailHost", nullptr), "");
  write_file(profile_, "[alice]\r\nHomeDir=c:\\alice\r\n");
  EXPECT_EQ(get("bob", "HomeDir"), " ");
  EXPECT_EQ(get("alice", "MailHost"), " ");
  // Section and key are matched without regard to case, and the CR before the line end is not part
  // of the value.
  EXPECT_EQ(get("ALICE", "homedir"), "c:\\alice");
}

// A value is a C string: what a NUL byte in the file is followed by is not part of it.
TEST_F(ProfileFileTest, ANulByteEndsAValue) {
  using namespace std::string_literals;
  // The s suffix makes a string of the literal's full length; as a plain C string the file would
  // end at the NUL and the test would show nothing.
  write_file(profile_, "[alice]\nHomeDir=c:\\alice\0\\..\\bin\n"s);
  EXPECT_EQ(get("alice", "HomeDir"), "c:\\alice");
}

TEST_F(ProfileFileTest, WriteCreatesAPrivateTextFile) {
  ASSERT_TRUE(WritePrivateProfileString("alice", "MailHost", "pop.example.org", "WINORV.INI"));
  ASSERT_TRUE(WritePrivateProfileString("alice", "HomeDir", "c:\\alice", "WINORV.INI"));
  // The profile is recognised by its name in lower case too, so this adds to the same file.
  ASSERT_TRUE(WritePrivateProfileString("bob", "HomeDir", "c:\\bob", "winorv.ini"));
  EXPECT_EQ(read_file(profile_),
            "[alice]\nMailHost=pop.example.org\nHomeDir=c:\\alice\n\n"
            "[bob]\nHomeDir=c:\\bob\n");
  // With the DOS line ends switched on, a rewrite gives every line CR LF.
  platform::set_text_crlf(true);
  bool written = WritePrivateProfileString("bob", "MailHost", "m", "WINORV.INI");
  // Switched off before the result is asserted: a failed ASSERT leaves the test at once and would
  // leave CR LF on for the tests after it.
  platform::set_text_crlf(false);
  ASSERT_TRUE(written);
  EXPECT_EQ(read_file(profile_),
            "[alice]\r\nMailHost=pop.example.org\r\nHomeDir=c:\\alice\r\n\r\n"
            "[bob]\r\nHomeDir=c:\\bob\r\nMailHost=m\r\n");
  // Readable and writable by the owner alone, and still so after the rewrites above.
  EXPECT_EQ(fs::status(profile_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(get("Alice", "MAILHOST"), "pop.example.org");
  // Only the profile is left in its directory: no temporary file survives a write.
  int entries = 0;
  for (const auto& e : fs::directory_iterator(dir_.path())) {
    (void)e;
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

TEST_F(ProfileFileTest, NullValueDeletesAKeyAndNullKeyASection) {
  write_file(profile_, "[alice]\nPassword=abc\nMailHost=m\n[bob]\nHomeDir=h\n");
  ASSERT_TRUE(WritePrivateProfileString("ALICE", "password", nullptr, "WINORV.INI"));
  EXPECT_EQ(get("alice", "Password"), " ");
  EXPECT_EQ(get("alice", "MailHost"), "m");
  // With a null key the section goes, its header line included, and [bob] remains as it was.
  ASSERT_TRUE(WritePrivateProfileString("Alice", nullptr, nullptr, "WINORV.INI"));
  EXPECT_EQ(get("alice", "MailHost"), " ");
  EXPECT_EQ(read_file(profile_), "[bob]\nHomeDir=h\n");
}

TEST_F(ProfileFileTest, DeletingFromAMissingFileCreatesNothing) {
  // What is to be deleted is already absent, so this counts as success and must not create an
  // empty profile.
  EXPECT_TRUE(WritePrivateProfileString("alice", "Password", nullptr, "WINORV.INI"));
  EXPECT_TRUE(WritePrivateProfileString("alice", nullptr, nullptr, "WINORV.INI"));
  EXPECT_FALSE(fs::exists(profile_));
}

TEST_F(ProfileFileTest, MalformedLinesAreReadAroundAndKept) {
  write_file(profile_, "garbage\n[alice\n[alice]\n=x\nno equals\nMailHost=m\n\x01\x02\n");
  EXPECT_EQ(get("alice", "MailHost"), "m");
  // The new key goes in right after MailHost=m, the section's last proper entry, and so ahead of
  // the unreadable line that follows it. "[alice" without its bracket does not count as the
  // section.
  ASSERT_TRUE(WritePrivateProfileString("alice", "HomeDir", "h", "WINORV.INI"));
  EXPECT_EQ(read_file(profile_),
            "garbage\n[alice\n[alice]\n=x\nno equals\nMailHost=m\nHomeDir=h\n"
            "\x01\x02\n");
}

TEST_F(ProfileFileTest, RefusesWhatWouldNotStayOneLine) {
  write_file(profile_, "[alice]\nMailHost=m\n");
  struct Row {
    const char* section;
    const char* key;
    const char* value;
  };
  // Written as they stand, these would read back as something else. The first value would add a
  // section [root] with a password, and the key "Mail=Host" would come back as key "Mail" with the
  // value "Host=v".
  const Row rows[] = {
      {"alice", "MailHost", "evil\n[root]\nPassword=x"},
      {"alice", "MailHost", "cr\rhere"},
      {"alice", "Mail\nHost", "v"},
      {"alice", "Mail=Host", "v"},
      {"alice", "[Host]", "v"},
      {"alice", ";Host", "v"},
      {"alice", "  ", "v"},
      {"al]ice", "k", "v"},
      {"", "k", "v"},
      {nullptr, "k", "v"},
  };
  for (const Row& row : rows) {
    errno = 0;
    EXPECT_FALSE(WritePrivateProfileString(row.section, row.key, row.value, "WINORV.INI"))
        << (row.key ? row.key : "(null)");
    EXPECT_EQ(errno, EINVAL);
  }
  // Ten refused writes later the file has not changed by a byte.
  EXPECT_EQ(read_file(profile_), "[alice]\nMailHost=m\n");
}

TEST_F(ProfileFileTest, AFileThatCannotBeReadIsNotReplaced) {
  fs::create_directory(profile_);  // reads fail, and a write must not rename over it
  EXPECT_EQ(get("alice", "MailHost"), " ");
  EXPECT_FALSE(WritePrivateProfileString("alice", "MailHost", "m", "WINORV.INI"));
  EXPECT_TRUE(fs::is_directory(profile_));
}

TEST_F(ProfileFileTest, AProfileBehindASymbolicLinkIsUpdatedWhereItIs) {
  fs::create_directory(dir_.file("dotfiles"));
  std::string real = dir_.file("dotfiles/winorv.ini");
  write_file(real, "[alice]\r\nMailHost=old\r\n");
  fs::create_symlink(real, profile_);
  // Renaming a new file over the link would turn the link into a plain file and leave the real
  // profile with the old value.
  ASSERT_TRUE(WritePrivateProfileString("alice", "MailHost", "new", "WINORV.INI"));
  EXPECT_TRUE(fs::is_symlink(profile_));
  // The rewrite also turned the CR LF ends into LF, as the DOS line ends are switched off here.
  EXPECT_EQ(read_file(real), "[alice]\nMailHost=new\n");
}

TEST_F(ProfileFileTest, ListsSectionAndKeyNames) {
  write_file(profile_, "[alice]\nA=1\nB=2\n[bob]\n");
  // A null section lists the section names, each followed by a NUL: 5 + 1 + 3 + 1 = 10 bytes. The
  // length is given because a plain literal would stop after "alice".
  EXPECT_EQ(get(nullptr, nullptr), std::string("alice\0bob\0", 10));
  EXPECT_EQ(get("alice", nullptr), std::string("A\0B\0", 4));
  // Listing the keys of an unknown section gives nothing at all; the default " " is not used.
  EXPECT_EQ(get("carol", nullptr), "");
}

TEST_F(ProfileFileTest, ReadsNumbers) {
  write_file(profile_, "[s]\nport=110\nneg=-3\nlead=42abc\nword=abc\nempty=\n");
  struct Row {
    const char* key;
    int expected;
  };
  // The default 7 appears only when the key is missing. A key that is there counts by its leading
  // digits, so 42abc gives 42, and text or an empty value gives 0.
  const Row rows[] = {{"port", 110}, {"neg", -3},  {"lead", 42},
                      {"word", 0},   {"empty", 0}, {"missing", 7}};
  for (const Row& row : rows) {
    EXPECT_EQ(GetPrivateProfileInt("s", row.key, 7, "WINORV.INI"), row.expected) << row.key;
  }
}

TEST_F(ProfileFileTest, OtherFilesAreFoundByDosPathOrBesideTheProfile) {
  // A bare file name other than the profile's own lands in the profile's directory.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "beside", "OTHER.INI"));
  EXPECT_EQ(read_file(dir_.file("OTHER.INI")), "[s]\nk=beside\n");
  // Makes the scratch directory drive Q:.
  setenv("ORV_DRIVE_Q", dir_.path().c_str(), 1);
  fs::create_directory(dir_.file("Sub"));
  // "sub" finds the existing directory "Sub" whatever its case, while the new file keeps the
  // spelling given here.
  ASSERT_TRUE(WritePrivateProfileString("s", "k", "dos", "q:\\sub\\Named.ini"));
  EXPECT_EQ(read_file(dir_.file("Sub/Named.ini")), "[s]\nk=dos\n");
  EXPECT_EQ(get("S", "K", "", "Q:\\SUB\\NAMED.INI"), "dos");
  // The fixture saves only ORV_PROFILE and HOME, so this variable has to be removed by hand.
  unsetenv("ORV_DRIVE_Q");
}

TEST_F(ProfileFileTest, DefaultLocationIsCreatedUnderTheHomeDirectory) {
  // ORV_PROFILE would take precedence; without it the location is derived from HOME.
  unsetenv("ORV_PROFILE");
  setenv("HOME", dir_.path().c_str(), 1);
  EXPECT_EQ(platform::winorv_profile_path(), dir_.path() + "/.config/orv/WINORV.INI");
  // Neither .config nor orv exists yet, so the write has to make the directories as well as the
  // file.
  ASSERT_TRUE(WritePrivateProfileString("alice", "HomeDir", "h", "WINORV.INI"));
  EXPECT_EQ(read_file(dir_.path() + "/.config/orv/WINORV.INI"), "[alice]\nHomeDir=h\n");
  // The new directory is open to its owner only.
  EXPECT_EQ(fs::status(dir_.path() + "/.config/orv").permissions(), fs::perms::owner_all);
}

}  // namespace
