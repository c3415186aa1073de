/*
 * Drives the options editor with scripted keys and checks what it leaves behind. The fixture's
 * run() queues the keys, calls options_editor and passes back its result; the tests then look at
 * reader.options, the error text, the captured screens and the saved file. Options carry over from
 * one run() to the next within a test, and several tests build on that.
 */
#include "reader/ops/options_editor.h"

#include <gtest/gtest.h>

#include <functional>

#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {
namespace {

// File-wide because record_resort is passed as a plain function and has no fixture to reach; SetUp
// must empty it, or one test's codes would show up in the next.
std::vector<int> resorts;
void record_resort(Reader&, int code) { resorts.push_back(code); }

class OptionsEditor : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // The save test expects orv.rc in this directory.
    reader.environment.variables["ORV"] = dir.path();
    resorts.clear();
  }
  // The result is 1 after a changed sort order, 0 after a plain exit and -1 when x is pressed
  // outside a choice.
  int run(std::string_view keys) {
    terminal.type(keys);
    return options_editor(reader, &record_resort);
  }
};

TEST_F(OptionsEditor, TheScreenItShows) {
  reader.options.pager = {"builtin+", "builtin+"};
  reader.options.sortby = -1;
  reader.options.popserver = "pop.example.com";
  reader.options.userlevel = 1;
  run("i");
  // The first captured screen, taken before any option can change.
  const std::string& s = terminal.screens[0];
  for (const char* line :
       {"                            -- ORV Options Editor --", "D)isplay mail using  : builtin+",
        "S)orting criteria    : Reverse Date Mail Sent", "Z) Pop Server name   : pop.example.com",
        "0) Pop time interval : 0", "A)rrow cursor        : OFF", "M)enu display        : ON",
        "U)ser level          : Intermediate User", "N)ames only          : ON",
        "Select first letter of option line, '>' to save, or 'i' to return to index.",
        "Command:"}) {
    // The added newline pins the end of the line, so extra text after the value fails.
    EXPECT_NE(s.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << s;
  }
}

TEST_F(OptionsEditor, EachLetteredLineFromATable) {
  // Ctrl-U (\x15) precedes the new text, which must end up as the whole value. Some literals are
  // split after it because a hex escape takes in every hex digit that follows: "\x1530" would be
  // one escape, not Ctrl-U and "30".
  struct Row {
    const char* keys;
    std::function<bool()> check;
  } rows[] = {
      {"e\x15vim\ri",
       [this] {
         return reader.options.editor.raw == "vim" && reader.options.editor.expanded == "vim";
       }},
      {"f\x15$E/mail\ri",
       [this] {
         // The raw text keeps $E as typed, while the expanded path must have no $ left.
         return reader.options.maildir.raw == "$E/mail" &&
                reader.options.maildir.expanded.find("$") == std::string::npos;
       }},
      {"o\x15=sent\ri", [this] { return reader.options.sentmail.raw == "=sent"; }},
      {"p\x15lpr %s\ri", [this] { return reader.options.print.raw == "lpr %s"; }},
      {"c\x15~/cal\ri", [this] { return reader.options.calendar.raw == "~/cal"; }},
      {"y\x15Joe Public\ri", [this] { return reader.options.fullname == "Joe Public"; }},
      {"z\x15pop.example.org\ri", [this] { return reader.options.popserver == "pop.example.org"; }},
      {"0\x15"
       "30\ri",
       [this] { return reader.options.poptime == 30; }},
      {"1\x15\\f\\n--\\n\ri",
       [this] { return reader.options.printsep == std::string("\f\n--\n"); }},
      {"2\x15\\n\ri", [this] { return reader.options.messagesep == std::string("\n"); }},
      {"a  xi", [this] { return reader.options.arrow == 0; }},
      {"a xi", [this] { return reader.options.arrow == 1; }},
      {"n xi", [this] { return reader.options.names == 0; }},
      {"u  xi", [this] { return reader.options.userlevel == 2; }},
      {"u   xi", [this] { return reader.options.userlevel == 0; }},
      {"d\x15"
       "builtin\ri",
       [this] { return reader.options.pager.raw == "builtin" && reader.options.clear_pages == 0; }},
      {"d\x15"
       "builtin+\ri",
       [this] {
         return reader.options.pager.raw == "builtin+" && reader.options.clear_pages == 1;
       }},
      {"E\x15"
       "ed\ri",
       [this] { return reader.options.editor.raw == "ed"; }},  // keys are case-blind
  };
  for (const Row& row : rows) {
    // Fresh options for each row, with userlevel 0 as the start of the u rows: two spaces reach 2,
    // a third wraps to 0.
    reader.options = Options{};
    reader.options.userlevel = 0;
    EXPECT_EQ(run(row.keys), 0) << row.keys;
    EXPECT_TRUE(row.check()) << row.keys;
    EXPECT_TRUE(resorts.empty()) << row.keys;
  }
}

TEST_F(OptionsEditor, MenuSwitchSetsTheIndexPageLength) {
  reader.options.menu = 1;
  run("m xi");
  EXPECT_EQ(reader.options.menu, 0);
  // The menu costs five more lines: a 24-line screen would give 16 headers without it and 11 with
  // it.
  EXPECT_EQ(reader.headers_per_page, reader.screen.lines - 8);
  run("m xi");
  EXPECT_EQ(reader.headers_per_page, reader.screen.lines - 13);
}

TEST_F(OptionsEditor, SortChoiceStepsReversesAndResortsOnce) {
  reader.options.sortby = -1;
  // Each space steps the order and keeps its sign, and r flips the sign: -1, -2, -3, then 3. The
  // callback must run once, with the final 3, not at each step.
  EXPECT_EQ(run("s  rqi"), 1);
  EXPECT_EQ(reader.options.sortby, 3);
  EXPECT_EQ(resorts, std::vector<int>{3});
  EXPECT_EQ(reader.screen.error_text, "Resorting folder...");
  // While choosing: the padded long name and the explanation of the order now chosen.
  bool seen = false;
  // The reversed sender order exists only between the second space and r, so every captured screen
  // is searched, not just the last.
  for (const std::string& s : terminal.screens) {
    if (s.find("S)orting criteria    : Reverse Message Sender") != std::string::npos &&
        s.find("This sort will order by sender name, in reverse alphabetical order") !=
            std::string::npos)
      seen = true;
  }
  EXPECT_TRUE(seen);
}

TEST_F(OptionsEditor, SortChoiceLeftAtOnceDoesNotResort) {
  reader.options.sortby = 5;
  EXPECT_EQ(run("sxi"), 0);
  EXPECT_EQ(reader.options.sortby, 5);
  EXPECT_TRUE(resorts.empty());
  reader.options.sortby = 7;
  run("s i");
  EXPECT_EQ(reader.options.sortby, 8);  // threads come after mailbox order
  run("s i");
  EXPECT_EQ(reader.options.sortby, 1);  // and wrap to 1
  // A reversed order steps by magnitude, from -7 to -8.
  reader.options.sortby = -7;
  run("s i");
  EXPECT_EQ(reader.options.sortby, -8);
}

TEST_F(OptionsEditor, KeyHelpAndUnknownKeys) {
  run("?z.i");
  EXPECT_EQ(reader.screen.error_text, "z isn't used in this section.");
  run("?e.i");
  EXPECT_EQ(reader.screen.error_text,
            "e = This is the editor that will be used for sending messages, etc..");
  run("wi");
  EXPECT_EQ(reader.screen.error_text, "Command unknown!");
  // Outside a choice x gives -1, unlike the x that merely closes a choice in the table above.
  EXPECT_EQ(run("x"), -1);
  EXPECT_EQ(run("q"), 0);
}

TEST_F(OptionsEditor, PressingAKeyShowsItsOneLineHelp) {
  run("a i");
  bool seen = false;
  for (const std::string& s : terminal.screens)
    if (s.find("This defines whether the ORV cursor is an arrow or a highlight bar.") !=
        std::string::npos)
      seen = true;
  EXPECT_TRUE(seen);
}

TEST_F(OptionsEditor, GreaterThanSavesTheOptions) {
  std::filesystem::create_directories(dir.path());
  reader.options.fullname = "Saved Name";
  run(">i");
  EXPECT_EQ(reader.screen.error_text, "Options saved in file " + dir.path() + "/orv.rc.");
  std::string saved = orv_test::read_file(dir.path() + "/orv.rc");
  // Carriage returns are dropped so that the match holds for either line ending.
  std::erase(saved, '\r');
  EXPECT_NE(saved.find("fullname = Saved Name\n"), std::string::npos);
}

TEST_F(OptionsEditor, EndOfInputLeaves) {
  EXPECT_EQ(run(""), 0);
  EXPECT_EQ(run("s "), 1);  // input ends inside the choice: the change still counts
}

}  // namespace
}  // namespace orv
