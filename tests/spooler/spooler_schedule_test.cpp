/*
 * Feeds the schedule seconds chosen by hand and checks which work it asks for, so no real clock or
 * window is needed. on_idle takes the time, whether the window is minimized and whether there is
 * mail. It does nothing until start and then started have been called.
 */
#include "spooler/spooler_schedule.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

TEST(SpoolerSchedule, NothingRunsOnTheClockUnlessMinimizedAndStarted) {
  SpoolerSchedule s;
  s.start(1000);
  IdleActions a = s.on_idle(2000, true, false);  // still starting
  EXPECT_FALSE(a.fetch || a.send || a.redraw_icon);
  s.started();
  a = s.on_idle(3000, false, false);  // shown normally
  EXPECT_FALSE(a.fetch || a.send || a.redraw_icon);
}

TEST(SpoolerSchedule, FetchEvery30AndSendEvery45SecondsWhileMinimized) {
  SpoolerSchedule s;
  s.start(0);
  s.started();
  struct {
    // The interval must be exceeded, not just reached: 30 is too early and 31 fetches. Counting
    // restarts from the actual run, so the next fetch comes at 62, and the sends at 46 and 92.
    long now;
    bool fetch, send;
  } rows[] = {
      {30, false, false}, {31, true, false},  {46, false, true}, {61, false, false},
      {62, true, false},  {91, false, false}, {92, false, true}, {93, true, false},
  };
  for (const auto& r : rows) {
    IdleActions a = s.on_idle(r.now, true, false);
    EXPECT_EQ(a.fetch, r.fetch) << r.now;
    EXPECT_EQ(a.send, r.send) << r.now;
  }
}

TEST(SpoolerSchedule, IconBlinksWhileTheErrorIsSetThenSettles) {
  SpoolerSchedule s;
  s.start(0);
  s.started();
  EXPECT_EQ(s.paint_icon(false), SpoolerIcon::no_mail);  // an empty mailbox
  EXPECT_FALSE(s.on_idle(6, true, false).redraw_icon);   // nothing changed
  EXPECT_EQ(s.next_icon(true), SpoolerIcon::mail);
  EXPECT_EQ(s.paint_icon(false), SpoolerIcon::mail);  // repaints keep the icon picked
  EXPECT_TRUE(s.set_error());
  EXPECT_FALSE(s.set_error());  // already set

  long now = 6;
  std::vector<SpoolerIcon> shown;
  for (int i = 0; i < 4; ++i) {
    // Six seconds is enough for the next icon check to be due in each round.
    now += 6;
    ASSERT_TRUE(s.on_idle(now, true, true).redraw_icon) << i;
    shown.push_back(s.next_icon(true));
  }
  EXPECT_EQ(shown, (std::vector<SpoolerIcon>{SpoolerIcon::error, SpoolerIcon::mail,
                                             SpoolerIcon::error, SpoolerIcon::mail}));
  s.dismiss_error();
  // Dismissing the error after an even number of blinks leaves the mail icon showing, so there is
  // nothing to redraw until the mail is gone.
  EXPECT_FALSE(s.on_idle(now + 6, true, true).redraw_icon);   // the mail icon is up already
  EXPECT_TRUE(s.on_idle(now + 12, true, false).redraw_icon);  // the mailbox was emptied
  EXPECT_EQ(s.next_icon(false), SpoolerIcon::no_mail);
  EXPECT_STREQ(spooler_icon_name(SpoolerIcon::error), "ERRMAIL");
}

}  // namespace

}  // namespace orv
