// The header parsers of the folder reader, from tables.
#include <gtest/gtest.h>

#include <ctime>

#include "reader/core/date.h"
#include "reader/core/date_header.h"
#include "reader/core/expires.h"
#include "reader/core/from_header.h"
#include "reader/core/from_line.h"
#include "reader/core/mime_kind.h"

namespace orv {
namespace {

// Rows that must be rejected give only the line and false. The defaults fill the rest, which the
// loop does not look at.
struct FromLineRow {
  const char* line;
  bool valid;
  const char* from = "";
  const char* zone = "";
  // Months count from 0 and years from 1900, so January 1993 is 0 and 93.
  int received_month = 0, received_day = 0, received_year = 0, received_hour = 0,
      received_minute = 0;
  int64_t time_sent = 0;
};

TEST(ParseFromLine, Table) {
  // The received fields keep the clock time as written, and only time_sent is moved by the zone.
  // 10:00 EST is 5 hours (18,000 seconds) after 10:00 GMT, hence 726159600 against 726141600. An
  // unknown zone such as XYZ is kept as text but shifts nothing.
  const FromLineRow rows[] = {
      {"From joe Mon Jan  4 10:00:00 1993", true, "joe", "", 0, 4, 93, 10, 0, 726141600},
      {"From joe Mon Jan  4 10:00 1993", true, "joe", "", 0, 4, 93, 10, 0, 726141600},
      {"From joe Mon Jan  4 9:05 1993", true, "joe", "", 0, 4, 93, 9, 5, 726138300},
      {"From a@b Wed Feb  9 22:02 MET 2000", true, "a@b", "MET", 1, 9, 100, 22, 2, 950130120},
      {"From joe Mon Jan  4 10:00:00 EST 1993", true, "joe", "EST", 0, 4, 93, 10, 0, 726159600},
      {"From joe Mon Jan  4 10:00:00 XYZ 1993", true, "joe", "XYZ", 0, 4, 93, 10, 0, 726141600},
      {"From joe Mon Jan  4 10:00:00 93", true, "joe", "", 0, 4, 93, 10, 0, 726141600},
      {"From joe Sat Jan  1 00:00:00 2000", true, "joe", "", 0, 1, 100, 0, 0, 946684800},
      {"From joe Thu Jan  1 00:00:00 1970", true, "joe", "", 0, 1, 70, 0, 0, 0},
      {"From joe Mon Jan  4 10:00:00 EST 1993 extra", false},
      {"From joe Mon Jan  4 1993", false},
      {"From the desk of the Director", false},
      {"From joe Mon Jan  4 10-00 1993", false},
      {"From joe Mon Jan  4 10:00:00 1969", false},
      {"From joe Mon Foo  4 10:00:00 1993", false},
      {"From joe Mon Feb 30 10:00:00 1993", false},
      {"From joe Mon Jan  4 25:00:00 1993", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    MessageHeader m;
    ASSERT_EQ(parse_from_line(r.line, m), r.valid);
    if (!r.valid) continue;
    EXPECT_EQ(m.from(), r.from);
    EXPECT_EQ(m.time_zone(), r.zone);
    EXPECT_EQ(m.received_month, r.received_month);
    EXPECT_EQ(m.received_day, r.received_day);
    EXPECT_EQ(m.received_year, r.received_year);
    EXPECT_EQ(m.received_hour, r.received_hour);
    EXPECT_EQ(m.received_minute, r.received_minute);
    EXPECT_EQ(m.time_sent, r.time_sent);
  }
}

TEST(ParseFromLine, TextFieldsKeepTheWordsAsWritten) {
  MessageHeader m;
  // The stored words lose the padding space before the 4 and the line feed after the year.
  ASSERT_TRUE(parse_from_line("From joe Mon Jan  4 10:00:00 1993\n", m));
  EXPECT_EQ(m.dayname(), "Mon");
  EXPECT_EQ(m.month(), "Jan");
  EXPECT_EQ(m.day(), "4");
  EXPECT_EQ(m.time(), "10:00:00");
  EXPECT_EQ(m.year(), "1993");
  MessageHeader longer;
  // A name of 200 characters does not make the line invalid; it is cut to 127.
  ASSERT_TRUE(parse_from_line("From " + std::string(200, 'a') + " Mon Jan  4 10:00 1993", longer));
  EXPECT_EQ(longer.from().size(), 127u);
}

// Offsets are minutes east of GMT, and letter case does not matter. Each zone is looked up
// directly and then used in a Date header, so the table and the parser must agree.
TEST(ZoneTable, ChosenZonesMoveTheTimeByTheirOffset) {
  // Zero, both sides of GMT, a half hour, a two-word name, the largest offset.
  const std::pair<const char*, int> zones[] = {
      {"gmt", 0},  {"ut", 0},        {"z", 0},     {"est", -300}, {"pst", -480}, {"nst", -210},
      {"met", 60}, {"met dst", 120}, {"jst", 540}, {"nzdt", 780}, {"EST", -300}, {"Met DST", 120},
  };
  const int64_t base = 726141600;  // 4 Jan 1993 10:00 GMT
  for (const auto& [name, minutes] : zones) {
    SCOPED_TRACE(name);
    // No row expects this value, so a lookup that returns true without setting the offset is
    // caught.
    int got = 12345;
    ASSERT_TRUE(zone_offset(name, got));
    EXPECT_EQ(got, minutes);
    MessageHeader m;
    std::string value = std::string("4 Jan 1993 10:00:00 ") + name;
    ASSERT_TRUE(parse_date_header(value, m));
    // Zones east of GMT are ahead of it, so the offset is subtracted: est gives 726141600 + 18000
    // = 726159600, and nzdt gives 726141600 - 46800 = 726094800.
    EXPECT_EQ(m.time_sent, base - minutes * 60);
  }
  int unused;
  // A name must match as a whole: "e" does not stand for est, and dst is not accepted after just
  // any zone.
  for (const char* unknown : {"cet", "", "gmt dst", "e"})
    EXPECT_FALSE(zone_offset(unknown, unused)) << unknown;
}

TEST(ZoneTable, SummerTimeIsOneHourEastOfItsZone) {
  // The North American pairs "Xst"/"Xdt" and the European "X"/"X dst".
  const std::pair<std::string, std::string> pairs[] = {
      {"ast", "adt"},     {"est", "edt"},     {"cst", "cdt"},   {"mst", "mdt"},
      {"pst", "pdt"},     {"nst", "ndt"},     {"yst", "ydt"},   {"wet", "wet dst"},
      {"met", "met dst"}, {"eet", "eet dst"}, {"nzst", "nzdt"}, {"wst", "wdt"},
  };
  for (const auto& [standard, summer] : pairs) {
    int s = 0, d = 0;
    ASSERT_TRUE(zone_offset(standard, s)) << standard;
    ASSERT_TRUE(zone_offset(summer, d)) << summer;
    // For example, nst is -210, so ndt has to be -150.
    EXPECT_EQ(d, s + 60) << summer;
    // Offsets must be multiples of half an hour, from 12 hours west to 14 hours east.
    EXPECT_TRUE(s % 30 == 0 && s >= -12 * 60 && s <= 14 * 60) << standard;
  }
}

TEST(ZoneTable, ZoneOffsetsCrossDayMonthAndYearBoundaries) {
  MessageHeader m;
  // 23:30 one hour west of GMT is 00:30 the next day, so day, month and year all change: 946684800
  // + 1800.
  ASSERT_TRUE(parse_date_header("Fri, 31 Dec 1999 23:30:00 -0100", m));
  EXPECT_EQ(m.time_sent, 946686600);  // 1 Jan 2000 00:30 GMT
  // Nine hours back from 00:10 on 1 March lands on the leap day of 2024.
  ASSERT_TRUE(parse_date_header("Thu, 1 Mar 2024 00:10:00 JST", m));
  EXPECT_EQ(m.time_sent, 1709219400);  // 29 Feb 2024 15:10 GMT
}

struct DateRow {
  const char* value;
  bool valid;
  const char* dayname = "";
  const char* month = "";
  const char* day = "";
  const char* year = "";
  const char* time = "";
  // The text the parser stores, not the one in the header: a numeric offset becomes minutes and a
  // name becomes lower case.
  const char* zone = "";
  int64_t time_sent = 0;
};

TEST(ParseDateHeader, Table) {
  // Unlike the words of a From line, these are normalised: mon becomes Mon, 93 becomes 1993, 00
  // becomes 2000, and 10:00 gains its seconds. -0500 becomes -300 minutes, so 15:44:05 is 20:44:05
  // GMT, or 950129045.
  const DateRow rows[] = {
      {"Wed, 9 Feb 2000 15:44:05 -0500", true, "Wed", "Feb", "9", "2000", "15:44:05", "-300",
       950129045},
      {"9 Feb 00 22:02:01 +0100", true, "", "Feb", "9", "2000", "22:02:01", "60", 950130121},
      {"Mon, 4 Jan 93 10:00 EST", true, "Mon", "Jan", "4", "1993", "10:00:00", "est", 726159600},
      {"mon,4 jan 1993 10:00:00 met dst", true, "Mon", "Jan", "4", "1993", "10:00:00", "met dst",
       726134400},
      {"Mon Jan  4 10:00:00 1993", true, "Mon", "Jan", "4", "1993", "10:00:00", "", 726141600},
      {"Thu, 4 Jan 2024 10:00:00 +0000 (UTC)", true, "Thu", "Jan", "4", "2024", "10:00:00", "0",
       1704362400},
      {"Tue, 30 Feb 1993 10:00:00 GMT", false},
      {"29 Feb 1993 10:00:00 GMT", false},
      {"29 Feb 1996 10:00:00 GMT", true, "", "Feb", "29", "1996", "10:00:00", "gmt", 825588000},
      {"yesterday", false},
      {"4 Jan 1993", false},
      {"4 Jan 1993 26:00", false},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.value);
    MessageHeader m;
    // A year set beforehand shows whether a rejected date leaves the header's year alone.
    m.set(HeaderField::year, "1970");
    ASSERT_EQ(parse_date_header(r.value, m), r.valid);
    if (!r.valid) {
      EXPECT_EQ(m.year(), "1970");
      continue;
    }
    EXPECT_EQ(m.dayname(), r.dayname);
    EXPECT_EQ(m.month(), r.month);
    EXPECT_EQ(m.day(), r.day);
    EXPECT_EQ(m.year(), r.year);
    EXPECT_EQ(m.time(), r.time);
    EXPECT_EQ(m.time_zone(), r.zone);
    EXPECT_EQ(m.time_sent, r.time_sent);
  }
}

TEST(ParseFromHeader, Table) {
  // A name is preferred to the address, whether it stands before the angle brackets or in
  // parentheses. Inner parentheses stay, surrounding quotes go, and empty parentheses fall back to
  // the address. A line without a value leaves the string as it was.
  const std::pair<const char*, const char*> rows[] = {
      {"From: William Park <parkw@better.net>\n", "William Park"},
      {"From: \"Ann Lee\" <ann@x.org>", "Ann Lee"},
      {"From: <ann@x.org>", "ann@x.org"},
      {"From: ann@x.org (Ann Lee)", "Ann Lee"},
      {"From: ann@x.org (Ann (the boss) Lee)", "Ann (the boss) Lee"},
      {"From: ann@x.org", "ann@x.org"},
      {"From: ann@x.org ()", "ann@x.org"},
      {">From: Bob <bob@y>", "Bob"},
      {"From: 'quoted'\r\n", "quoted"},
      {"From: group: <ann@x.org>", "group:"},
      {"From:   \n", "unchanged"},
  };
  for (const auto& [line, expected] : rows) {
    SCOPED_TRACE(line);
    std::string from = "unchanged";
    parse_from_header(line, from);
    EXPECT_EQ(from, expected);
  }
}

TEST(ParseForwardedFrom, Table) {
  struct Row {
    const char* line;
    const char* from;
    const char* day;
    const char* month;
    const char* year;
  };
  // The relay is put before the user with a !, unless the two are the same, as in the row with bob
  // twice. Day and month are found in either order, and a bare >From gives anonymous with empty
  // date texts.
  const Row rows[] = {
      {">From bob Mon Jan  4 09:00:00 1993 remote from relay", "relay!bob", "4", "Jan", "1993"},
      {">From bob Mon 4 Jan 1993 09:00:00 remote from relay", "relay!bob", "4", "Jan", "1993"},
      {">From bob Mon Jan  4 09:00:00 EST 1993 remote from relay", "relay!bob", "4", "Jan", "1993"},
      {">From bob Mon Jan  4 09:00:00 1993", "bob", "4", "Jan", "1993"},
      {">From bob Mon Jan  4 09:00:00 1993 remote from bob", "bob", "4", "Jan", "1993"},
      {">From", "anonymous", "", "", ""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.line);
    MessageHeader m;
    parse_forwarded_from(r.line, m);
    EXPECT_EQ(m.from(), r.from);
    EXPECT_EQ(m.day(), r.day);
    EXPECT_EQ(m.month(), r.month);
    EXPECT_EQ(m.year(), r.year);
  }
}

TEST(ParseExpires, Table) {
  std::tm now{};
  // The parser is handed this fixed moment, 15 June 1995 12:30, so the results do not depend on
  // the day of the run. tm_year counts from 1900.
  now.tm_year = 1995 - 1900;
  now.tm_mon = 5;  // June
  now.tm_mday = 15;
  now.tm_hour = 12;
  now.tm_min = 30;
  // The moment itself counts as expired: 12:30 is, 12:31 is not. A date without a time is already
  // expired on its own day. Ten digits are read as year, month, day, hour and minute, so
  // 9506151230 is 15 June 1995 12:30. Text that is no date leaves the flag unset.
  const std::pair<const char*, bool> rows[] = {
      {"15 Jun 1995 12:30", true},
      {"15 Jun 1995 12:31", false},
      {"Thu, 15 Jun 1995", true},
      {"14 Jun 95", true},
      {"16 Jun 1995", false},
      {"Jun 15 1995 12:29", true},
      {"Jun 15 12:29 1995", true},
      {"9506151230", true},
      {"9506151231x", false},
      {"0001010000", false},  // the year 2000
      {"never", false},
      {"", false},
  };
  for (const auto& [text, expired] : rows) {
    SCOPED_TRACE(text);
    // Starting from VISIBLE shows that EXPIRED is added to the other bits and does not replace
    // them.
    uint16_t status = VISIBLE;
    parse_expires(text, status, now);
    EXPECT_EQ((status & EXPIRED) != 0, expired);
    EXPECT_TRUE(status & VISIBLE);
  }
}

TEST(NeedsMimeViewer, Table) {
  // Only plain text in us-ascii does without the viewer, whatever the case, quotes or outer
  // spaces. With no charset given us-ascii is assumed, but the word charset without a value needs
  // the viewer, and so does an empty type.
  const std::pair<const char*, bool> rows[] = {
      {"", true},
      {"text", false},
      {"  TEXT  ", false},
      {"text/plain", false},
      {"text/plain; charset=us-ascii", false},
      {"text/plain; charset=\"US-ASCII\"", false},
      {"text/plain; charset=iso-8859-1", true},
      {"text/plain; charset", true},
      {"text/html", true},
      {"image/gif", true},
      {"multipart/mixed; boundary=x", true},
  };
  for (const auto& [type, needs] : rows) EXPECT_EQ(needs_mime_viewer(type), needs) << type;
}

}  // namespace
}  // namespace orv
