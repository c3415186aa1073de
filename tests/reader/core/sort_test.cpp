/*
 * Sorts small mail folders by each key in both directions and checks the order, the message that
 * stays current and the names of the sort codes. Folder text is built from chosen dates, senders,
 * subjects and body lengths, opened through the fixture and sorted by the code in the reader's
 * options, where a negative code means the reverse order. The result is then read back from the
 * folder, either as one letter per message or by comparing neighbours. The last tests need no
 * folder and check reply prefixes and the mapping between codes and names.
 */
#include "reader/core/sort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>

#include "reader/core/reader.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// Builds one mailbox message. The received date goes into the "From " separator line and the sent
// date into the Date header, so the two orders can differ, and the number of body lines gives the
// line-count order something to work on.
std::string message(const char* received, const char* sent, const char* from, const char* subject,
                    const char* status, int body_lines) {
  std::string m = std::string("From ") + from + " " + received + "\n";
  m += std::string("Date: ") + sent + "\nFrom: " + from + "\nSubject: " + subject + "\n";
  // An empty status leaves the header out altogether, which is not the same as a message marked
  // "O".
  if (*status) m += std::string("Status: ") + status + "\n";
  m += "\n";
  for (int i = 0; i < body_lines; ++i) m += "line\n";
  return m;
}

// Subjects name the messages: "lunch" A, "apples" B, "march" C, "zebra" D.
const std::string sort_folder =
    message("Mon Jan  4 10:00:00 1993", "Tue, 5 Jan 1993 09:00:00 +0000", "zed@x", "Re: RE: lunch",
            "RO", 1) +
    message("Sat Jan  2 10:00:00 1993", "Fri, 8 Jan 1993 09:00:00 +0000", "adam@x", "apples", "",
            4) +
    message("Sun Jan  3 10:00:00 1993", "Fri, 1 Jan 1993 09:00:00 +0000", "mike@x", "Report: March",
            "O", 2) +
    message("Fri Jan  1 10:00:00 1993", "Sun, 3 Jan 1993 09:00:00 +0000", "bob@x", "zebra", "", 5);

// Four messages whose order differs from key to key, so that sorting by the wrong key is noticed.
// For example, received order is DBCA and sent order is CDAB.
class SortMessages : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    open_folder("folder", sort_folder);
    ASSERT_EQ(reader.folder.message_count, 4);
    // Status words: A read, B deleted, C unread, D tagged.
    by_subject("apples")->status |= DELETED;
    // Deleted and tagged are set on the opened records, after the folder has been read, because
    // the messages' text gives only their Status headers.
    by_subject("zebra")->status |= TAGGED;
  }
  // Returns the first message whose subject contains the text, or null. Messages are numbered from
  // 1 up to and including message_count.
  MessageHeader* by_subject(std::string_view s) {
    for (int i = 1; i <= reader.folder.message_count; ++i)
      if (reader.folder.message(i)->subject().find(s) != std::string_view::npos)
        return reader.folder.message(i);
    return nullptr;
  }
  // Spells the present order as one letter per message. Whatever matches none of the first three
  // subjects counts as D.
  std::string order() {
    std::string out;
    for (int i = 1; i <= reader.folder.message_count; ++i) {
      std::string_view s = reader.folder.message(i)->subject();
      out += s.find("lunch") != std::string_view::npos   ? 'A'
             : s == "apples"                             ? 'B'
             : s.find("March") != std::string_view::npos ? 'C'
                                                         : 'D';
    }
    return out;
  }
};

// The keys the sort keeps beside each record order the messages as the comparison of the
// records themselves does, for every order both ways: dates that differ in one field only,
// equal keys.
TEST_F(OpsFixture, SortedOrderAgreesWithTheRecordComparison) {
  std::string folder;
  const char* days[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  const char* months[] = {"Jan", "Feb", "Dec"};
  // The different strides and moduli spread the dates and also repeat single fields. For i = 8 the
  // received date is "Tue Feb  1 16:28:00 1970" and the sent date "9 Jan 1993 09:44:00 +0000".
  // Every fourth message falls in 1970, far from the rest.
  for (int i = 0; i < 300; ++i) {
    char received[64];
    std::snprintf(received, sizeof received, "%s %s %2d %02d:%02d:00 %d", days[i % 7],
                  months[(i / 7) % 3], 1 + (i * 7) % 28, (i * 5) % 24, (i * 11) % 60,
                  i % 4 == 0 ? 1970 : 1993 + i % 3);
    char sent[64];
    std::snprintf(sent, sizeof sent, "%d Jan %d 09:%02d:00 +0000", 1 + i % 9, 1990 + i % 5,
                  (i * 13) % 60);
    // Sender, subject and status have just two values each and the line count six, so 300 messages
    // produce plenty of equal keys.
    folder += message(received, sent, i % 3 ? "ann@x" : "bob@x", i % 2 ? "same subject" : "other",
                      i % 5 ? "O" : "", 1 + i % 6);
  }
  open_folder("many", folder);
  ASSERT_EQ(reader.folder.message_count, 300);
  for (int code :
       {SORT_SENT, SORT_RECEIVED, SORT_FROM, SORT_LINES, SORT_SUBJECT, SORT_STATUS, SORT_MAILBOX}) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(code * sign);
      reader.options.sortby = code * sign;
      sort_messages(reader, reader.folder.message_count, false);
      // Comparing the 299 neighbouring pairs is enough to show the whole order. The signed code
      // goes to the comparison too, so "not greater than 0" is right for both directions, and
      // equal neighbours are allowed.
      for (int i = 1; i < reader.folder.message_count; ++i)
        ASSERT_LE(compare_messages(reader, code * sign, *reader.folder.message(i),
                                   *reader.folder.message(i + 1)),
                  0)
            << "messages " << i << " and " << i + 1;
    }
  }
}

// The orders follow from the folder above. By lines, A has 1, C 2, B 4 and D 5, giving ACBD; by
// subject, the reply prefixes are skipped, so A sorts as "lunch" and C as "March", giving BACD.
TEST_F(SortMessages, EveryKeyBothWaysKeepingTheCurrentMessage) {
  struct Row {
    int code;
    const char* order;
  } rows[] = {
      {SORT_SENT, "CDAB"},      {-SORT_SENT, "BADC"},    {SORT_RECEIVED, "DBCA"},
      {-SORT_RECEIVED, "ACBD"}, {SORT_FROM, "BDCA"},     {-SORT_FROM, "ACDB"},
      {SORT_LINES, "ACBD"},     {-SORT_LINES, "DBCA"},   {SORT_SUBJECT, "BACD"},
      {-SORT_SUBJECT, "DCAB"},  {SORT_STATUS, "ABDC"},   {-SORT_STATUS, "CDBA"},
      {SORT_MAILBOX, "ABCD"},   {-SORT_MAILBOX, "DCBA"},
  };
  // Each row sorts what the previous row left, not the file's order, so the trace names both the
  // old and the new key.
  for (const auto& row : rows) {
    SCOPED_TRACE(sort_name(reader.options.sortby, 1) + " -> " + std::to_string(row.code));
    MessageHeader* march = by_subject("March");
    // The March message has a new number after every sort, so its current number is looked up
    // again before the next one.
    for (int i = 1; i <= 4; ++i)
      if (reader.folder.message(i) == march) reader.folder.current = i;
    reader.options.sortby = row.code;
    sort_messages(reader, reader.folder.message_count, true);
    EXPECT_EQ(order(), row.order);
    // Compares addresses: the same record must still be current after the sort, whatever its
    // number is now.
    EXPECT_EQ(reader.folder.message(reader.folder.current), march);
    EXPECT_EQ(reader.screen.error_text, "");
  }
}

TEST_F(SortMessages, ApplyingAnOrderSetsTheOptionAndSorts) {
  // Sets the option and sorts in one call, unlike the tests above, which store the code themselves
  // and then call sort_messages.
  apply_sort_order(reader, -SORT_MAILBOX);
  EXPECT_EQ(reader.options.sortby, -SORT_MAILBOX);
  EXPECT_EQ(order(), "DCBA");
  apply_sort_order(reader, SORT_MAILBOX);
  EXPECT_EQ(order(), "ABCD");  // mailbox order gives back the order of the file
}

TEST_F(SortMessages, ReplyPrefixesCompareEqual) {
  MessageHeader a, b;
  a.set(HeaderField::subject, "Re: Re: lunch");
  b.set(HeaderField::subject, "lunch");
  EXPECT_EQ(compare_messages(reader, SORT_SUBJECT, a, b), 0);
  b.set(HeaderField::subject, "apples");
  // "lunch" comes after "apples", so the forward result would be positive; the negative code turns
  // it round.
  EXPECT_LT(compare_messages(reader, -SORT_SUBJECT, a, b), 0);
}

// Encoded words sort by what they say, not by their "=?" form.
TEST_F(OpsFixture, EncodedSubjectsAndSendersSortByTheirText) {
  // The separator line is the same for every message, so only sender and subject can decide the
  // order.
  auto encoded = [](const char* sender, const char* subject) {
    return std::string("From x@y Mon Jan  4 10:00:00 1993\nFrom: ") + sender +
           "\nSubject: " + subject + "\n\nline\n";
  };
  open_folder("encoded", encoded("=?UTF-8?Q?Zo=C3=AB?= <z@x>", "=?UTF-8?Q?Zebra?=") +
                             encoded("Bert <b@x>", "mango") +
                             encoded("=?ISO-8859-1?Q?Andr=E9?= <a@x>", "=?utf-8?b?UmU6IGFwcGxl?="));
  ASSERT_EQ(reader.folder.message_count, 3);
  auto order = [this] {
    std::string out;
    for (int i = 1; i <= reader.folder.message_count; ++i)
      out += std::string(reader.folder.message(i)->subject()) + ";";
    return out;
  };
  reader.options.sortby = SORT_SUBJECT;
  sort_messages(reader, reader.folder.message_count, false);
  // Compared as raw text, the subject starting with "=?" for Zebra would come before "mango".
  // Decoded, the three sort as apple, mango and Zebra, with "Re:" skipped for the order but kept
  // in the subject.
  EXPECT_EQ(order(), "Re: apple;mango;Zebra;");
  reader.options.sortby = SORT_FROM;
  sort_messages(reader, reader.folder.message_count, false);
  EXPECT_EQ(order(), "Re: apple;mango;Zebra;");  // André, Bert, Zoë
  EXPECT_EQ(reader.folder.message(1)->from(), "André");
}

// A prefix is a word beginning with "re" up to its colon, which is why "report: march" loses its
// first word. If a later word begins with "re" but has no colon, nothing at all is removed, as in
// "re: re".
TEST(SkipReplyPrefixes, FromATable) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"re: lunch", "lunch"},       {"re: re:  re:\tlunch", "lunch"},
      {"  re: lunch", "lunch"},     {"report: march", "march"},
      {"re lunch", "re lunch"},      // no colon: unchanged
      {"  lunch", "  lunch"},        // not "re": unchanged, blanks kept
      {"re: really", "re: really"},  // "really" begins with re and has no colon: all unchanged
      {"re: re", "re: re"},         {"", ""},
  };
  for (const auto& r : rows) EXPECT_EQ(skip_reply_prefixes(r.in), r.out) << r.in;
}

TEST(SortName, ChosenCodesAndTheUnknownOne) {
  struct Row {
    int code;
    const char* padded;
    const char* short_name;
    const char* long_name;
  } rows[] = {
      {1, "Date Mail Sent          ", "Sent", "Date Mail Sent"},
      {-2, "Reverse Date Mail Rec'vd", "Reverse-Received", "Reverse Date Mail Rec'vd"},
      {3, "Message Sender          ", "From", "Message Sender"},
      {8, "Message Threads         ", "Threads", "Message Threads"},
      {9, "*UNKNOWN-SORT-PARAMETER*", "*UNKNOWN-SORT-PARAMETER*", "*UNKNOWN-SORT-PARAMETER*"},
  };
  for (const auto& r : rows) {
    // The second argument selects the form: 0 gives the name padded to 24 columns, 10 the short
    // name and 3 the long name.
    EXPECT_EQ(sort_name(r.code, 0), r.padded);
    EXPECT_EQ(sort_name(r.code, 0).size(), 24u);
    EXPECT_EQ(sort_name(r.code, 10), r.short_name);
    EXPECT_EQ(sort_name(r.code, 3), r.long_name);
    // Code 9 has no sort order, so its placeholder name is not expected to read back as a code.
    if (r.code != 9) {
      EXPECT_EQ(sort_code_of(r.short_name), r.code);
    }
  }
  // 0 is the answer for a name that is not a sort key; the valid codes run from 1 to 8 and their
  // negatives.
  EXPECT_EQ(sort_code_of("nonsense"), 0);
  EXPECT_EQ(sort_code_of("reverse-subject"), -5);  // any case
}

TEST(SortName, EveryCodeHasItsThreeFormsAndItsReverse) {
  std::set<std::string> short_names;
  // Covers all eight codes, not just the chosen rows above, so a new name that breaks the pattern
  // is caught here.
  for (int code = 1; code <= 8; ++code) {
    SCOPED_TRACE(code);
    const std::string padded = sort_name(code, 0), short_name = sort_name(code, 10),
                      long_name = sort_name(code, 3);
    const std::string reverse_padded = sort_name(-code, 0), reverse_short = sort_name(-code, 10),
                      reverse_long = sort_name(-code, 3);
    // The padded form is the long name in a 24-column field.
    EXPECT_EQ(padded.size(), 24u);
    EXPECT_EQ(reverse_padded.size(), 24u);
    // Cuts the trailing blanks before comparing. "Message Sender" has 14 characters and 10 blanks,
    // while "Reverse Date Mail Rec'vd" fills all 24 columns and has none to cut.
    EXPECT_EQ(padded.substr(0, padded.find_last_not_of(' ') + 1), long_name);
    EXPECT_EQ(reverse_padded.substr(0, reverse_padded.find_last_not_of(' ') + 1), reverse_long);
    EXPECT_EQ(reverse_long, "Reverse " + long_name);
    EXPECT_EQ(reverse_short, "Reverse-" + short_name);
    // Each short name reads back as its code, and names one code only.
    EXPECT_EQ(sort_code_of(short_name), code);
    EXPECT_EQ(sort_code_of(reverse_short), -code);
    // insert reports false in its second member when the name is already in the set, so two codes
    // sharing a short name fail here.
    EXPECT_TRUE(short_names.insert(short_name).second) << short_name;
  }
}

}  // namespace
}  // namespace orv
