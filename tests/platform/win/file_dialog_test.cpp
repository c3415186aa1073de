// File open and save dialogs: the filter strings the programs pass, wildcard matching, and the
// dialog answered by name, by list clicks and by Cancel.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/win/win_test_fixture.h"
#include "tests/support/test_support.h"

namespace platform::win {
namespace {

// Checks filter parsing and wildcard matching as plain function calls, then drives the open and
// save dialogs from start to finish. A dialog test registers its handler with the driver first and
// then makes the call, which does not return until the dialog ends; the handler does its clicking
// and typing while the dialog is up. driver::then puts a step off until the dialog has acted on
// the one before. The fixture's ofn carries data both ways: its file field is the name first shown
// and, after success, the full path chosen.
TEST(FileFilter, SplitsThePairsProgramsPass) {
  struct Row {
    const char* filter;
    std::vector<std::pair<std::string, std::vector<std::string>>> pairs;
  };
  // A closing "||" adds no empty pair, and leaving it out works too. Semicolons split one pattern
  // field, so "*.txt;*.doc" gives two patterns. A description with no pattern gets "*", while
  // empty text and bare bars give no filters.
  const Row rows[] = {
      {"Mailcap file (*.*)|*.*||", {{"Mailcap file (*.*)", {"*.*"}}}},
      {"Save file (*.gif)|*.gif|All files (*.*)|*.*||",
       {{"Save file (*.gif)", {"*.gif"}}, {"All files (*.*)", {"*.*"}}}},
      {"Text files|*.txt;*.doc|All|*.*", {{"Text files", {"*.txt", "*.doc"}}, {"All", {"*.*"}}}},
      {"Open File(*.)|*.|AnyFile (*.*)|*.*||",
       {{"Open File(*.)", {"*."}}, {"AnyFile (*.*)", {"*.*"}}}},
      {"Lonely", {{"Lonely", {"*"}}}},
      {"", {}},
      {"||", {}},
  };
  for (const Row& row : rows) {
    auto filters = parse_file_filter(row.filter);
    // Stops the test on a size mismatch, because the loop below indexes row.pairs by the parsed
    // count.
    ASSERT_EQ(filters.size(), row.pairs.size()) << row.filter;
    for (std::size_t i = 0; i < filters.size(); ++i) {
      EXPECT_EQ(filters[i].description, row.pairs[i].first) << row.filter;
      EXPECT_EQ(filters[i].patterns, row.pairs[i].second) << row.filter;
    }
  }
}

TEST(FileFilter, WildcardsMatchLikeDos) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // A final ".*" also matches a name with no extension, so "*.*" takes "mailcap" and "readme.*"
  // takes "readme". In "*.gif" the dot is required, so "gif" fails. "?" needs one character, "*"
  // may take none, and the pattern must reach the end of the name: "xaaybb" lacks the closing z.
  const Row rows[] = {
      {"*.*", "mailcap", true},
      {"*.*", "a.b.c", true},
      {"*.gif", "PIC.GIF", true},
      {"*.gif", "pic.gifx", false},
      {"*.gif", "gif", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"mail*", "mailcap", true},
      {"*cap", "mailcap", true},
      {"readme.*", "readme", true},
      {"*", "", true},
      {"x*y*z", "xaaybbz", true},
      {"x*y*z", "xaaybb", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(file_pattern_matches(row.pattern, row.name), row.matches)
        << row.pattern << " " << row.name;
  }
}

class FileDialogTest : public HeadlessTest {
 protected:
  void SetUp() override {
    HeadlessTest::SetUp();
    orv_test::write_file(dir.file("a.gif"), "x");
    orv_test::write_file(dir.file("b.txt"), "x");
    std::filesystem::create_directory(dir.file("sub"));
    orv_test::write_file(dir.file("sub/c.gif"), "x");
    ofn.filter = "Save file (*.gif)|*.gif|All files (*.*)|*.*||";
    ofn.initial_dir = dir.path();
  }
  std::vector<std::string> files_shown(HWND d) {
    std::vector<std::string> out;
    for (int i = 0; i < list_count(d, file_list_id); ++i)
      out.push_back(list_text(d, file_list_id, i));
    return out;
  }

  orv_test::ScratchDir dir;
  OpenFileName ofn;
};

TEST_F(FileDialogTest, ShowsMatchingFilesAndTheChosenFilter) {
  std::vector<std::string> gif_files, all_files, filters;
  std::string title;
  driver::on_dialog("FILEOPEN", [&](HWND d) {
    title = GetWindowText(d);
    gif_files = files_shown(d);
    for (int i = 0; i < list_count(d, file_filter_id); ++i)
      filters.push_back(list_text(d, file_filter_id, i));
    select_list_line(d, file_filter_id, 1);
    // The list is read in a later step, after the dialog has had its turn to act on the new
    // filter.
    driver::then([&, d] {
      all_files = files_shown(d);
      click_control(d, IDCANCEL);
    });
  });
  ofn.title = "File to process";
  EXPECT_FALSE(GetOpenFileName(ofn));
  EXPECT_EQ(title, "File to process");
  EXPECT_EQ(filters, (std::vector<std::string>{"Save file (*.gif)", "All files (*.*)"}));
  // Directories are listed whatever the filter is; b.txt is what the change of filter adds.
  EXPECT_EQ(gif_files, (std::vector<std::string>{"[..]", "[sub]", "a.gif"}));
  EXPECT_EQ(all_files, (std::vector<std::string>{"[..]", "[sub]", "a.gif", "b.txt"}));
}

TEST_F(FileDialogTest, TypedNameIsTakenRelativeToTheDirectoryShown) {
  std::string initial;
  driver::on_dialog("FILESAVE", [&](HWND d) {
    initial = GetDlgItemText(d, file_name_id);
    set_edit_text(d, file_name_id, "out.gif");
    click_control(d, IDOK);
  });
  ofn.file = "mailcap";
  ASSERT_TRUE(GetSaveFileName(ofn));
  EXPECT_EQ(initial, "mailcap");
  // The bare name is joined to the directory shown, though SetUp made no out.gif. filter_index
  // counts from 1, so the untouched first filter reports 1.
  EXPECT_EQ(ofn.file, dir.file("out.gif"));
  EXPECT_EQ(ofn.filter_index, 1);
}

TEST_F(FileDialogTest, DoubleClicksEnterDirectoriesAndChooseFiles) {
  driver::on_dialog("FILEOPEN", [&](HWND d) {
    double_click_list_line(d, file_list_id, list_find_exact(d, file_list_id, "[sub]"));
    // c.gif is in the list once the dialog has entered sub, so the second look-up has to wait for
    // the next step.
    driver::then([d] {
      double_click_list_line(d, file_list_id, list_find_exact(d, file_list_id, "c.gif"));
    });
  });
  ASSERT_TRUE(GetOpenFileName(ofn));
  EXPECT_EQ(ofn.file, dir.file("sub/c.gif"));
}

TEST_F(FileDialogTest, DriverShorthandsAndRefusals) {
  driver::answer_file_dialog(dir.file("b.txt"));
  ASSERT_TRUE(GetOpenFileName(ofn));
  EXPECT_EQ(ofn.file, dir.file("b.txt"));

  driver::cancel_file_dialog();
  EXPECT_FALSE(GetSaveFileName(ofn));

  // A name that does not exist is refused by an open dialog that wants one: a message box
  // says so and the dialog stays.
  ofn.must_exist = true;
  bool told = false;
  driver::on_dialog("FILEOPEN", [&](HWND d) {
    set_edit_text(d, file_name_id, "missing.gif");
    click_control(d, IDOK);
    // Checks that clicking OK did not end the dialog. d is copied because the handler's parameter
    // is gone when the step runs, while told lives in the test body.
    driver::then([&, d] { told = IsWindow(d); });
  });
  std::string complaint;
  driver::on_dialog("MESSAGEBOX", [&](HWND box) {
    complaint = GetDlgItemText(box, message_box_text_id);
    click_control(box, IDOK);
    driver::then([] {
      // Once the box is gone the file dialog should be active again. Cancelling it is what lets
      // GetOpenFileName return, since no other step answers it.
      const Window* open = find_window(GetActiveWindow());
      if (open) click_control(open->hwnd, IDCANCEL);
    });
  });
  EXPECT_FALSE(GetOpenFileName(ofn));
  EXPECT_TRUE(told);
  EXPECT_EQ(complaint, dir.file("missing.gif") + "\nFile not found.");
  EXPECT_FALSE(driver::stalled());
}

}  // namespace
}  // namespace platform::win
