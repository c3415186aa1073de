#include "reader/core/message_header.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace orv {
namespace {

TEST(MessageHeader, TextFieldsKeepTheirLimitsAndEachOther) {
  MessageHeader m;
  EXPECT_EQ(m.subject(), "");
  EXPECT_STREQ(m.texts.c_str(HeaderField::from), "");
  m.set(HeaderField::subject, std::string(200, 's'));
  m.set(HeaderField::from, "Ann");
  m.set(HeaderField::year, "19931");
  m.set(HeaderField::mailx_status, "RO");
  EXPECT_EQ(m.subject().size(), 127u);
  EXPECT_EQ(m.from(), "Ann");
  EXPECT_EQ(m.year(), "1993");
  EXPECT_EQ(m.mailx_status(), "RO");
  EXPECT_STREQ(m.texts.c_str(HeaderField::from), "Ann");
  m.set(HeaderField::from, "");
  EXPECT_EQ(m.from(), "");
  EXPECT_EQ(m.mailx_status(), "RO");  // the other fields stay
  EXPECT_EQ(m.subject().size(), 127u);
}

TEST(MessageHeader, RecordsCopyTheirTexts) {
  MessageHeader a;
  a.set(HeaderField::to, "bob@example.org");
  MessageHeader b = a;
  a.set(HeaderField::to, "changed");
  EXPECT_EQ(b.to(), "bob@example.org");
  b = a;
  EXPECT_EQ(b.to(), "changed");
}

TEST(StatusJournal, NotesTheRecordsWhoseFlagsChanged) {
  MessageHeader a, b, c;
  a.status = NEW;
  StatusJournal journal;
  StatusJournal* before = keep_status_journal(&journal);
  a.status |= NEW;             // no change
  b.status |= TAGGED;          // a change
  c.status = uint16_t(0);      // no change
  a.status &= uint16_t(~NEW);  // a change
  b.status ^= TAGGED;          // a change back is still a change
  c.status = b.status;         // same bits: no change
  EXPECT_EQ(journal.changed, (std::vector<const void*>{&b.status, &a.status, &b.status}));
  EXPECT_FALSE(journal.overflowed);

  // Not kept on another thread: a folder scan there notes nothing.
  std::thread([&] { c.status = DELETED; }).join();
  EXPECT_EQ(journal.changed.size(), 3u);

  // More changes than it keeps: it says so instead of growing.
  for (size_t i = 0; i <= StatusJournal::most; ++i) a.status ^= TAGGED;
  EXPECT_TRUE(journal.overflowed);
  EXPECT_TRUE(journal.changed.empty());
  journal.clear();
  keep_status_journal(before);
  a.status ^= TAGGED;
  EXPECT_TRUE(journal.changed.empty());
}

}  // namespace
}  // namespace orv
