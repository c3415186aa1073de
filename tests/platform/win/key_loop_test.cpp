// The shape of the reader: a modeless main dialog starts a text command, which shows a
// character window beside the disabled main dialog and reads keys in a nested loop with a timer
// running; a script types into whatever window is active and checks the screen afterwards.

#include <gtest/gtest.h>

#include <string>

#include "platform/win/headless_backend.h"
#include "platform/win/script.h"
#include "platform/win/snapshot.h"
#include "tests/platform/win/win_test_fixture.h"
#include "tests/support/test_support.h"

namespace platform::win {
namespace {

// Plays one short session in which a script held by the headless backend acts as the user and the
// fixture acts as the program. Clicking Mail enters text_command from the dialog's procedure, and
// that call stays on the stack while read_key runs its own message loop. Characters reach the
// terminal's window procedure, which leaves them in slot for read_key to collect. Enter ends the
// command, its text goes into the dialog's list, and a click on Quit ends the outer loop.
constexpr const char* kTemplates = R"(
dialog FOLDERBOX 40 6 "Orv for Windows"
  list   405  1 1 38 2 "" nosel
  button 330  1 4  8 1 "&Mail"
  button 100 30 4  8 1 "&Quit"
end
)";

class KeyLoopTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    add_templates(kTemplates);
    ASSERT_TRUE(
        RegisterClass({"OrvTerminal", [this](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                         switch (m) {
                           case WM_CHAR:
                             // read_key looks at slot after each message it dispatches, so it
                             // takes one key before dispatching the next message.
                             slot = static_cast<int>(w);
                             return 0;
                           case WM_PAINT: {
                             CellPainter p = BeginPaint(h);
                             p.clear();
                             // Painting draws from screen, so a change to that string must be
                             // followed by InvalidateRect to become visible.
                             p.put(0, 0, screen, 7);
                             EndPaint(h, p);
                             return 0;
                           }
                           default:
                             return DefWindowProc(h, m, w, l);
                         }
                       }}));
  }

  // A key read: a nested loop until the slot is filled; -1 once the program is quitting.
  int read_key() {
    MSG msg;
    while (slot == 0) {
      // A false result means the program is quitting and no key will come; -1 lets the caller
      // leave its own loop too.
      if (!GetMessage(&msg)) return -1;
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
    int key = slot;
    // Zero marks the slot as empty. Without this reset the next call would return the same key at
    // once.
    slot = 0;
    return key;
  }

  void text_command(HWND box) {
    // The terminal is created on first use and later hidden, not destroyed, so a second command
    // would reuse it.
    if (!terminal) terminal = CreateWindow("OrvTerminal", "Orv Terminal", 0, 0, 0, 20, 2, box);
    ShowWindow(terminal, SW_SHOWNA);
    // The terminal is already visible here, so it can become active when the box is disabled. If
    // SetTimer returns 0, the box stays enabled.
    if (SetTimer(box, 1, 5)) EnableWindow(box, false);
    screen = "Send to:";
    InvalidateRect(terminal);
    // Enter and -1 end the loop without being added, so typing "bob" leaves "Send to:bob".
    for (int key; (key = read_key()) != '\r' && key != -1;) {
      screen += static_cast<char>(key);
      InvalidateRect(terminal);
    }
    ShowWindow(terminal, SW_HIDE);
    EnableWindow(box, true);
    KillTimer(box, 1);
    list_add(box, 405, screen);
  }

  HWND terminal = 0;
  int slot = 0;
  std::string screen;
};

TEST_F(KeyLoopTest, AScriptTypesIntoTheTextCommandAndChecksTheScreen) {
  orv_test::ScratchDir dir;
  std::string script_path = dir.file("s.orvscript");
  // The snapshot must come between the typing and Enter, because Enter hides the terminal. These
  // middle lines run while text_command is still waiting for keys.
  orv_test::write_file(script_path,
                       "wait dialog FOLDERBOX 2\n"
                       "click 330\n"
                       "wait window \"Orv Terminal\" 2\n"
                       "type \"bob\"\n"
                       "snapshot " +
                           dir.file("during.txt") +
                           "\n"
                           "key enter\n"
                           "wait closed 2\n"
                           "target dialog FOLDERBOX\n"
                           "expect line 405 0 \"Send to:bob\"\n"
                           "click 100\n");
  std::string error;
  auto script = load_script_file(script_path, error);
  ASSERT_TRUE(script) << error;
  // The raw pointer is taken before the script is moved into the backend, so that its outcome can
  // be read after the loop.
  auto* runner = script.get();
  set_backend(std::make_unique<HeadlessBackend>(std::move(script), true));

  HWND box = CreateDialog("FOLDERBOX", 0, [this](HWND d, UINT m, WPARAM w, LPARAM) {
    if (m != WM_COMMAND) return false;
    if (command_id(w) == 330) text_command(d);
    if (command_id(w) == 100) PostQuitMessage(0);
    return true;
  });
  ASSERT_NE(box, 0);
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_FALSE(runner->failed()) << runner->error();
  EXPECT_TRUE(runner->finished());

  std::string during = orv_test::read_file(dir.file("during.txt"));
  // During the command the box must be visible but disabled, with the terminal as the active
  // window.
  EXPECT_NE(
      during.find("window 1 dialog \"Orv for Windows\"\n  template FOLDERBOX\n  state visible "
                  "disabled\n"),
      std::string::npos)
      << during;
  EXPECT_NE(during.find("  state visible enabled active\n"), std::string::npos) << during;
  EXPECT_NE(during.find("    |Send to:bob\n"), std::string::npos) << during;
  EXPECT_TRUE(IsWindowEnabled(box));
  EXPECT_EQ(GetActiveWindow(), box);
}

}  // namespace
}  // namespace platform::win
