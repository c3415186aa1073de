/*
 * Scans small folders held in strings and checks the message count and the header fields, line
 * counts, status bits and offsets the scanner records. Text goes into a `FolderLineSplitter`,
 * which cuts it into lines and hands them through `Feed` to a `FolderScanner`, which fills a
 * `FolderState`. `scan` runs that chain with the whole text as one block or one byte at a time,
 * and several tests demand the same result both ways. The splitter must be finished before the
 * scanner, and messages are numbered from 1.
 */
#include "reader/core/folder_scanner.h"

#include <gtest/gtest.h>

#include <string>

#include "reader/core/folder_lines.h"

namespace orv {
namespace {

// Joins the splitter to the scanner by supplying the callbacks the splitter expects of its
// receiver. It also remembers a refusal, because a line can still arrive during
// `splitter.finish()`, when no later `feed` result would report it: "Hello" without a line feed is
// such a case.
class Feed {
 public:
  explicit Feed(FolderScanner& s) : scanner(s) {}
  bool folder_line(std::string_view content, int64_t offset, bool ends_raw_line) {
    if (!scanner.line(content, offset, ends_raw_line)) {
      refused = true;
      return false;
    }
    return true;
  }
  // Passes on whether the scanner is in a stretch of body where counting lines is enough, so that
  // the splitter may call `body_lines` with a total instead of `folder_line` for each line.
  bool counting_body() const { return scanner.counting_body(); }
  // False has the splitter drop the carriage returns before a line feed, which the CR LF row below
  // relies on to get the subject "s" and an empty line that ends the header.
  bool keeps_carriage_returns() const { return false; }
  void body_lines(std::string_view, int lines) { scanner.count_body_lines(lines); }
  FolderScanner& scanner;
  bool refused = false;
};

// Scans `text` into `folder`, whole or one byte at a time; -1 when it is not a folder.
int scan(FolderState& folder, const std::string& text, bool incoming, bool bytewise) {
  // Clears what an earlier scan left, so a caller may pass the same folder twice.
  folder = FolderState{};
  FolderScanner scanner(folder, incoming, false, {});
  Feed feed(scanner);
  FolderLineSplitter<Feed> splitter(feed, 0);
  if (bytewise) {
    for (char c : text) {
      // The view points at the loop's own copy of one byte and is valid only during this call, so
      // the bytewise runs also check that the splitter keeps its own copy of an unfinished line.
      if (!splitter.feed(std::string_view(&c, 1))) break;
    }
  } else {
    splitter.feed(text);
  }
  // Releases a last line that has no line feed, and settles whether a final Ctrl-Z is the end of
  // the file. It has to precede `scanner.finish()`, or that line would be missing from the last
  // message's count.
  splitter.finish();
  if (feed.refused) return -1;
  folder.message_count = scanner.finish();
  return folder.message_count;
}

// A valid separator of 34 bytes with its line feed. It counts as the first line of its message,
// and the offset check further down builds on its size.
const std::string sep = "From joe Mon Jan  4 10:00:00 1993\n";

// One folder and what is expected of its last message. The rows fill it by position, so a new
// field must be added to each row or go at the end with a default.
struct Row {
  const char* name;
  std::string text;
  bool incoming;
  // Zero is a valid folder without messages, such as an incoming mailbox holding just a forwarding
  // notice. For 0 and -1 the fields below are not compared.
  int count;  // -1: not a folder
  std::string from, subject, to;
  // Counts the separator, the header, the empty line and the body, with each part of a long line
  // counted separately. The row with 1100 x's gives 5: separator, empty line, and parts of 511,
  // 511 and 78 bytes.
  int lines_of_last;        // lines of the last message
  uint16_t status_of_last;  // status bits of the last message
  // In the rows 0 is plain text, 1 a type that needs the viewer, 2 a PGP block and 3 a PEM block.
  // An "[encode]" body stays 0, since it is recorded in `encrypted` instead.
  int content_kind;
};

// When adding a row, mind that a \x escape takes in every hex digit after it: "\x1akept" works
// because k is not one, but a following letter from a to f would need a split literal.
std::vector<Row> rows() {
  return {
      {"body From line without time is text", sep + "\nFrom the desk of the Director\nbye\n", false,
       1, "joe", "", "", 4, VISIBLE, 0},
      {"separator with a ninth word is text",
       sep + "\nFrom joe Mon Jan  4 10:00:00 EST 1993 extra\n", false, 1, "joe", "", "", 3, VISIBLE,
       0},
      {"zone word before the year", "From joe Wed Feb  9 22:02 MET 2000\n\nx\n", false, 1, "joe",
       "", "", 3, VISIBLE, 0},
      {"first line not a separator", "Hello\n" + sep, false, -1, "", "", "", 0, 0, 0},
      {"unparsable first separator", "From nobody\n\nx\n", false, -1, "", "", "", 0, 0, 0},
      {"leading blank lines are passed over", "\n\n" + sep + "\nx\n", false, 1, "joe", "", "", 3,
       VISIBLE, 0},
      {"status RO is neither new nor unread", sep + "Status: RO\n\n", true, 1, "joe", "", "", 3,
       VISIBLE, 0},
      {"status O is unread", sep + "Status: O\n\n", true, 1, "joe", "", "", 3, VISIBLE | UNREAD, 0},
      {"no status in the incoming mailbox is new", sep + "\n", true, 1, "joe", "", "", 2,
       VISIBLE | NEW | UNREAD, 0},
      {"control character in a subject", sep + "Subject: a\001b  \n\n", false, 1, "joe", "a^Ab", "",
       3, VISIBLE, 0},
      {"only the first subject counts", sep + "Subject: one\nRe: two\n\n", false, 1, "joe", "one",
       "", 4, VISIBLE, 0},
      {"text/plain with another charset stays plain",
       sep + "Content-Type: text/plain; charset=iso-8859-1\n\n", false, 1, "joe", "", "", 3,
       VISIBLE, 0},
      {"image/gif needs the viewer", sep + "Content-Type: image/gif\n\n", false, 1, "joe", "", "",
       3, VISIBLE, 1},
      {"form letter, not a content type", sep + "Content-Type: mailform\n\n", false, 1, "joe", "",
       "", 3, VISIBLE | FORM_LETTER, 0},
      {"PGP block in the body", sep + "\n-----BEGIN PGP MESSAGE-----\n", false, 1, "joe", "", "", 3,
       VISIBLE, 2},
      {"PEM block in the body", sep + "\n-----BEGIN PRIVACY-ENHANCED MESSAGE-----\n", false, 1,
       "joe", "", "", 3, VISIBLE, 3},
      {"headers after the header end are body", sep + "\nPriority: urgent\n", false, 1, "joe", "",
       "", 3, VISIBLE, 0},
      {"flag headers", sep + "Priority: urgent\nSensitivity: 2\nAction: reply\n\n", false, 1, "joe",
       "", "", 5, VISIBLE | URGENT | PRIVATE | ACTION, 0},
      {"importance and confidential", sep + "Importance: 2\nSensitivity: 3\n\n", false, 1, "joe",
       "", "", 4, VISIBLE | URGENT | CONFIDENTIAL, 0},
      {"expired", sep + "Expires: 1 Jan 1990 10:00\n\n", false, 1, "joe", "", "", 3,
       VISIBLE | EXPIRED, 0},
      {"not yet expired", sep + "Expires: 1 Jan 2090 10:00\n\n", false, 1, "joe", "", "", 3,
       VISIBLE, 0},
      {"sender from the From: header", sep + "From: Ann Lee <ann@x.org>\n\n", false, 1, "Ann Lee",
       "", "", 3, VISIBLE, 0},
      {"forwarded from", sep + ">From bob Mon Jan  4 09:00:00 1993 remote from relay\n\n", false, 1,
       "relay!bob", "", "", 3, VISIBLE, 0},
      {"To: with a continuation line", sep + "To:\n\tann@x.org\n\n", false, 1, "joe", "",
       "ann@x.org", 4, VISIBLE, 0},
      {"a continuation after Subject: is not an address", sep + "To: \nSubject: s\n\tann@x.org\n\n",
       false, 1, "joe", "s\tann@x.org", "", 5, VISIBLE, 0},
      {"line without ':' ends the header", sep + "garbage\nSubject: late\n\n", false, 1, "joe", "",
       "", 4, VISIBLE, 0},
      {"last line without a line feed counts", sep + "\nlast", false, 1, "joe", "", "", 3, VISIBLE,
       0},
      {"a Ctrl-Z in a body is data", sep + "\nkept\x1akept too\nFrom x Mon Jan  4 10:00:00 1993\n",
       false, 2, "x", "", "", 1, VISIBLE, 0},
      {"a Ctrl-Z at a line start is data",
       sep + "\n\x1a\nFrom x Mon Jan  4 10:00:00 1993\nSubject: s\n", false, 2, "x", "s", "", 2,
       VISIBLE, 0},
      {"a Ctrl-Z as the file's last byte is its end", sep + "\nlast\n\x1a", false, 1, "joe", "", "",
       3, VISIBLE, 0},
      {"a Ctrl-Z ending a last line without a line feed", sep + "\nlast\x1a", false, 1, "joe", "",
       "", 3, VISIBLE, 0},
      {"encrypted body", sep + "\n[encode]\n", false, 1, "joe", "", "", 3, VISIBLE, 0},
      {"a long line is read in parts of 511", sep + "\n" + std::string(1100, 'x') + "\n", false, 1,
       "joe", "", "", 5, VISIBLE, 0},
      {"CR LF lines read like LF lines",
       "From joe Mon Jan  4 10:00:00 1993\r\nSubject: s\r\n\r\nb\r\n", false, 1, "joe", "s", "", 4,
       VISIBLE, 0},
      {"MMDF messages",
       "\001\001\nFrom: a@b\nSubject: one\n\nbody\n\001\001\n\001\001\nSubject: two\n\n\001\001\n",
       false, 2, "", "two", "", 4, VISIBLE, 0},
      {"forwarding notice in the incoming mailbox", "Forward to joe@elsewhere\n", true, 0, "", "",
       "", 0, 0, 0},
      {"forwarding notice then messages", "Forward to joe@elsewhere\nstray\n" + sep + "\n", true, 1,
       "joe", "", "", 2, VISIBLE | NEW | UNREAD, 0},
      {"a header line over 511 bytes does not end the header",
       sep + "References: " + std::string(600, 'r') + "\nSubject: after\nFrom: Ann <a@x>\n\n",
       false, 1, "Ann", "after", "", 6, VISIBLE, 0},
      {"a long subject continues past its first part",
       sep + "Subject: " + std::string(600, 's') + "\nFrom: Ann <a@x>\n\n", false, 1, "Ann",
       std::string(127, 's'), "", 5, VISIBLE, 0},
      {"the rest of a long body line is not a separator",
       sep + "\n" + std::string(511, 'x') + "From joe Mon Jan  4 10:00:00 1993\n", false, 1, "joe",
       "", "", 4, VISIBLE, 0},
      {"header names are case-blind",
       sep + "subject: low\nfrom: Ann <a@x>\nCONTENT-TYPE: image/gif\nstatus: RO\n"
             "priority: urgent\n\n",
       true, 1, "Ann", "low", "", 7, VISIBLE | URGENT, 1},
      {"a folded subject is unfolded", sep + "Subject: first\n second\n\tthird\n\n", false, 1,
       "joe", "first second\tthird", "", 5, VISIBLE, 0},
      {"a fold does not reach past the next header", sep + "Subject: s\nX-Other: o\n more\n\n",
       false, 1, "joe", "s", "", 5, VISIBLE, 0},
      {"encoded words in subject and sender",
       sep + "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\n =?UTF-8?Q?_aus_M=C3=BCnchen?=\n"
             "From: =?ISO-8859-1?Q?Bj=F6rn?= <b@x>\nTo: =?UTF-8?B?w4VzYQ==?= <a@y>\n\n",
       false, 1, "Björn", "Grüße aus München", "Åsa", 6, VISIBLE, 0},
      {"127 characters of a subject, not bytes",
       sep + "Subject: " +
           [] {
             std::string u;
             // Each ü takes two bytes in UTF-8, so the subject is 260 bytes long. With its field
             // name the line stays under the 511-byte part limit, so the cut seen here is the
             // subject's own.
             for (int i = 0; i < 130; ++i) u += "ü";
             return u;
           }() +
           "\n\n",
       false, 1, "joe",
       [] {
         std::string u;
         // 127 characters are 254 bytes; a limit counted in bytes would stop in the middle of the
         // 64th ü.
         for (int i = 0; i < 127; ++i) u += "ü";
         return u;
       }(),
       "", 3, VISIBLE, 0},
      {"forwarding notice in an ordinary folder", "Forward to joe@elsewhere\n", false, -1, "", "",
       "", 0, 0, 0},
      {"a folded sender is unfolded, then decoded",
       sep + "From: =?utf-8?q?Bj=C3=B6rn?=\n =?utf-8?q?_M=C3=BCller?= <b@x.org>\n\n", false, 1,
       "Björn Müller", "", "", 4, VISIBLE, 0},
      {"a folded plain sender", sep + "From: Bjorn\n\tMuller <b@x.org>\nSubject: s\n\n", false, 1,
       "Bjorn Muller", "s", "", 5, VISIBLE, 0},
      {"a long encoded name is cut after it is decoded",
       sep + "From: =?iso-2022-jp?b?GyRCOzNFREJATzoxRDZISXQbKEIgGyRCQmgwbDFENkgyXRsoQiA=?=\n"
             " =?iso-2022-jp?b?GyRCMl1EOUJlTX0bKEIgGyRCRWw1fktcPFIbKEI=?= <yamada@example.jp>\n\n",
       false, 1, "山田太郎営業部 第一営業課 課長代理 東京本社", "", "", 4, VISIBLE, 0},
      {"a tab inside a To: name", sep + "To: Ann\tLee <a@x>\n\n", false, 1, "joe", "", "Ann Lee", 3,
       VISIBLE, 0},
      {"a folded To: name", sep + "To: =?utf-8?q?=C3=85sa?=\n\t<a@y>, b@z\n\n", false, 1, "joe", "",
       "Åsa", 4, VISIBLE, 0},
      {"bytes that are no UTF-8 in a subject and a sender",
       sep + "Subject: caf\xe9\nFrom: J\xf6rg <j@x>\n\n", false, 1, "J\xEF\xBF\xBDrg",
       "caf\xEF\xBF\xBD", "", 4, VISIBLE, 0},
  };
}

TEST(FolderScanner, EdgeCasesWholeAndOneByteAtATime) {
  for (const Row& row : rows()) {
    for (bool bytewise : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (bytewise ? " (byte by byte)" : ""));
      FolderState folder;
      int count = scan(folder, row.text, row.incoming, bytewise);
      // A wrong count ends the whole test, later rows included, because the lookup below needs
      // that message to exist.
      ASSERT_EQ(count, row.count);
      if (count <= 0) continue;
      // The count is also the number of the last message, so in rows with two messages the first
      // is checked only through the total.
      const MessageHeader& m = *folder.message(count);
      EXPECT_EQ(m.from(), row.from);
      EXPECT_EQ(m.subject(), row.subject);
      EXPECT_EQ(m.to(), row.to);
      EXPECT_EQ(m.lines, row.lines_of_last);
      // Compares all the bits at once, so a flag set by mistake fails just as a missing one does.
      EXPECT_EQ(m.status, row.status_of_last);
      EXPECT_EQ(m.content_kind, row.content_kind);
    }
  }
}

// Large feeds count plain body lines 64 bytes at a time; a feed of one byte goes line by line.
// Both must see the same folder, whatever falls on a block boundary.
TEST(FolderScanner, BlockCountingAgreesWithLineByLine) {
  // Lines that are, or begin like, something the scanner must notice, mixed with lengths around
  // the 64-byte block: 63 letters and a line feed fill one block exactly, while 64 letters push
  // the line feed into the next. The 600-byte line is cut into two parts, and "F", "-" and "["
  // share only a first byte with real markers.
  const std::vector<std::string> pool = {
      "",
      "plain text",
      "From the desk of the Director",
      "-----BEGIN PGP MESSAGE-----",
      "[encode]",
      "\001\001",
      "Subject: late",
      "x\r",
      std::string(600, 'L'),
      std::string(63, 'a'),
      std::string(64, 'b'),
      "F",
      "-",
      "[",
  };
  // A fixed seed and wrapping 32-bit arithmetic give the same folders on every run, so the round
  // number in a failure is enough to rebuild the text.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    // Uses the higher bits, as the low bits of such a generator repeat in short cycles. The first
    // call yields 21468, so round 0 writes 1 + 21468 % 5 = 4 messages.
    return (seed >> 16) & 0x7fff;
  };
  for (int round = 0; round < 40; ++round) {
    std::string text;
    int messages = 1 + int(next() % 5);
    for (int m = 0; m < messages; ++m) {
      text += sep + "Subject: s" + std::to_string(m) + "\n\n";
      int lines = int(next() % 40);
      for (int l = 0; l < lines; ++l) text += pool[next() % pool.size()] + "\n";
    }
    FolderState whole, bytewise;
    int a = scan(whole, text, false, false);
    int b = scan(bytewise, text, false, true);
    // The two scans are compared with each other and not with `messages`. Equal counts are
    // required first, since the loop looks up each number in both folders.
    ASSERT_EQ(a, b) << "round " << round;
    for (int i = 1; i <= a; ++i) {
      EXPECT_EQ(whole.message(i)->lines, bytewise.message(i)->lines) << round << "/" << i;
      EXPECT_EQ(whole.message(i)->offset, bytewise.message(i)->offset) << round << "/" << i;
      EXPECT_EQ(whole.message(i)->content_kind, bytewise.message(i)->content_kind);
      EXPECT_EQ(whole.message(i)->encrypted, bytewise.message(i)->encrypted);
    }
  }
}

// The first message has a subject, an id and an encoded body, and the second has none of them, so
// a value carried over from one record to the next would show.
TEST(FolderScanner, MessageRecordsStartClean) {
  FolderState folder;
  ASSERT_EQ(
      scan(folder, sep + "Subject: s\nMessage-ID: <a@b>\n\n[encode]\n" + sep + "\n", false, false),
      2);
  EXPECT_EQ(folder.message(1)->message_id(), "<a@b>");
  EXPECT_EQ(folder.message(1)->encrypted, 1);
  // The placeholder given to a message without a Message-ID header.
  EXPECT_EQ(folder.message(2)->message_id(), "<no.id>");
  EXPECT_EQ(folder.message(2)->encrypted, 0);
  EXPECT_EQ(folder.message(2)->subject(), "");
  EXPECT_EQ(folder.message(2)->index_number, 2);
  // The offset is that of the second separator: 34 bytes for the first, then 11 for the subject,
  // 18 for the id, 1 for the empty line and 9 for "[encode]", which makes 73.
  EXPECT_EQ(folder.message(2)->offset, int64_t(sep.size() + 39));
}

// The first message has no Date: header and shows its separator's time. In the second the Date:
// header decides what is shown and the time sent, while the received year still comes from the
// separator.
TEST(FolderScanner, DatesAreShownWithTwoDigitYearsAndTwelveHourTimes) {
  FolderState folder;
  ASSERT_EQ(scan(folder,
                 "From a Sat Jan  1 00:05:00 2000\n\n"
                 "From b Mon Jan  4 12:30:00 1993\nDate: Tue, 29 Feb 2028 23:59:59 +0100\n\n",
                 false, false),
            2);
  const MessageHeader& a = *folder.message(1);
  EXPECT_EQ(a.year(), "00");
  EXPECT_EQ(a.time(), "12:05 am");
  // Counted from 1900, so 2000 is 100 here although it is shown as "00".
  EXPECT_EQ(a.received_year, 100);
  // Five minutes past midnight UTC on 1 January 2000, 946684800 + 300: a separator without a zone
  // is read as UTC.
  EXPECT_EQ(a.time_sent, 946685100);
  const MessageHeader& b = *folder.message(2);
  EXPECT_EQ(b.year(), "28");
  EXPECT_EQ(b.month(), "Feb");
  EXPECT_EQ(b.day(), "29");
  EXPECT_EQ(b.time(), "11:59 pm");
  // The zone is kept in minutes, so +0100 becomes 60.
  EXPECT_EQ(b.time_zone(), "60");
  EXPECT_EQ(b.dayname(), "Tue");
  // 22:59:59 UTC, the header's 23:59:59 less its one-hour zone.
  EXPECT_EQ(b.time_sent, 1835477999);
  EXPECT_EQ(b.received_year, 93);
}

TEST(FolderScanner, AForwardedFromTimeOutOfRangeIsShownAsWritten) {
  // The time of a ">From" line is taken as it stands; 4294967301 is 5 once it wraps in 32 bits.
  for (const char* time : {"4294967301:05", "99999999999999999999:05", "10:4294967301", "24:00"}) {
    // The values cover an hour that wraps to a valid one, an hour too large even for 64 bits, a
    // minute that wraps, and 24, just past the last valid hour.
    FolderState folder;
    std::string text = sep + ">From joe Sat Jan 1 " + time + " 2000 remote from host\n\n";
    ASSERT_EQ(scan(folder, text, false, false), 1) << time;
    // The forwarded line's time replaces the separator's 10:00:00 and comes back unchanged, with
    // no am or pm added.
    EXPECT_EQ(folder.message(1)->time(), time);
  }
}

}  // namespace
}  // namespace orv
