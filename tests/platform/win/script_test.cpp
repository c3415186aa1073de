// Scripts (ORV_SCRIPT): the command syntax, and scripts driving dialogs, message boxes and a
// character window through the headless backend; failures quit with code 3; a script that runs
// out leaves the program running.

#include "platform/win/script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win/headless_backend.h"
#include "tests/platform/win/win_test_fixture.h"
#include "tests/support/test_support.h"

namespace platform::win {
namespace {

TEST(ScriptParser, RefusesMistakesNamingTheLine) {
  struct Row {
    const char* text;
    const char* error;
  };
  const Row rows[] = {
      {"jump 1\n", "s:1: unknown command 'jump'"},
      {"\nclick\n", "s:2: wrong number of words for click"},
      {"click ok\n", "s:1: bad control id 'ok'"},
      {"select 403 -1\n", "s:1: bad number '-1'"},
      {"wait dialog\n", "s:1: expected: wait dialog NAME | wait window \"Caption\" | wait closed"},
      {"wait dialog TOBOX soon\n", "s:1: bad number of seconds 'soon'"},
      {"wait closed 1 2\n", "s:1: wrong number of words for wait"},
      {"key enter hyper-x\n", "s:1: unknown key 'hyper-x'"},
      {"type \"open\n", "s:1: string not closed"},
      {"type \"\\q\"\n", "s:1: unknown escape \\q"},
      {"sysmenu shrink\n", "s:1: bad system menu item 'shrink'"},
      {"target nowhere\n",
       "s:1: expected: target dialog NAME | target window \"Caption\" | target active"},
      {"expect text 140\n",
       "s:1: expected: expect caption \"text\" | expect text ID \"text\" | expect checked ID N | "
       "expect line ID INDEX \"text\" | expect lines ID COUNT"},
  };
  for (const Row& row : rows) {
    std::vector<ScriptCommand> commands;
    std::string error;
    EXPECT_EQ(parse_script(row.text, "s", commands, error), -1) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
  }
}

TEST(ScriptParser, ReadsWordsStringsAndEscapes) {
  std::vector<ScriptCommand> commands;
  std::string error;
  ASSERT_EQ(
      parse_script("# comment\n  set 140 \"a \\\"b\\\"\\t\\x41\\e\"  # note\n\nKEY alt-s f5\n", "s",
                   commands, error),
      0)
      << error;
  ASSERT_EQ(commands.size(), 2u);
  EXPECT_EQ(commands[0].line, 2);
  EXPECT_EQ(commands[0].verb, "set");
  EXPECT_EQ(commands[0].words, (std::vector<std::string>{"140", "a \"b\"\tA\x1b"}));
  EXPECT_EQ(commands[1].verb, "key");
  EXPECT_EQ(commands[1].words, (std::vector<std::string>{"alt-s", "f5"}));
}

// Button 310 is the default, so Enter pressed in an edit reaches it; the script that ends with
// "key enter" relies on that.
constexpr const char* kTemplates = R"(
dialog TOBOX 64 10 "Enter details"
  edit   140 12 1 50 1 limit=79
  edit   141 12 2 50 1 limit=79
  check  304  2 5 18 1 "Extended Mode"
  list   403  2 6 30 3
  button 310 40 8 10 1 "Ok" default
  button 2   52 8 10 1 "Cancel"
end
)";

// Runs a script against TOBOX and keeps what the dialog held when Ok was pressed. A test calls
// run_script first, then opens the dialog with to_box, and compares the fields afterwards.
class ScriptTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    add_templates(kTemplates);
  }
  // Installs a headless backend running the script; stall_quits as in tests.
  void run_script(const std::string& text, bool stall_quits = true) {
    std::string path = dir.file("test.orvscript");
    orv_test::write_file(path, text);
    std::string error;
    auto script = load_script_file(path, error);
    // ASSERT in a helper returns from the helper alone: the test itself would go on, with headless
    // still as it was.
    ASSERT_TRUE(script) << error;
    auto backend = std::make_unique<HeadlessBackend>(std::move(script), stall_quits);
    // The raw pointer is taken before the move, since set_backend receives the ownership. It is
    // good as long as that backend stays installed.
    headless = backend.get();
    set_backend(std::move(backend));
  }
  // Blocks until the script ends the dialog. Ok gives 1; a script that fails makes the program
  // quit, and DialogBox then returns -1 with the fields untouched.
  int to_box() {
    return DialogBox("TOBOX", 0, [this](HWND d, UINT m, WPARAM w, LPARAM) {
      if (m == WM_INITDIALOG) {
        // Known contents for the scripts to expect: a subject already filled in, and two list
        // lines numbered from 0.
        SetDlgItemText(d, 141, "Lunch");
        list_add(d, 403, "first");
        list_add(d, 403, "second");
        return true;
      }
      // A list reports through WM_COMMAND with its id and a notification code together in w.
      // Notifications other than the double click fall through to the final false.
      if (m == WM_COMMAND && command_id(w) == 403 && command_notification(w) == LBN_DBLCLK) {
        double_clicked = list_selection(d, 403);
        return true;
      }
      if (m == WM_COMMAND && command_id(w) == 310) {
        // The controls are read before EndDialog, while the dialog still holds them.
        to = GetDlgItemText(d, 140);
        subject = GetDlgItemText(d, 141);
        extended = IsDlgButtonChecked(d, 304);
        EndDialog(d, 1);
        return true;
      }
      return false;
    });
  }

  orv_test::ScratchDir dir;
  // Not owned; the installed backend owns itself to the window system, and this is a way to look
  // at its script.
  HeadlessBackend* headless = nullptr;
  std::string to;
  std::string subject;
  // Starts at -1, which no check state uses, so a box left unchecked (0) can be told from an Ok
  // that never came.
  int extended = -1;
  int double_clicked = -1;
};

TEST_F(ScriptTest, DrivesADialogEndToEnd) {
  run_script(
      "wait dialog tobox 2\n"
      "expect text 141 \"Lunch\"\n"
      "expect lines 403 2\n"
      "expect line 403 1 \"second\"\n"
      "set 140 \"bob@example.com\"\n"
      "check 304 1\n"
      "expect checked 304 1\n"
      "dclick 403 1\n"
      "snapshot " +
      dir.file("snap.txt") +
      "\n"
      "click 310\n");
  EXPECT_EQ(to_box(), 1);
  EXPECT_EQ(to, "bob@example.com");
  EXPECT_EQ(extended, 1);
  EXPECT_EQ(double_clicked, 1);
  EXPECT_TRUE(headless->script()->finished());
  EXPECT_FALSE(headless->script()->failed()) << headless->script()->error();
  // The snapshot command comes before the click on Ok, so the file shows the dialog while it was
  // open, with the script's text in edit 140.
  std::string snap = orv_test::read_file(dir.file("snap.txt"));
  EXPECT_NE(snap.find("  template TOBOX\n"), std::string::npos) << snap;
  EXPECT_NE(snap.find("  control 140 edit \"bob@example.com\" limit 79\n"), std::string::npos)
      << snap;
  // The double click has selected the line as well as sending its notification.
  EXPECT_NE(snap.find("    line 1 \"second\" selected\n"), std::string::npos) << snap;
}

// One script serves two modal calls one after the other, so its waits must come in the order the
// program opens the boxes. A message box answers to the name MESSAGEBOX and has its text in
// control 100.
TEST_F(ScriptTest, AnswersAMessageBoxAndKeysReachTheFocus) {
  run_script(
      "wait dialog MESSAGEBOX 2\n"
      "expect text 100 \"Keep unread in inbox?\"\n"
      "key tab enter\n"  // from Yes to No, then Enter presses the focused button
      "wait dialog TOBOX 2\n"
      "focus 141\n"
      "type \" with al\"\n"
      "focus 140\n"
      "type \"al\"\n"
      "key enter\n");
  EXPECT_EQ(MessageBox(0, "Keep unread in inbox?", "Orv", MB_YESNO), IDNO);
  EXPECT_EQ(to_box(), 1);
  EXPECT_EQ(to, "al");
  // Typing after "focus 141" adds to the end of the text already there, where "set" puts in a
  // whole new text.
  EXPECT_EQ(subject, "Lunch with al");
}

// The rows cover a wait that runs out, an expectation that does not match and a click that is
// refused. The error starts with the path of the scratch file, which differs from run to run, so
// its end is compared.
TEST_F(ScriptTest, FailuresStopTheScriptAndQuitWithCodeThree) {
  struct Row {
    std::string script;
    std::string error_end;  // what the error ends with, after "file:line: "
  };
  const std::vector<Row> rows = {
      {"wait dialog NOPE 0.05\n", "1: wait: no dialog NOPE appeared in time"},
      {"wait dialog TOBOX 2\nexpect text 141 \"Dinner\"\n",
       "2: expect: wanted \"Dinner\", found \"Lunch\""},
      {"wait dialog TOBOX 2\nclick 999\n",
       "2: click: refused (no such control or item, or it is hidden or disabled)"},
  };
  for (const Row& row : rows) {
    // The row before ended by quitting, so each starts from a reset window system. The templates
    // added in SetUp have to outlast this, as the later rows open TOBOX again.
    reset_window_system();
    run_script(row.script);
    testing::internal::CaptureStderr();
    EXPECT_EQ(to_box(), -1) << row.script;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(headless->script()->failed());
    const std::string& e = headless->script()->error();
    // The smaller of the two sizes keeps the start from going below zero: an error shorter than
    // the wanted end is compared whole and fails in the ordinary way, where substr would throw.
    EXPECT_EQ(e.substr(e.size() - std::min(e.size(), row.error_end.size())), row.error_end);
    // The whole capture is compared, so the error must be printed once and with nothing around it.
    EXPECT_EQ(err, e + "\n");
    EXPECT_EQ(quit_code(), 3);
  }
}

// With stall_quits false, running out of commands does not end the message loop; the window's own
// timer must do it.
TEST_F(ScriptTest, AProgramGoesOnRunningWhenTheScriptRunsOut) {
  run_script("wait window \"Spooler\" 2\nsysmenu minimize\n", /*stall_quits=*/false);
  int ticks_after_script = 0;
  ASSERT_TRUE(RegisterClass({"Spool", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               // Ticks that arrive while the script is still running are not
                               // counted, so the three ticks prove that the loop went on after it.
                               if (m == WM_TIMER && headless->script()->finished()) {
                                 if (++ticks_after_script == 3) PostQuitMessage(0);
                               }
                               return DefWindowProc(h, m, w, l);
                             }}));
  HWND spool = CreateWindow("Spool", "Spooler", WS_VISIBLE, 0, 0, 40, 10);
  SetTimer(spool, 1, 5);
  EXPECT_EQ(run_message_loop(), 0);
  // The minimize command acted on the window the script had waited for, with no target named.
  EXPECT_TRUE(IsIconic(spool));
  EXPECT_EQ(ticks_after_script, 3);
  EXPECT_FALSE(headless->script()->failed());
}

TEST_F(ScriptTest, TypesIntoACharacterWindow) {
  std::string keys;
  ASSERT_TRUE(RegisterClass({"Term", [&](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m == WM_CHAR) {
                                 // The character is stored before the test for "q", so the key
                                 // that ends the loop is in the result too.
                                 keys += static_cast<char>(w);
                                 if (w == 'q') PostQuitMessage(0);
                               }
                               return DefWindowProc(h, m, w, l);
                             }}));
  // The script is installed before its window exists and names it by caption. In the keys
  // received, \r is 0x0d, \e is 0x1b and ctrl-c is 0x03.
  run_script("target window \"Orv Terminal\"\ntype \"ab\\r\\e\"\nkey ctrl-c q\n");
  CreateWindow("Term", "Orv Terminal", WS_VISIBLE, 0, 0, 80, 25);
  run_message_loop();
  EXPECT_EQ(keys, "ab\r\x1b\x03q");
}

TEST_F(ScriptTest, TheEnvironmentNamesTheScript) {
  std::string path = dir.file("env.orvscript");
  orv_test::write_file(path, "quit 7\n");
  setenv("ORV_SCRIPT", path.c_str(), 1);
  auto backend = make_headless_backend_from_environment();
  // Looked at through a raw pointer first, because set_backend takes the backend away.
  auto* h = dynamic_cast<HeadlessBackend*>(backend.get());
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->script(), nullptr);
  set_backend(std::move(backend));
  // No window is open; the code comes from the script's "quit 7".
  EXPECT_EQ(run_message_loop(), 7);

  EXPECT_EQ(std::getenv("ORV_SCRIPT"), nullptr) << "not handed on to programs started later";

  // A program's own variable comes first.
  std::string own = dir.file("own.orvscript");
  orv_test::write_file(own, "quit 8\n");
  // The variable's name is made from the name of the running test program, so it is asked for and
  // not written out here.
  std::string variable = script_variable_for(program_invocation_short_name);
  setenv(variable.c_str(), own.c_str(), 1);
  // Set again, since making the first backend removed it. With both variables present the result
  // is 8, from the program's own script, and not 7.
  setenv("ORV_SCRIPT", path.c_str(), 1);
  reset_window_system();
  set_backend(make_headless_backend_from_environment());
  // Removed so that it cannot come before ORV_SCRIPT in the last case below.
  unsetenv(variable.c_str());
  EXPECT_EQ(run_message_loop(), 8);
  // Letters become capitals and the dash an underscore, which makes the name fit for a shell
  // variable.
  EXPECT_EQ(script_variable_for("tarv-play"), "ORV_SCRIPT_TARV_PLAY");

  setenv("ORV_SCRIPT", dir.file("absent").c_str(), 1);
  testing::internal::CaptureStderr();
  auto without = make_headless_backend_from_environment();
  std::string err = testing::internal::GetCapturedStderr();
  unsetenv("ORV_SCRIPT");
  // A script that cannot be read is reported, but the backend is still made and simply has no
  // script.
  EXPECT_EQ(dynamic_cast<HeadlessBackend*>(without.get())->script(), nullptr);
  EXPECT_EQ(err, dir.file("absent") + ": cannot read the script\n");
}

TEST(DisplayChoice, EnvironmentChoosesElseTheTerminalDecides) {
  setenv("ORV_DISPLAY", "headless", 1);
  EXPECT_EQ(chosen_display(), "headless");
  setenv("ORV_DISPLAY", "tty", 1);
  EXPECT_EQ(chosen_display(), "tty");
  unsetenv("ORV_DISPLAY");
  // Input and output must both be terminals. The expected value is worked out here because it
  // depends on how the tests are started.
  bool terminal = isatty(0) && isatty(1);
  EXPECT_EQ(chosen_display(), terminal ? "tty" : "headless");
}

}  // namespace
}  // namespace platform::win
