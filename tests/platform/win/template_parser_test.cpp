// The template text format: what it accepts, what it refuses (with the line), and that every
// template file of the programs parses.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/win/dialog_template.h"
#include "tests/support/test_support.h"

namespace platform::win {
namespace {

// The first keyword is in capitals, which the parser takes like small letters. Three controls
// share the id -1 without being refused as repeated, unlike other ids.
TEST(TemplateParser, ReadsDialogsMenusAndIcons) {
  const char* text = R"(# comment
DIALOG LoginBox 60 12 "Enter User Info"   # trailing comment
  class LoginBox
  font "Courier New" 9
  icon ORVICON
  group  -1    1 1 58 4 "Message"
  list   405   2 2 56 2 "" nosel
  static -1    2 6 14 1 "User &Name:"
  edit   140  17 6 20 1 limit=14
  edit   142  17 7 20 1 password limit=14
  check  321   2 8 10 1 "Edit" threestate
  radio  407   2 9 10 1 "Mixed" group
  icon   -1   40 6  4 2 "ORVICON"
  frame  406  50 8  4 1 "" hidden disabled
  button 100  30 10 8 1 "Ok" default
end

menu WinOrvMenu
  item 101 "About"
  separator
  popup "&File"
    item 102 "&Open" grayed checked
  end
end

icon NOMAIL "No mail"
  "+--+"
  "|\\/|"
end
)";
  TemplateSet set;
  std::string error;
  // ASSERT here and at the sizes below, because the lines after them index into the vectors.
  ASSERT_EQ(parse_templates(text, "t.dlg", set, error), 0) << error;
  ASSERT_EQ(set.dialogs.size(), 1u);
  const DialogTemplate& d = set.dialogs[0];
  EXPECT_EQ(d.name, "LoginBox");
  EXPECT_EQ(d.caption, "Enter User Info");
  EXPECT_EQ(d.width, 60);
  EXPECT_EQ(d.height, 12);
  EXPECT_EQ(d.class_name, "LoginBox");
  // The face and the size are two words in the file and are joined into one string.
  EXPECT_EQ(d.font, "Courier New 9");
  EXPECT_EQ(d.icon, "ORVICON");
  ASSERT_EQ(d.controls.size(), 10u);

  struct Row {
    std::size_t index;
    ControlKind kind;
    int id, x, y, width, height;
    const char* text;
    unsigned style;
    int limit;
  };
  // In the order of the file, starting with the position in d.controls. A limit of 0 means none
  // was given. "group" at the start of a line is a kind of control, but after the text it is a
  // flag, as on the radio button.
  const Row rows[] = {
      {0, ControlKind::group_box, -1, 1, 1, 58, 4, "Message", 0, 0},
      {1, ControlKind::list_box, 405, 2, 2, 56, 2, "", style::no_select, 0},
      {2, ControlKind::static_text, -1, 2, 6, 14, 1, "User &Name:", 0, 0},
      {3, ControlKind::edit, 140, 17, 6, 20, 1, "", 0, 14},
      {4, ControlKind::edit, 142, 17, 7, 20, 1, "", style::password, 14},
      {5, ControlKind::check_box, 321, 2, 8, 10, 1, "Edit", style::three_state, 0},
      {6, ControlKind::radio_button, 407, 2, 9, 10, 1, "Mixed", style::group, 0},
      {7, ControlKind::icon, -1, 40, 6, 4, 2, "ORVICON", 0, 0},
      {8, ControlKind::frame, 406, 50, 8, 4, 1, "", style::hidden | style::disabled, 0},
      {9, ControlKind::push_button, 100, 30, 10, 8, 1, "Ok", style::default_button, 0},
  };
  for (const Row& row : rows) {
    const ControlTemplate& c = d.controls[row.index];
    // Names the control in any failure of this turn, since the checks are the same for all rows.
    SCOPED_TRACE("control " + std::to_string(row.index));
    EXPECT_EQ(c.kind, row.kind);
    EXPECT_EQ(c.id, row.id);
    EXPECT_EQ(c.x, row.x);
    EXPECT_EQ(c.y, row.y);
    EXPECT_EQ(c.width, row.width);
    EXPECT_EQ(c.height, row.height);
    EXPECT_EQ(c.text, row.text);
    EXPECT_EQ(c.style, row.style);
    EXPECT_EQ(c.limit, row.limit);
  }

  ASSERT_EQ(set.menus.size(), 1u);
  // A popup is an item with items of its own, so the menu has three entries, and "&Open" sits
  // inside the third.
  const Menu& m = set.menus[0];
  ASSERT_EQ(m.items.size(), 3u);
  EXPECT_EQ(m.items[0].id, 101);
  EXPECT_EQ(m.items[0].text, "About");
  EXPECT_TRUE(m.items[1].separator);
  ASSERT_EQ(m.items[2].items.size(), 1u);
  EXPECT_TRUE(m.items[2].items[0].grayed);
  EXPECT_TRUE(m.items[2].items[0].checked);

  ASSERT_EQ(set.icons.size(), 1u);
  EXPECT_EQ(set.icons[0].label, "No mail");
  // The file writes the backslash twice, as an escape, and the row holds it once: four characters,
  // as wide as the row above.
  EXPECT_EQ(set.icons[0].art, (std::vector<std::string>{"+--+", "|\\/|"}));
}

TEST(TemplateParser, RefusesMistakesNamingTheLine) {
  struct Row {
    const char* text;
    const char* error;  // the whole message
  };
  const Row rows[] = {
      {"dialog A 10 5\n  button 1 0 0 4 1 \"x\"\n", "t:1: dialog A has no end"},
      {"dialog A 10\nend\n", "t:1: expected: dialog NAME WIDTH HEIGHT \"Caption\""},
      {"dialog A 0 5\nend\n", "t:1: dialog size out of range"},
      {"\ndialog A 10 5\n  knob 1 0 0 1 1\nend\n", "t:3: unknown control kind 'knob'"},
      {"dialog A 10 5\n  button 1 0 0 4\nend\n",
       "t:2: expected: button ID X Y WIDTH HEIGHT [\"text\"] [flags]"},
      {"dialog A 10 5\n  button 1 8 0 4 1\nend\n", "t:2: control 1 lies outside the dialog (10x5)"},
      {"dialog A 10 5\n  button 1 0 0 0 1\nend\n", "t:2: control 1 has no size"},
      {"dialog A 10 5\n  button 1 0 0 2 1\n  edit 1 0 1 2 1\nend\n",
       "t:3: control id 1 used twice in A"},
      {"dialog A 10 5\n  button 1 0 0 2 1 \"x\" shiny\nend\n", "t:2: unknown flag 'shiny'"},
      {"dialog A 10 5\n  edit 1 0 0 2 1 limit=x\nend\n", "t:2: bad limit 'limit=x'"},
      {"dialog A 10 5\n  button 1 0 0 2 1 \"x\" \"y\"\nend\n", "t:2: a control has one text"},
      {"dialog A 10 5 \"open\nend\n", "t:1: string not closed"},
      {"dialog A 10 5 \"\\q\"\nend\n", "t:1: unknown escape \\q"},
      {"dialog A 10 5\nend\ndialog a 10 5\nend\n", "t:3: dialog a defined twice"},
      {"window A\n", "t:1: expected dialog, menu or icon, not 'window'"},
      {"menu M\n  item x \"a\"\nend\n", "t:2: expected: item ID \"text\" [grayed] [checked]"},
      {"menu M\n  popup \"p\"\n  item 1 \"a\"\nend\n", "t:1: menu M has no end"},
      {"icon I\n  row\nend\n", "t:2: expected a quoted row of the icon, or end"},
  };
  for (const Row& row : rows) {
    TemplateSet set;
    std::string error;
    EXPECT_EQ(parse_templates(row.text, "t", set, error), -1) << row.text;
    EXPECT_EQ(error, row.error) << row.text;
    // A refused text leaves nothing behind, even in the row where dialog A was complete before its
    // second definition was refused.
    EXPECT_TRUE(set.dialogs.empty() && set.menus.empty() && set.icons.empty());
  }
}

TEST(TemplateParser, TakesWindowsLineEndsTabsAndAByteOrderMark) {
  TemplateSet set;
  std::string error;
  // The literal is split after the mark because "d" is a hexadecimal digit and would be read as
  // part of \xBF.
  ASSERT_EQ(parse_templates("\xEF\xBB\xBF"
                            "dialog\tA 10 5 \"x\"\r\n\tbutton 1 0 0 4 1 \"OK\"\tdefault\r\nend\r\n",
                            "t", set, error),
            0)
      << error;
  ASSERT_EQ(set.dialogs.size(), 1u);
  ASSERT_EQ(set.dialogs[0].controls.size(), 1u);
  // The flag stands after a tab and before \r\n, so it is recognized only if both are taken off.
  EXPECT_EQ(set.dialogs[0].controls[0].style, style::default_button);
}

TEST(TemplateRegistry, FindsByNameWithoutCaseAndReplaces) {
  // The registry is shared by the whole process, so what other tests registered must go before the
  // names are counted.
  clear_templates();
  // The result counts templates of all kinds: one dialog and one menu.
  ASSERT_EQ(register_templates("dialog Folderbox 10 5 \"one\"\nend\nmenu M\nend\n", "a"), 2);
  const DialogTemplate* first = find_dialog_template("FOLDERBOX");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->caption, "one");
  ASSERT_EQ(register_templates("dialog FOLDERBOX 10 5 \"two\"\nend\n", "b"), 1);
  // Pointers handed out earlier stay good when a template is registered again; the same object
  // then shows the new contents.
  EXPECT_EQ(find_dialog_template("folderbox"), first) << "replaced in place";
  EXPECT_EQ(first->caption, "two");
  EXPECT_NE(find_menu_template("m"), nullptr);
  // Kinds are looked up apart: "m" is a menu, and asking for an icon of that name finds nothing.
  EXPECT_EQ(find_icon_template("m"), nullptr);
  std::string error;
  EXPECT_EQ(register_templates("dialog X 1\n", "c", &error), -1);
  EXPECT_EQ(error, "c:1: expected: dialog NAME WIDTH HEIGHT \"Caption\"");
  // The first spelling of the name is kept though the second text wrote it in capitals, and the
  // refused dialog X has left no entry.
  EXPECT_EQ(dialog_template_names(), std::vector<std::string>{"Folderbox"});
  clear_templates();
}

// The programs' own template files: each parses, and names are not repeated within a program.
TEST(TemplateFiles, EveryProgramsTemplatesParse) {
  namespace fs = std::filesystem;
  fs::path root = fs::path(orv_test::source_dir()) / "resources";
  int files = 0;
  for (const auto& program : fs::directory_iterator(root)) {
    if (!program.is_directory()) continue;
    // One set gathers all files of a program, so that a name repeated in another file is seen
    // below.
    TemplateSet set;
    for (const auto& file : fs::directory_iterator(program.path())) {
      if (file.path().extension() != ".dlg") continue;
      ++files;
      std::string error;
      // The full path is passed as the name, so that an error tells which file it came from.
      EXPECT_EQ(parse_templates(orv_test::read_file(file.path().string()), file.path().string(),
                                set, error),
                0)
          << error;
    }
    std::set<std::string> names;
    for (const auto& d : set.dialogs) {
      // insert gives false in second when the name is already there.
      EXPECT_TRUE(names.insert(d.name).second) << program.path() << ": " << d.name << " twice";
    }
  }
  // A wrong or empty root would otherwise pass without a single file parsed.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace platform::win
