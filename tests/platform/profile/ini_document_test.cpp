/*
 * Checks IniDocument, which parses INI text, answers lookups by section and key, and gives the
 * text back after edits. Names match without regard to case, and among sections with the same name
 * the first one counts. Malformed lines are kept in the text though lookups do not find them. Two
 * tests share kSample; the edit table brings its own text for each row.
 */
#include "platform/profile/ini_document.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using platform::IniDocument;

// Besides the malformed lines, it mixes CRLF and LF, repeats a section in another case and stops
// without a final line end.
const char* const kSample =
    "; written by hand\r\n"
    "stray=before any section\r\n"
    "[Alice]\r\n"
    "Password = 0123456789abcdef0123456789abcdef \r\n"
    "MailHost=\"pop.example.org\"\r\n"
    "garbage without an equals sign\r\n"
    "=no key\r\n"
    "BinDir=\r\n"
    "\r\n"
    "[ bob ]\n"
    "HomeDir=c:\\users\\bob\n"
    "[unclosed\n"
    "Key=in unclosed\n"
    "[alice]\n"
    "MailHost=second.example.org";

// expected tells a missing key (nullopt) from one that is present with an empty value.
struct LookupRow {
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

TEST(IniDocumentTest, LooksUpSectionsAndKeys) {
  const LookupRow rows[] = {
      {"Alice", "Password", "0123456789abcdef0123456789abcdef"},
      {"ALICE", "password", "0123456789abcdef0123456789abcdef"},
      {"Alice", "MailHost", "pop.example.org"},  // quotes dropped; first section counts
      {"Alice", "BinDir", ""},                   // present but empty is not missing
      {"Alice", "HomeDir", std::nullopt},
      {"Alice", "garbage without an equals sign", std::nullopt},
      {"unclosed", "Key", std::nullopt},  // "[unclosed" is no header: Key belongs to [bob]
      {"bob", "key", "in unclosed"},
      {"bob", "HomeDir", "c:\\users\\bob"},
      {"Bob", " homedir ", "c:\\users\\bob"},
      {"carol", "HomeDir", std::nullopt},
      {"", "stray", std::nullopt},
  };
  IniDocument doc = IniDocument::parse(kSample);
  for (const LookupRow& row : rows) {
    EXPECT_EQ(doc.value(row.section, row.key), row.expected)
        << "[" << row.section << "] " << row.key;
  }
}

TEST(IniDocumentTest, ListsNames) {
  IniDocument doc = IniDocument::parse(kSample);
  // The repeated section is listed in its own spelling, although lookups under that name reach the
  // first one.
  EXPECT_EQ(doc.section_names(), (std::vector<std::string>{"Alice", "bob", "alice"}));
  EXPECT_EQ(doc.key_names("alice"), (std::vector<std::string>{"Password", "MailHost", "BinDir"}));
  EXPECT_EQ(doc.key_names("BOB"), (std::vector<std::string>{"HomeDir", "Key"}));
  EXPECT_TRUE(doc.key_names("carol").empty());
}

TEST(IniDocumentTest, QuotesAreDroppedOnlyWhenTheyMatch) {
  // Quotes go when both ends match. c is a lone quote mark, which cannot serve as both ends, so it
  // stays, while d is an empty pair and becomes empty.
  IniDocument doc = IniDocument::parse("[s]\na='x'\nb=\"x'\nc=\"\nd=\"\"\n");
  EXPECT_EQ(doc.value("s", "a"), "x");
  EXPECT_EQ(doc.value("s", "b"), "\"x'");
  EXPECT_EQ(doc.value("s", "c"), "\"");
  EXPECT_EQ(doc.value("s", "d"), "");
}

// edit changes the parsed document and may check a call's result itself; after is the whole text
// expected.
struct EditRow {
  const char* name;
  const char* before;
  std::function<void(IniDocument&)> edit;
  const char* after;
};

TEST(IniDocumentTest, EditsKeepWhatTheyDoNotChange) {
  // Output uses LF even where the input had CRLF. A changed line is rewritten without blanks
  // around the equals sign, so "Key = old" becomes "Key=new". A new key goes straight after the
  // section's last key, before a comment and blank line that lead to the next section.
  const EditRow rows[] = {
      {"replace keeps the file's spelling", "[a]\r\n;c\r\nKey = old\r\njunk\r\n",
       [](IniDocument& d) { d.set_value("A", "KEY", "new"); }, "[a]\n;c\nKey=new\njunk\n"},
      {"new key after the section's last key", "[a]\nx=1\n; about b\n\n[b]\ny=2\n",
       [](IniDocument& d) { d.set_value("a", "z", "3"); },
       "[a]\nx=1\nz=3\n; about b\n\n[b]\ny=2\n"},
      {"new key in an empty section", "[a]\n[b]\n",
       [](IniDocument& d) { d.set_value("a", "k", "v"); }, "[a]\nk=v\n[b]\n"},
      {"new section after a blank line", "[a]\nx=1",
       [](IniDocument& d) { d.set_value("b", "k", "v"); }, "[a]\nx=1\n\n[b]\nk=v\n"},
      {"new section in an empty file", "", [](IniDocument& d) { d.set_value("b", "k", "v"); },
       "[b]\nk=v\n"},
      {"remove key", "[a]\nx=1\ny=2\n[b]\nx=3\n",
       [](IniDocument& d) { EXPECT_TRUE(d.remove_key("a", "X")); }, "[a]\ny=2\n[b]\nx=3\n"},
      {"remove missing key", "[a]\ny=2\n",
       [](IniDocument& d) { EXPECT_FALSE(d.remove_key("a", "x")); }, "[a]\ny=2\n"},
      {"remove section", "top\n[a]\nx=1\n\n[b]\ny=2\n",
       [](IniDocument& d) { EXPECT_TRUE(d.remove_section("A")); }, "top\n[b]\ny=2\n"},
      {"remove missing section", "[a]\n",
       [](IniDocument& d) { EXPECT_FALSE(d.remove_section("b")); }, "[a]\n"},
      {"carriage returns before a line end are dropped at once", "[a]\r\r\nx=1\r\r\r\n\r\r",
       [](IniDocument& d) { EXPECT_EQ(d.value("a", "x"), "1"); }, "[a]\nx=1\n\n"},
  };
  for (const EditRow& row : rows) {
    IniDocument doc = IniDocument::parse(row.before);
    row.edit(doc);
    EXPECT_EQ(doc.text(), row.after) << row.name;
  }
}

}  // namespace
