/*
 * Runs the reader's pattern commands on small folders with queued keystrokes, then checks which
 * messages are marked, which one is current and what the screen reports. Marking and limiting are
 * read back from the status bits through flagged(), searching through folder.current. Keys must be
 * queued before the call that reads them, in the order of its prompts. Within one test the last
 * pattern, the flags and the current message carry over from step to step, so the steps cannot be
 * reordered freely. A second folder of encoded mail serves the searches over decoded text, and a
 * plain table covers the matching function alone.
 */
#include "reader/ops/pattern.h"

#include <gtest/gtest.h>

#include "reader/ops/case_blind_match.h"
#include "reader/ops/limit.h"
#include "tests/reader/ops/ops_fixture.h"

namespace orv {
namespace {

// Senders: 1 "Ann Smith", 2 "Bob Jones", 3 "John SMITH", 4 "Carol Smithers", 5 "Dan Brown".
std::string people_folder() {
  // The word "smith" is in the senders of 1, 3 and 4 but also in the body of 2, so matching by
  // header and by whole text give different results. "lunch" is in the subjects of 1, 3 and 5,
  // which gives the searches a middle match, a last match and one to wrap to.
  struct P {
    const char* from;
    const char* to;
    const char* subject;
    const char* body;
  } people[] = {
      {"Ann Smith <ann@x>", "joe@y", "Lunch on Friday", "see you"},
      {"Bob Jones <bob@x>", "team@y", "Budget", "the smith report is late"},
      {"John SMITH <john@x>", "joe@y", "Re: lunch", "fine"},
      {"Carol Smithers <carol@x>", "boss@y", "Holiday", "away"},
      {"Dan Brown <dan@x>", "joe@y", "Lunch again", "Zanzibar trip"},
  };
  std::string out;
  for (const auto& p : people) {
    // The "From " line without a colon starts a new message in a mail folder; without it the five
    // messages would run together.
    out += "From someone Mon Jan  4 10:00:00 1993\n";
    out += std::string("From: ") + p.from + "\nTo: " + p.to + "\nSubject: " + p.subject + "\n\n";
    out += std::string(p.body) + "\n";
  }
  return out;
}

// Starts each test with the five messages open and message 1 current; the expected numbers in the
// tests depend on both.
class Patterns : public OpsFixture {
 protected:
  void SetUp() override {
    OpsFixture::SetUp();
    open_folder("folder", people_folder());
    // A fatal failure in SetUp keeps the test body from running, so no test looks up message 5 in
    // a shorter folder.
    ASSERT_EQ(reader.folder.message_count, 5);
    reader.folder.current = 1;
  }
  // Lists the numbers of the messages that carry the flag, in folder order: bits on 1, 3 and 4
  // give "134". Each number becomes a single character counted up from '0', so the result is
  // readable for at most nine messages.
  std::string flagged(uint16_t flag) {
    std::string out;
    for (int i = 1; i <= reader.folder.message_count; ++i)
      if (reader.folder.message(i)->status & flag) out += char('0' + i);
    return out;
  }
};

TEST_F(Patterns, DeleteTagAndUndeleteBySenderOrSubject) {
  // Case is ignored and part of a word is enough, so "John SMITH" and "Carol Smithers" match too.
  // Message 2 has the word only in its body and stays unmarked.
  terminal.type("smith\n");
  EXPECT_TRUE(mark_by_pattern(reader, DELETED));  // the current message is among them
  EXPECT_EQ(flagged(DELETED), "134");
  EXPECT_EQ(reader.screen.error_text, "Marked for deletion 3 messsages.");

  terminal.type("carol\n");
  // Flag 0 means undelete. The result is false although message 4 was changed, because it tells
  // whether the current message, still 1, was among the matches.
  EXPECT_FALSE(mark_by_pattern(reader, 0));
  EXPECT_EQ(flagged(DELETED), "13");
  EXPECT_EQ(reader.screen.error_text, "Undeleted 1 messsage.");

  terminal.type("nobody\n");
  EXPECT_FALSE(mark_by_pattern(reader, DELETED));
  EXPECT_EQ(reader.screen.error_text, "No matches. No messages marked for deletion.");

  terminal.type("\n");
  EXPECT_FALSE(mark_by_pattern(reader, DELETED));  // an empty pattern does nothing
  EXPECT_EQ(flagged(DELETED), "13");
}

TEST_F(Patterns, TaggingAsksAboutTagsAlreadySet) {
  reader.folder.message(2)->status |= TAGGED;
  reader.folder.message(5)->status |= TAGGED;
  // One string answers two prompts: "y" removes the old tags of 2 and 5, then "lunch" tags 1, 3
  // and 5. Message 5 is therefore tagged afresh, while 2 stays without a tag.
  terminal.type("ylunch\n");
  mark_by_pattern(reader, TAGGED);
  EXPECT_NE(terminal.output.find("Some messages are already tagged."), std::string::npos);
  // The prompt prints its suggested answer and steps back over it with a backspace. It is not an
  // echo: the same "y\b" is expected below, where "n" is typed.
  EXPECT_NE(terminal.output.find("Remove tags? y\b"), std::string::npos);
  EXPECT_EQ(flagged(TAGGED), "135");
  EXPECT_EQ(reader.screen.error_text, "Tagged 3 messsages.");

  terminal.output.clear();
  // Leaves message 3 as the only tagged one, which brings out the singular wording of the
  // question.
  reader.folder.message(1)->status &= uint16_t(~TAGGED);
  reader.folder.message(5)->status &= uint16_t(~TAGGED);
  terminal.type("nholiday\n");  // keep the tag of message 3
  mark_by_pattern(reader, TAGGED);
  EXPECT_NE(terminal.output.find("A message is already tagged."), std::string::npos);
  EXPECT_NE(terminal.output.find("Remove tag? y\b"), std::string::npos);
  EXPECT_EQ(flagged(TAGGED), "34");
}

TEST_F(Patterns, MarkingStaysInsideTheLimit) {
  // The caller has to store the returned count in folder.selected, where 0 stands for no limit.
  // Message 4 matches "smith" as well but is addressed to boss@y, so it lies outside the limit and
  // is not deleted.
  reader.folder.selected = select_messages(reader.folder, LimitField::to, "joe", false);
  ASSERT_EQ(reader.folder.selected, 3);  // 1, 3, 5
  terminal.type("smith\n");
  mark_by_pattern(reader, DELETED);
  EXPECT_EQ(flagged(DELETED), "13");
}

TEST_F(Patterns, HeaderSearchLooksBelowTheCurrentMessageAndThenWrapsToTheTop) {
  // Message 1 matches "lunch" itself, yet the search goes to 3, since a header search begins below
  // the current message.
  terminal.type("lunch\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 3);
  EXPECT_EQ(reader.screen.error_text, "");
  terminal.type("\n");  // Return repeats the last pattern
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 5);
  terminal.type("\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 1);
  EXPECT_EQ(reader.screen.error_text, "Search wrapped to top.");
  // The only match is the current message: found again, after going round.
  reader.screen.error_text.clear();
  terminal.type("budget\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 2);
  terminal.type("\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 2);
  EXPECT_EQ(reader.screen.error_text, "Search wrapped to top.");
  // A failed search leaves the current message where it was.
  terminal.type("nobody\n");
  EXPECT_FALSE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 2);
}

TEST_F(Patterns, HeaderSearchRespectsTheLimit) {
  // The limit holds message 2 alone, while "lunch" is in 1, 3 and 5, so nothing is found.
  reader.folder.selected = select_messages(reader.folder, LimitField::to, "team", false);
  terminal.type("lunch\n");
  EXPECT_FALSE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 1);
}

TEST_F(Patterns, WholeTextSearchStartsWithTheCurrentMessage) {
  reader.folder.current = 2;
  // A leading slash turns the prompt into a whole-text search and what follows it is the pattern.
  // Unlike the header search, this one tests the current message first.
  terminal.type("/SMITH REPORT\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 2);  // its own body matches
  EXPECT_EQ(reader.screen.error_text, "");
  terminal.type("/zanzibar\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 5);
  terminal.type("/nowhere at all\n");
  EXPECT_FALSE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 5);
  // The false result shows that "nowhere at all" was really searched again, because an empty
  // whole-text pattern returns true.
  terminal.type("/\n");  // Return on the suggestion: the last whole-text pattern again
  EXPECT_FALSE(search_pattern(reader));
  terminal.type("/see you\n");  // only above the current message
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 1);
  EXPECT_EQ(reader.screen.error_text, "Search wrapped to top.");
}

// A folder whose text is written in the encodings of mail: the search finds what the pager
// shows, not the bytes of the file.
std::string encoded_folder() {
  // Four messages: a plain one that the patterns miss, one in quoted-printable, one in Latin-1
  // with encoded header words and a base64 body, and one of several parts.
  const char* separator = "From someone Mon Jan  4 10:00:00 1993\n";
  std::string out;
  out += separator;
  out += "From: ann@x\nSubject: plain\n\nnothing here\n";
  out += separator;
  // The "=" at the end of a line is a soft break that decoding removes, so "wei=" and "ch" join to
  // "weich".
  out +=
      "From: bob@x\nSubject: qp\nMIME-Version: 1.0\n"
      "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
      "Frische Br=C3=B6tchen vom B=C3=A4cker, ein sehr langer Satz, der wei=\n"
      "ch umbrochen ist.\n";
  out += separator;
  out +=
      "From: cy@x\nSubject: =?iso-8859-1?q?K=FCche?=\nX-Note: =?utf-8?b?w4RyZ2Vy?=\n"
      "Content-Type: text/plain;\n charset=iso-8859-1\nContent-Transfer-Encoding: base64\n\n"
      "RGllIFN0cmHfZSBpc3QgbGFuZw==\n";  // "Die Straße ist lang" in Latin-1
  out += separator;
  // The text part is quoted-printable and the HTML part base64; the preamble and the epilogue lie
  // outside the boundary lines.
  out +=
      "From: dan@x\nSubject: parts\nMIME-Version: 1.0\n"
      "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
      "preamble\n--b1\nContent-Type: text/plain; charset=utf-8\n"
      "Content-Transfer-Encoding: quoted-printable\n\nGr=C3=BC=C3=9Fe aus M=C3=BCnchen\n"
      "--b1\nContent-Type: text/html\nContent-Transfer-Encoding: base64\n\n"
      "PGI+aHRtbCBvbmx5PC9iPg==\n--b1--\nepilogue\n";
  return out;
}

TEST_F(OpsFixture, WholeTextSearchFindsTheDecodedText) {
  open_folder("encoded", encoded_folder());
  ASSERT_EQ(reader.folder.message_count, 4);
  // "br=c3=b6" fails because the encoded bytes are not what is searched. "GRÜSSE" fails because ß
  // is not treated as equal to SS. In message 4 "pgi+" matches but "html only" does not: the HTML
  // part is searched in its encoded form.
  struct Row {
    const char* pattern;
    int found;  // 0: nothing
  } rows[] = {
      {"Brötchen", 2},   {"BRÖTCHEN", 2}, {"weich umbrochen", 2},
      {"br=c3=b6", 0},   {"küche", 3},    {"ärger", 3},
      {"straße ist", 3}, {"GRÜSSE", 0},   {"grüße aus münchen", 4},
      {"html only", 0},  {"pgi+", 4},     {"epilogue", 4},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pattern);
    // The search starts at the current message, so it is set back for every row; a row without a
    // match must leave it at 1.
    reader.folder.current = 1;
    EXPECT_EQ(search_text(reader, r.pattern), r.found != 0);
    EXPECT_EQ(reader.folder.current, r.found ? r.found : 1);
  }
}

TEST_F(OpsFixture, HeaderSearchIgnoresTheCaseOfAccentedLetters) {
  open_folder("encoded", encoded_folder());
  reader.folder.current = 1;
  // The subject of message 3 is a Latin-1 encoded word with a small ü, so both the decoding and
  // the case folding have to work.
  terminal.type("KÜCHE\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 3);
}

TEST_F(Patterns, AnEmptyWholeTextPatternFindsWithoutMoving) {
  terminal.type("/");
  terminal.keys.push_back(21);  // kill the suggestion
  terminal.type("\n");
  EXPECT_TRUE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 1);
}

TEST_F(Patterns, EndOfInputAbandonsInsteadOfRepeatingTheLastPattern) {
  terminal.type("smith\n");
  mark_by_pattern(reader, TAGGED);
  ASSERT_EQ(flagged(TAGGED), "134");
  for (int i = 1; i <= reader.folder.message_count; ++i)
    reader.folder.message(i)->status &= uint16_t(~TAGGED);
  // The prompt is filled with "smith" again; Ctrl-D and the end of the keys leave it unused.
  for (const char* typed : {"\x04", ""}) {
    // Keys left from the round before would otherwise answer this prompt.
    terminal.keys.clear();
    terminal.type(typed);
    EXPECT_FALSE(mark_by_pattern(reader, DELETED));
    EXPECT_EQ(flagged(DELETED), "");
  }
  terminal.type("/SMITH REPORT\n");
  ASSERT_TRUE(search_pattern(reader));
  // The search above moved to message 2. Going back to 1 makes a wrongly repeated search visible
  // as a move.
  reader.folder.current = 1;
  terminal.type("/\x04");
  EXPECT_FALSE(search_pattern(reader));
  EXPECT_EQ(reader.folder.current, 1);
}

TEST(ContainsIgnoringCase, Table) {
  // An empty pattern is found nowhere, not even in an empty text. "aaab" with "aab" needs a fresh
  // start at the second character after a partial match, and "S-mith" shows that no character is
  // skipped.
  struct Row {
    const char* text;
    const char* pattern;
    bool found;
  } rows[] = {
      {"Hello World", "world", true},
      {"Hello World", "WORLD", true},
      {"abc", "abcd", false},
      {"abc", "", false},
      {"", "", false},
      {"aaab", "aab", true},
      {"xyz", "y", true},
      {"Smithers", "smith", true},
      {"S-mith", "smith", false},
  };
  for (const auto& r : rows)
    EXPECT_EQ(contains_ignoring_case(r.text, r.pattern), r.found) << r.text << "/" << r.pattern;
}

class Limits : public Patterns {};

TEST_F(Limits, NarrowThenReturnToTheFullIndex) {
  // The first word names the header to look in and the rest is the pattern. No limit is set yet,
  // so no question comes before the criterion.
  terminal.type("from smith\n");
  EXPECT_TRUE(limit_messages(reader));
  EXPECT_EQ(reader.folder.selected, 3);
  EXPECT_EQ(flagged(VISIBLE), "134");
  EXPECT_EQ(reader.screen.error_text, "3 messages selected.");

  // With a limit in force a question comes first, and "y" narrows the present selection: "lunch"
  // is in 1, 3 and 5, but only 1, 3 and 4 were visible, which leaves 1 and 3.
  terminal.type("ysubject LUNCH\n");
  EXPECT_TRUE(limit_messages(reader));
  EXPECT_EQ(reader.folder.selected, 2);
  EXPECT_EQ(flagged(VISIBLE), "13");
  EXPECT_NE(terminal.output.find("Adding criteria..."), std::string::npos);

  terminal.type("nall\n");
  EXPECT_TRUE(limit_messages(reader));
  EXPECT_EQ(reader.folder.selected, 0);
  EXPECT_EQ(reader.screen.error_text, "Returned to unlimited display.");
}

TEST_F(Limits, ChangingCriteriaStartsFromAllMessages) {
  reader.folder.selected = select_messages(reader.folder, LimitField::from, "smith", false);
  // "n" drops the old criteria, so message 2 can be selected although it was outside the "smith"
  // limit.
  terminal.type("nto team\n");
  EXPECT_TRUE(limit_messages(reader));
  EXPECT_EQ(flagged(VISIBLE), "2");
  EXPECT_EQ(reader.screen.error_text, "1 message selected.");
  EXPECT_EQ(reader.folder.current, 2);  // moved inside the limit
}

TEST_F(Limits, AnUnknownCriterionIsNamedAndAskedAgain) {
  std::vector<std::string> errors;
  // Each error replaces the one before it on the screen, so the text is recorded before every key
  // is read; afterwards only the last one could be checked.
  terminal.before_key = [&] { errors.push_back(reader.screen.error_text); };
  terminal.type("date 1993\n?\nto nobody\n");
  EXPECT_FALSE(limit_messages(reader));  // nothing selected, nothing was limited before
  EXPECT_NE(std::find(errors.begin(), errors.end(), "\"date\" not a valid criterion."),
            errors.end());
  EXPECT_NE(
      std::find(errors.begin(), errors.end(), "Enter: {\"subject\",\"to\",\"from\"} [pattern]"),
      errors.end());
  EXPECT_EQ(reader.screen.error_text, "No messages selected.");
}

TEST_F(Limits, AnEmptyAnswerKeepsTheOldLimit) {
  reader.folder.selected = select_messages(reader.folder, LimitField::from, "smith", false);
  terminal.type("n\n");
  EXPECT_FALSE(limit_messages(reader));
  EXPECT_EQ(reader.folder.selected, 3);
}

}  // namespace
}  // namespace orv
