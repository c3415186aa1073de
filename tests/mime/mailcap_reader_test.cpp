/*
 * Checks how mailcap text becomes entries: comments, continued lines, escapes, flags, extra fields
 * and the two length limits. Most tests write a text to a scratch file, load it, and compare each
 * entry in the bracketed form that describe() gives, so that stray blanks and absent parts show up
 * in a failure. split_mailcap_field, which cuts one field off a line, is also tested by itself.
 */
#include "mime/mailcap_reader.h"

#include <gtest/gtest.h>

#include "mime/mailcap_database.h"
#include "tests/mime/mime_test_support.h"

namespace {

using mime::MailcapEntry;
using mime::MailcapField;

// Brackets mark where a string begins and ends. An entry without a command shows "[-]", one with
// an empty command "[]", so the two cannot be confused.
std::string describe(const MailcapEntry& e) {
  std::string s = "[" + e.type + "]";
  s += e.command ? "[" + *e.command + "]" : "[-]";
  if (e.test) s += " test=[" + *e.test + "]";
  if (e.needs_terminal) s += " needsterminal";
  if (e.copious_output) s += " copiousoutput";
  // Fields come out as stored, which is the last one of the file first. A field without "=" shows
  // its name alone, one with an empty value shows "=[]".
  for (const MailcapField& f : e.fields) s += " " + f.name + (f.value ? "=[" + *f.value + "]" : "");
  return s;
}

// The database and its directory end with this call; the result holds only copies. Each call
// therefore starts from nothing.
std::vector<std::string> read_all(const std::string& text) {
  orv_test::ScratchDir dir;
  mime::MailcapDatabase db = mime_test::mailcap_from(dir, text);
  std::vector<std::string> out;
  for (const MailcapEntry& e : db.entries) out.push_back(describe(e));
  return out;
}

TEST(MailcapReaderTest, Rfc1524Sample) {
  ORV_REQUIRE_CORPUS();
  mime::MailcapDatabase db;
  ASSERT_TRUE(
      mime::load_mailcap_file(orv_test::corpus_dir() + "/mailcap/rfc1524-sample.mailcap", db));
  std::vector<std::string> got;
  for (const MailcapEntry& e : db.entries) got.push_back(describe(e));
  std::vector<std::string> expected = {
      "[#][# Mailcap file for test_mailcap; based on RFC 1524]",
      "[#][# Referred to by test_mailcap.py]",
      "[#][#]",
      "[#][# This is a comment.]",
      "[#][#]",
      "[application/frame][ showframe %s] print=[\"cat %s | lp\"]",
      "[application/postscript][ ps-to-terminal %s] needsterminal",
      "[application/postscript][ ps-to-terminal %s] compose=[idraw %s]",
      "[application/x-dvi][ xdvi %s]",
      "[application/x-movie][ movieplayer %s] x11-bitmap=[\"/usr/lib/Zmail/bitmaps/movie.xbm\"]"
      " description=[\"Movie\"] compose=[moviemaker %s]",
      "[application/*][ echo \"This is \"%t\" but        is 50 %% Greek to me\" ; cat %s]"
      " copiousoutput",
      "[audio/basic][ showaudio %s] description=[\"An audio fragment\"] edit=[audiocompose %s]"
      " compose=[audiocompose %s]",
      "[audio/* ][ /usr/local/bin/showaudio %t]",
      "[image/rgb][ display %s]",
      "[#][#image/gif; display %s]",
      "[image/x-xwindowdump][ display %s]",
      "[#][# The continuation char shouldn't \\]",
      "[#][# make a difference in a comment.]",
      "[message/external-body][ showexternal %s %{access-type} %{name} %{site}     %{directory} "
      "%{mode} %{server}] needsterminal description=[\"A reference to data stored in an external "
      "location\"] composetyped=[ extcompose %s]",
      "[text/richtext][ shownonascii iso-8859-8 -e richtext -p %s] test=[test \"`echo     "
      "%{charset} | tr '[A-Z]' '[a-z]'`\"  = iso-8859-8] copiousoutput",
      "[video/*][ animate %s]",
      "[video/mpeg][ mpeg_play %s]",
  };
  EXPECT_EQ(got, expected);
}

TEST(MailcapReaderTest, EdgeCases) {
  struct Row {
    const char* name;
    std::string text;
    std::vector<std::string> entries;
  };
  // An escaped percent sign is stored as "%%", the form that command expansion turns into one
  // percent sign, so "50\%" is not taken for the start of a reference. Names of flags and fields
  // are folded to lower case, while values keep their case and blanks. A flag counts by its name
  // alone, whatever value follows it.
  const Row rows[] = {
      {"spaces before # make no comment, and no ; makes no entry", "  # not a comment\n", {}},
      {"continuation joins with nothing between",
       "text/plain; more %s\\\n; copiousoutput\n",
       {"[text/plain][ more %s] copiousoutput"}},
      {"continuation keeps leading white space", "a/b; x\\\n  y\n", {"[a/b][ x  y]"}},
      {"escaped ; stays in the command, escaped % doubles",
       "a/b; x \\; y 50\\%\n",
       {"[a/b][ x ; y 50%%]"}},
      {"test without = is an extra field", "a/b; x %s; test\n", {"[a/b][ x %s] test"}},
      {"test with = is the test", "a/b;x;test=true\n", {"[a/b][x] test=[true]"}},
      {"flags with values still set",
       "a/b;x; needsterminal=no ;COPIOUSOUTPUT\n",
       {"[a/b][x] needsterminal copiousoutput"}},
      {"field values are not trimmed", "a/b;x; Name = v \n", {"[a/b][x] name=[ v ]"}},
      {"comment after a continuation drops what came before",
       "a/b; x\\\n# note\nc/d; y\n",
       {"[#][# note]", "[c/d][ y]"}},
      {"blank lines give nothing", "\n   \n\t\na/b;x\n", {"[a/b][x]"}},
      {"empty command is kept", "a/b;\n", {"[a/b][]"}},
      {"CR LF lines read as text", "a/b; x\r\nc/d; y\r\n", {"[a/b][ x]", "[c/d][ y]"}},
  };
  for (const Row& r : rows) EXPECT_EQ(read_all(r.text), r.entries) << r.name;
}

TEST(MailcapReaderTest, LongPhysicalLinesAreReadIn255CharacterPieces) {
  // "a/b; " takes 5 of the 300 characters, which leaves 295 for the command.
  std::string command(300 - 5, 'c');
  std::string line = "a/b; " + command;  // 300 characters
  std::vector<std::string> got = read_all(line + "\n");
  // The first 255 characters make one entry; the remaining 45, having no ";", are reported
  // and skipped.
  ASSERT_EQ(got.size(), 1u);
  // The first piece holds 255 - 5 = 250 of the letters, after the space that belongs to the
  // command.
  EXPECT_EQ(got[0], "[a/b][ " + std::string(250, 'c') + "]");
}

TEST(MailcapReaderDeathTest, EntriesUpTo2000CharactersAreAccepted) {
  // Ten continued lines: 2000 characters once joined.
  auto entry_of = [](size_t total) {
    std::string text = "a/b;";
    std::string out;
    // The type and its semicolon use up 4 characters, so `total` has to be larger than that. For
    // 2000 there are 1996 left: nine lines of 200 and one of 196.
    size_t left = total - text.size();
    while (left > 0) {
      size_t n = std::min<size_t>(left, 200);
      out += text + std::string(n, 'x');
      text.clear();
      left -= n;
      // Each line stays below 255 characters, so only the joined length is tested. The backslashes
      // and line ends do not count towards it.
      out += left > 0 ? "\\\n" : "\n";
    }
    return out;
  };
  std::vector<std::string> got = read_all(entry_of(2000));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].size(), std::string("[a/b][]").size() + 1996);
  // One character more ends the whole program with code 1, so the call has to run in a child
  // process, which EXPECT_EXIT provides.
  EXPECT_EXIT(read_all(entry_of(2001)), ::testing::ExitedWithCode(1), "Mailcap entry to long!");
}

TEST(SplitMailcapFieldTest, StopsAtTheFirstUnescapedSemicolon) {
  std::string field;
  // The escaped semicolon loses its backslash and stays in the field. What follows the first bare
  // one is returned untouched, ready to be split again.
  auto rest = mime::split_mailcap_field("a\\;b;c;d", field);
  EXPECT_EQ(field, "a;b");
  ASSERT_TRUE(rest);
  EXPECT_EQ(*rest, "c;d");
  // Without a separator there is no rest to return, and the whole input lands in `field`,
  // replacing what the previous call left there.
  EXPECT_FALSE(mime::split_mailcap_field("no separator \\%", field));
  EXPECT_EQ(field, "no separator %%");
}

}  // namespace
