#include "common/login_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/md5.h"
#include "common/profile.h"
#include "platform/profile/profile_file.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "tests/support/test_support.h"

namespace orv {
namespace {

namespace pw = platform::win;

// GoogleTest builds a new fixture for each test, so a test starts with an empty scratch directory
// and no profile file. ORV_PROFILE is set before the test body and removed afterwards, so that it
// does not leak into other tests of the same process.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override { ::setenv("ORV_PROFILE", profile.c_str(), 1); }
  void TearDown() override { ::unsetenv("ORV_PROFILE"); }

  // Reads a key straight from the profile file. The default "<absent>" lets a test tell a deleted
  // key from one with an empty value.
  std::string key(const char* user, const char* name) {
    std::string value;
    platform::GetPrivateProfileString(user, name, "<absent>", value, profile_file_name);
    return value;
  }

  orv_test::ScratchDir dir;
  // Must be declared after dir, since members are initialised in order of declaration and this one
  // uses dir.
  std::string profile = dir.file("WINORV.INI");
};

using Profile = LoginTest;

TEST_F(Profile, ReadsOnlyIntoEmptyPlacesAndBlanksCountAsAbsent) {
  orv_test::write_file(profile,
                       "[joe]\nPassword=abc\nMailHost=  \nBinDir=c:\\orv\nHomeDir=/home/joe\n");
  // home starts with a value, so /home/joe from the file must not replace it; the other three
  // start empty and may be filled.
  std::string digest, host, bin, home = "typed";
  EXPECT_TRUE(read_profile("joe", &digest, &host, &bin, &home));
  EXPECT_EQ(digest, "abc");
  EXPECT_EQ(host, "");
  EXPECT_EQ(bin, "c:\\orv");
  EXPECT_EQ(home, "typed");
  std::string nothing;
  // An empty user name and a user without a section both count as not found.
  EXPECT_FALSE(read_profile("", &nothing, nullptr, nullptr, nullptr));
  EXPECT_FALSE(read_profile("ann", &nothing, nullptr, nullptr, nullptr));
}

TEST_F(Profile, WritesAndDeletesKeysAsTheirRulesSay) {
  ASSERT_TRUE(write_profile("joe", "d1", "mail.example", "c:\\orv", "/home/joe"));
  // Empty values over existing ones bring out the two rules: Password and MailHost are deleted,
  // BinDir and HomeDir keep what they had.
  ASSERT_TRUE(write_profile("joe", "", "", "", ""));
  EXPECT_EQ(key("joe", "Password"), "<absent>");
  EXPECT_EQ(key("joe", "MailHost"), "<absent>");
  EXPECT_EQ(key("joe", "BinDir"), "c:\\orv");  // written only when not empty
  EXPECT_EQ(key("joe", "HomeDir"), "/home/joe");
}

// The box's decisions, driven as the buttons would.
using LoginLogic = LoginTest;

TEST_F(LoginLogic, NewUserWithoutPasswordGetsNoPasswordKey) {
  // The box works on the caller's record and not on a copy: fields set after the box is built are
  // seen by finish, and changes by the box show up in r.
  LoginRecord r;
  LoginBoxLogic box(r);
  box.open();
  EXPECT_EQ(box.messages()[0], "Enter your username and then press <CR>");
  r.user_name = "joe";
  r.mail_server = "pop.example";
  EXPECT_TRUE(box.finish());
  EXPECT_EQ(key("joe", "Password"), "<absent>");
  EXPECT_EQ(key("joe", "MailHost"), "pop.example");
}

TEST_F(LoginLogic, FirstPasswordIsStoredThenChecked) {
  {
    // The inner scope ends the first login, so the second one starts with a new record and box and
    // knows the password only from the profile.
    LoginRecord r;
    LoginBoxLogic box(r);
    box.open();
    r.user_name = "joe";
    r.password = "secret";
    EXPECT_TRUE(box.finish());
  }
  // The profile holds the MD5 digest as 32 hex digits, not the password itself.
  EXPECT_EQ(key("joe", "Password"), md5_hex("secret"));
  EXPECT_EQ(key("joe", "Password").size(), 32u);
  LoginRecord r;
  LoginBoxLogic box(r);
  box.open();
  r.user_name = "joe";
  r.password = "wrong";
  // A wrong password is wiped from the record, but the box stays usable: the correct one is
  // accepted further down without opening it again.
  EXPECT_FALSE(box.finish());
  EXPECT_EQ(box.messages(), (std::vector<std::string>{
                                "Password is incorrect!. Re-Enter password or", "use Cancel"}));
  EXPECT_EQ(r.password, "");
  EXPECT_FALSE(box.finish());  // an empty password against a stored digest fails too
  r.password = "secret";
  EXPECT_TRUE(box.finish());
}

// Changing a password takes two steps. change_password compares the typed password with the stored
// digest and, if it matches, empties the field; the next finish then stores whatever the field
// holds as the new password.
TEST_F(LoginLogic, ChangePasswordReplacesOrRemovesTheDigest) {
  write_profile("joe", md5_hex("old"), "", "", "");
  LoginRecord r;
  r.user_name = "joe";
  LoginBoxLogic box(r);
  box.open();
  r.password = "bad";
  box.change_password();  // before any Enter: the profile is read first
  EXPECT_EQ(box.messages()[0], "Current Password is wrong! Enter old password");
  r.password = "old";
  box.change_password();
  EXPECT_EQ(box.messages(), (std::vector<std::string>{"Ok, enter new password. Then press Done."}));
  EXPECT_EQ(r.password, "");
  r.password = "new";
  EXPECT_TRUE(box.finish());
  EXPECT_EQ(key("joe", "Password"), md5_hex("new"));

  LoginRecord again;
  again.user_name = "joe";
  LoginBoxLogic second(again);
  second.open();
  again.password = "new";
  second.change_password();
  // After a successful change_password an empty field means "no password", so the key is deleted.
  // Without that step an empty password against a stored digest is refused.
  EXPECT_TRUE(second.finish());  // with an empty new password
  EXPECT_EQ(key("joe", "Password"), "<absent>");
}

TEST_F(LoginLogic, EnterFillsEmptyFieldsFromTheUsersSectionOnce) {
  write_profile("joe", "", "pop.example", "c:\\orv", "/home/joe");
  LoginRecord r;
  LoginBoxLogic box(r);
  box.open();
  r.user_name = "joe";
  // Typed before the first Enter, so the profile's /home/joe must not overwrite it, while the
  // empty server and directory are filled in.
  r.home_dir = "/typed";
  box.enter();
  EXPECT_EQ(r.mail_server, "pop.example");
  EXPECT_EQ(r.orv_dir, "c:\\orv");
  EXPECT_EQ(r.home_dir, "/typed");
  EXPECT_TRUE(box.fields_changed());
  // Emptying a field after the first Enter has to last; filling it again from the profile would
  // make it impossible to delete the stored host.
  r.mail_server.clear();
  box.enter();  // not the first entry any more
  EXPECT_EQ(r.mail_server, "");
  EXPECT_TRUE(box.finish());
  EXPECT_EQ(key("joe", "MailHost"), "<absent>");  // cleared, so deleted
  EXPECT_EQ(key("joe", "HomeDir"), "/typed");
}

TEST_F(LoginLogic, FinishWithoutUserNameComplains) {
  LoginRecord r;
  LoginBoxLogic box(r);
  box.open();
  EXPECT_FALSE(box.finish());
  EXPECT_EQ(box.messages(),
            (std::vector<std::string>{"No Username specified. Use Cancel to exit!"}));
}

// The dialog itself, on the headless window system with the reader's template.
class LoginDialog : public LoginTest {
 protected:
  void SetUp() override {
    LoginTest::SetUp();
    pw::reset_window_system();
    pw::use_headless();
    std::string text =
        orv_test::read_file(orv_test::source_dir() + "/resources/winorv/loginbox.dlg");
    ASSERT_GT(pw::register_templates(text, "loginbox.dlg"), 0);
  }
  static std::vector<std::string> messages(pw::HWND d) {
    return pw::find_window(pw::GetDlgItem(d, LOGIN_MESSAGES_ID))->lines.strings();
  }
};

TEST_F(LoginDialog, EnterReadsTheProfileThenOkFinishes) {
  write_profile("joe", "", "pop.example", "c:\\orv", "/home/joe");
  std::vector<std::string> shown;
  std::string host_after_enter;
  // The handler is registered before login_box is called, because that call returns only when the
  // dialog is done.
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    shown = messages(d);
    pw::set_edit_text(d, LOGIN_USER_ID, "joe");
    pw::SetFocus(pw::GetDlgItem(d, LOGIN_USER_ID));
    pw::press_key(d, pw::VK_RETURN, '\r');
    // The remaining steps are put off so that they run after the Enter key has filled the fields.
    // d is captured by value, since it is a parameter of the outer handler, which has returned by
    // then; the other variables live in the test body.
    pw::driver::then([&, d] {
      host_after_enter = pw::GetDlgItemText(d, LOGIN_MAIL_SERVER_ID);
      pw::set_edit_text(d, LOGIN_PASSWORD_ID, "pw");
      pw::click_control(d, LOGIN_FINISH_ID);
    });
  });
  LoginRecord r;
  EXPECT_EQ(login_box(0, r), 1);
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_EQ(host_after_enter, "pop.example");
  EXPECT_EQ(r.user_name, "joe");
  EXPECT_EQ(r.orv_dir, "c:\\orv");
  EXPECT_EQ(key("joe", "Password"), md5_hex("pw"));
}

// Enter, as the box tells the user to press it: a name the profile knows fills the box the
// first time; otherwise, and the second time, Enter is the Ok button. The instructions name
// the box's own finishing button.
TEST_F(LoginDialog, EnterFinishesUnlessItJustFilledTheBoxFromTheProfile) {
  write_profile("joe", "", "pop.example", "", "/home/joe");
  const struct {
    const char* name;
    int enters;
    int result;  // of login_box: 1 finished, 0 still open when the test cancelled
  } rows[] = {{"ann", 1, 1}, {"joe", 1, 0}, {"joe", 2, 1}};
  for (const auto& row : rows) {
    std::vector<std::string> shown;
    pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
      shown = messages(d);
      pw::set_edit_text(d, LOGIN_USER_ID, row.name);
      pw::SetFocus(pw::GetDlgItem(d, LOGIN_USER_ID));
      for (int i = 0; i < row.enters; ++i) pw::press_key(d, pw::VK_RETURN, '\r');
      pw::driver::then([d] {
        if (pw::IsWindow(d)) pw::click_control(d, LOGIN_CANCEL_ID);
      });
    });
    LoginRecord r;
    int result = login_box(0, r);
    EXPECT_EQ(result == 1 ? 1 : 0, row.result) << row.name << " " << row.enters;
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[2], "Click on Ok when finished.");
  }
  EXPECT_EQ(key("ann", "HomeDir"), "<absent>");  // nothing typed, nothing suggested here
}

// The reader's box suggests the login's name and home; the profile's home wins over the
// suggestion once the name is known.
TEST_F(LoginDialog, ReaderLoginSuggestsUserAndHome) {
  write_profile("joe", "", "", "", "/home/joe-own");
  ::setenv("USER", "ann", 1);
  ::setenv("HOME", "/home/ann", 1);
  std::string user_shown, home_shown;
  pw::driver::on_dialog("LOGINBOX", [&](pw::HWND d) {
    user_shown = pw::GetDlgItemText(d, LOGIN_USER_ID);
    home_shown = pw::GetDlgItemText(d, LOGIN_HOME_DIR_ID);
    pw::set_edit_text(d, LOGIN_USER_ID, "joe");
    pw::click_control(d, LOGIN_FINISH_ID);
  });
  std::string home, orv;
  EXPECT_EQ(reader_login(0, "", home, orv), "joe");
  EXPECT_EQ(user_shown, "ann");
  EXPECT_EQ(home_shown, "/home/ann");
  EXPECT_EQ(home, "/home/joe-own");
}

TEST_F(LoginDialog, CancelWritesNothing) {
  pw::driver::on_dialog("LOGINBOX", [](pw::HWND d) {
    pw::set_edit_text(d, LOGIN_USER_ID, "ann");
    pw::click_control(d, LOGIN_CANCEL_ID);
  });
  LoginRecord r;
  EXPECT_NE(login_box(0, r), 1);
  EXPECT_EQ(key("ann", "HomeDir"), "<absent>");
  // Stronger than the missing key above: cancelling must not even create the file.
  EXPECT_FALSE(std::filesystem::exists(profile));
}

// This test registers no dialog handler, so a box that did open would get no answer. The user has
// a section but no stored password, and the directories come back through the two output strings.
TEST_F(LoginDialog, ReaderLoginWithAKnownUserShowsNoBox) {
  write_profile("joe", "", "", "c:\\orv", "/home/joe");
  std::string home, orv;
  EXPECT_EQ(reader_login(0, "joe", home, orv), "joe");
  EXPECT_EQ(home, "/home/joe");
  EXPECT_EQ(orv, "c:\\orv");
  EXPECT_FALSE(pw::driver::stalled());
}

}  // namespace
}  // namespace orv
