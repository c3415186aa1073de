// The message queue and its loops: order, quitting through nested loops, timers delivered to
// whichever loop waits, and the idle hook.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/process/task_list.h"
#include "platform/process/win_exec.h"
#include "tests/platform/win/win_test_fixture.h"

namespace platform::win {
namespace {

// Exercises the queue and its loops with a recording main window and two dialog templates, one
// opened from inside the other. The main window's procedure appends what it receives to seen and
// passes it on to DefWindowProc; tests read seen back directly or through user_messages and
// timer_ticks. A loop here is ended from inside, by a quit, EndDialog, a driver click or the stall
// timeout. Driver handlers and idle hooks therefore have to be set up before the call that starts
// the loop.
constexpr const char* kTemplates = R"(
dialog OUTER 30 5 "Outer"
  button 10 1 3 8 1 "&Inner"
  button 1 10 3 8 1 "OK" default
  button 2 20 3 8 1 "Cancel"
end
dialog INNER 30 5 "Inner"
  button 1 10 3 8 1 "OK" default
  button 2 20 3 8 1 "Cancel"
end
)";

struct Recorded {
  UINT message;
  WPARAM wparam;
};

// main is the one window of the Recorder class, so seen holds its messages and not those delivered
// to the dialogs.
class MessageLoopTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    add_templates(kTemplates);
    ASSERT_TRUE(RegisterClass({"Recorder", [this](HWND h, UINT m, WPARAM w, LPARAM l) {
                                 seen.push_back({m, w});
                                 return DefWindowProc(h, m, w, l);
                               }}));
    main = CreateWindow("Recorder", "Main", WS_VISIBLE, 0, 0, 40, 10);
    ASSERT_NE(main, 0);
    // Drops the creation messages. The first paint of the visible window is still to come, so
    // tests that need a quiet queue pump it first.
    seen.clear();
  }
  std::vector<WPARAM> user_messages() const {
    std::vector<WPARAM> out;
    for (const auto& r : seen) {
      if (r.message == WM_USER) out.push_back(r.wparam);
    }
    return out;
  }
  int timer_ticks() const {
    int n = 0;
    for (const auto& r : seen) n += r.message == WM_TIMER;
    return n;
  }

  HWND main = 0;
  std::vector<Recorded> seen;
};

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderAndSendIsImmediate) {
  PostMessage(main, WM_USER, 1);
  PostMessage(main, WM_USER, 2);
  // Sending calls the procedure at once, ahead of the two messages still queued. That is why 3 is
  // seen first, followed by 1 and 2 in posting order.
  SendMessage(main, WM_USER, 3);
  EXPECT_EQ(user_messages(), (std::vector<WPARAM>{3}));
  run_pending_messages();
  EXPECT_EQ(user_messages(), (std::vector<WPARAM>{3, 1, 2}));
  EXPECT_FALSE(PostMessage(9999, WM_USER, 4));
}

TEST_F(MessageLoopTest, PeekMessageDoesNotWaitAndNoRemoveKeepsTheMessage) {
  MSG msg;
  // Gets the first paint out of the way; otherwise the PeekMessage below could find it.
  run_pending_messages();
  EXPECT_FALSE(PeekMessage(&msg));
  PostMessage(main, WM_USER, 7);
  ASSERT_TRUE(PeekMessage(&msg, PM_NOREMOVE));
  EXPECT_EQ(msg.wparam, 7u);
  // Returns the same message again, this time taking it off the queue, so the next look finds
  // nothing.
  ASSERT_TRUE(PeekMessage(&msg, PM_REMOVE));
  EXPECT_EQ(msg.wparam, 7u);
  EXPECT_FALSE(PeekMessage(&msg));
}

TEST_F(MessageLoopTest, QuitEndsEveryNestedLoopAndStaysQuit) {
  // A modal dialog whose loop receives the quit: it ends with -1, and the outer loop ends too.
  driver::on_dialog("OUTER", [](HWND) { PostQuitMessage(4); });
  EXPECT_EQ(DialogBox("OUTER", main), -1);
  EXPECT_TRUE(is_quitting());
  // The dialog's loop did not use up the quit: a loop started afterwards still ends at once with
  // 4, and GetMessage goes on returning false.
  EXPECT_EQ(run_message_loop(), 4);
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(DialogBox("OUTER", main), -1);  // no dialog once quitting
}

TEST_F(MessageLoopTest, NestedModalDialogsEachEndWithTheirOwnValue) {
  int inner_result = 0;
  bool owner_disabled_inside = false;
  bool outer_disabled_inside = false;
  HWND outer = 0;
  // The inner DialogBox call is made while button 10 is being handled, so OUTER waits inside its
  // own procedure until INNER ends with 22, and then ends itself with 11.
  auto outer_proc = [&](HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && command_id(w) == 10) {
      outer = d;
      inner_result = DialogBox("INNER", d, [&](HWND inner, UINT im, WPARAM iw, LPARAM) {
        if (im == WM_COMMAND && command_id(iw) == IDOK) {
          // Both states are read while INNER is still up: main is disabled on behalf of OUTER, and
          // OUTER on behalf of INNER.
          owner_disabled_inside = !IsWindowEnabled(main);
          outer_disabled_inside = !IsWindowEnabled(outer);
          EndDialog(inner, 22);
          return true;
        }
        return false;
      });
      EndDialog(d, 11);
      return true;
    }
    return false;
  };
  // Handlers are matched by template name. The click on 10 opens INNER, whose own handler then
  // clicks OK.
  driver::on_dialog("OUTER", [](HWND d) { click_control(d, 10); });
  driver::on_dialog("INNER", [](HWND d) { click_control(d, IDOK); });
  EXPECT_EQ(DialogBox("OUTER", main, outer_proc), 11);
  EXPECT_EQ(inner_result, 22);
  EXPECT_TRUE(owner_disabled_inside);
  EXPECT_TRUE(outer_disabled_inside);
  EXPECT_TRUE(IsWindowEnabled(main));
  EXPECT_EQ(GetActiveWindow(), main);
  EXPECT_FALSE(driver::stalled());
}

TEST_F(MessageLoopTest, AClickOnTheDisabledOwnerOfAModalDialogIsRefused) {
  add_templates("dialog MAINBOX 20 3 \"m\"\n button 5 1 1 6 1 \"Go\"\nend\n");
  HWND box = CreateDialog("MAINBOX", 0);
  bool refused = false;
  driver::on_dialog("INNER", [&](HWND d) {
    // The click is tried while INNER holds its owner disabled. The same click succeeds at the end,
    // which shows that the dialog caused the refusal.
    refused = !click_control(box, 5);
    click_control(d, IDCANCEL);
  });
  EXPECT_EQ(DialogBox("INNER", box), IDCANCEL);
  EXPECT_TRUE(refused);
  EXPECT_TRUE(click_control(box, 5));
}

TEST_F(MessageLoopTest, TimersFireInsideNestedModalLoops) {
  ASSERT_EQ(SetTimer(main, 1, 5), 1u);
  int ticks_seen_by_inner = 0;
  auto outer_proc = [&](HWND d, UINT m, WPARAM w, LPARAM) {
    if (m == WM_COMMAND && command_id(w) == 10) {
      DialogBox("INNER", d, [&](HWND inner, UINT, WPARAM, LPARAM) {
        // The main window's timer keeps arriving while this innermost loop waits.
        if (timer_ticks() >= 3 && ticks_seen_by_inner == 0) {
          // The zero test above makes this run once, so EndDialog is called a single time.
          ticks_seen_by_inner = timer_ticks();
          EndDialog(inner, 1);
        }
        return false;
      });
      EndDialog(d, 1);
      return true;
    }
    return false;
  };
  // The inner dialog only looks at the count when it gets a message; a timer of its own keeps
  // it receiving messages, as the programs' wait loops do.
  driver::on_dialog("OUTER", [](HWND d) { click_control(d, 10); });
  driver::on_dialog("INNER", [](HWND d) { SetTimer(d, 2, 5); });
  EXPECT_EQ(DialogBox("OUTER", main, outer_proc), 1);
  EXPECT_GE(ticks_seen_by_inner, 3);
  // Timer 2 belongs to the inner dialog, so its ticks must not reach main.
  for (const auto& r : seen) {
    if (r.message == WM_TIMER) {
      EXPECT_EQ(r.wparam, 1u);
    }
  }
}

TEST_F(MessageLoopTest, TimerRules) {
  EXPECT_EQ(SetTimer(main, 3, 0), 0u) << "period 0";
  EXPECT_EQ(SetTimer(9999, 3, 10), 0u) << "dead window";
  EXPECT_EQ(SetTimer(main, 3, 10), 3u);
  // Setting the same id again replaces the timer and does not add a second one, which is why one
  // KillTimer below is enough and the next returns false.
  EXPECT_EQ(SetTimer(main, 3, 20), 3u) << "setting again restarts";
  EXPECT_TRUE(KillTimer(main, 3));
  EXPECT_FALSE(KillTimer(main, 3));
  // A destroyed window's timers go with it.
  ASSERT_EQ(SetTimer(main, 4, 10), 4u);
  DestroyWindow(main);
  EXPECT_FALSE(KillTimer(main, 4));
}

TEST_F(MessageLoopTest, KillTimerDropsATickAlreadyTaken) {
  run_pending_messages();
  ASSERT_EQ(SetTimer(main, 5, 1), 5u);
  MSG msg;
  // Wait for the first tick without dispatching it, then queue it behind a posted message.
  while (!PeekMessage(&msg, PM_NOREMOVE) || msg.message != WM_TIMER) {
  }
  // Takes the tick off the queue and posts it back as an ordinary message. Stopping the timer is
  // then not enough: KillTimer must also remove the tick that is already queued.
  PeekMessage(&msg);
  PostMessage(msg.hwnd, msg.message, msg.wparam);
  KillTimer(main, 5);
  run_pending_messages();
  EXPECT_EQ(timer_ticks(), 0);
}

// A loop waiting for a started program checks IsTask after each message; the end of the child
// must bring one, or the loop sleeps until its next timer tick (a quarter second after every
// editor the user leaves).
TEST_F(MessageLoopTest, TheEndOfAChildWakesGetMessage) {
  run_pending_messages();
  ASSERT_EQ(SetTimer(main, 6, 10000), 6u);  // only a guard: the test fails if this one comes
  int handle = platform::WinExec("true", 0);
  ASSERT_GE(handle, 32);
  MSG msg;
  int woken_by_timer = 0;
  int status = -1;
  while (!platform::task_exit_status(handle, status)) {
    ASSERT_TRUE(GetMessage(&msg));
    if (msg.message == WM_TIMER && msg.wparam == 6) ++woken_by_timer;
    DispatchMessage(&msg);
  }
  KillTimer(main, 6);
  EXPECT_EQ(woken_by_timer, 0);
  EXPECT_EQ(status, 0);
}

TEST_F(MessageLoopTest, IdleHookRunsWhenTheQueueIsEmptyAndIsPaced) {
  int idle_calls = 0;
  int messages_before_first_idle = -1;
  // The hook asks for more work every time, so this interval sets the pace; a short one keeps the
  // test quick.
  set_idle_interval(std::chrono::milliseconds(1));
  set_idle_hook([&] {
    // Recorded on the first call alone. The starting value of -1 would show that the hook had
    // never run.
    if (idle_calls == 0) messages_before_first_idle = static_cast<int>(user_messages().size());
    if (++idle_calls == 5) PostQuitMessage(0);
    return true;  // always more, as the spooler's queue runner
  });
  PostMessage(main, WM_USER, 1);
  PostMessage(main, WM_USER, 2);
  EXPECT_EQ(run_message_loop(), 0);
  EXPECT_EQ(messages_before_first_idle, 2) << "posted messages come before idle work";
  EXPECT_EQ(idle_calls, 5);
}

TEST_F(MessageLoopTest, IdleHookThatWantsNoMoreWaitsForTheNextMessage) {
  int idle_calls = 0;
  set_idle_hook([&] {
    ++idle_calls;
    // Returning false means there is no more idle work until another message has been handled.
    return false;
  });
  // Driver steps run one at a time when the loop has nothing else to do. The first posts a
  // message, which brings the second idle call, and the next step quits.
  driver::then([&] { PostMessage(main, WM_USER, 1); });
  driver::then([&] { PostQuitMessage(0); });
  run_message_loop();
  // Once before the first step, once after the posted message; never spinning in between.
  EXPECT_EQ(idle_calls, 2);
}

TEST_F(MessageLoopTest, PaintComesWhenIdleAndOnlyOnce) {
  // Invalidated before the post, yet WM_PAINT has to come after WM_USER. The window's first paint
  // is also still due, and the two must merge into one.
  InvalidateRect(main);
  PostMessage(main, WM_USER, 1);
  run_pending_messages();
  int paints = 0;
  std::size_t user_at = 0, paint_at = 0;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    if (seen[i].message == WM_PAINT) {
      ++paints;
      paint_at = i;
    }
    if (seen[i].message == WM_USER) user_at = i;
  }
  EXPECT_EQ(paints, 1);
  EXPECT_LT(user_at, paint_at);
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

TEST_F(MessageLoopTest, ALoopOnTimersAloneEndsAfterTheStallTimeout) {
  driver::set_stall_timeout(std::chrono::milliseconds(30));
  // The timer delivers a message every 2 ms, but ticks do not count as progress; if they did, this
  // loop would not end.
  SetTimer(main, 1, 2);
  // Capture starts before the loop because the notice is written while it runs.
  testing::internal::CaptureStderr();
  // No quit is posted here, so the result 125 comes from the stall itself.
  EXPECT_EQ(run_message_loop(), 125);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(driver::stalled());
  EXPECT_GT(timer_ticks(), 0);
  EXPECT_EQ(
      err,
      "headless: nothing but timers for longer than the stall timeout; ending the message loops\n");
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

TEST_F(MessageLoopTest, IdleHookRunsInsideAModalDialogsLoop) {
  set_idle_interval(std::chrono::milliseconds(1));
  int calls = 0;
  set_idle_hook([&] {
    const Window* active = find_window(GetActiveWindow());
    // The order of the conditions matters: calls goes up only when INNER is the active window, so
    // it counts hook runs inside the dialog. The third ends it with 9, and no driver click is
    // involved.
    if (active && active->template_name == "INNER" && ++calls == 3) EndDialog(active->hwnd, 9);
    return true;
  });
  EXPECT_EQ(DialogBox("INNER", main), 9);
  EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace platform::win

namespace platform::win {
namespace {

TEST_F(MessageLoopTest, RunPendingMessagesEndsWhileATimerKeepsFallingDue) {
  // Clears the first paint of main, so that the count at the end is of timer messages alone.
  run_pending_messages();
  SetTimer(main, 1, 1);
  // Sleeps past the 1 ms period, so the tick is due before the pump starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  // A slow handler would make the timer due again at once.
  ASSERT_TRUE(RegisterClass({"Slow", [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
                               if (m == WM_TIMER)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(2));
                               return DefWindowProc(h, m, w, l);
                             }}));
  // Created without WS_VISIBLE, so it adds no paint to the count.
  HWND slow = CreateWindow("Slow", "s", 0, 0, 0, 5, 2);
  SetTimer(slow, 1, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  // One tick from each of the two timers. Those falling due again during the 2 ms handler are left
  // for a later call, or this one might not return.
  EXPECT_EQ(run_pending_messages(), 2);
}

}  // namespace
}  // namespace platform::win
