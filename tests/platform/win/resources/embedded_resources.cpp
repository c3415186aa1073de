// The templates embedded at build time: the same bytes as the files, registered by program
// name, and a showcase dialog with every control kind driven through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"
#include "tests/support/test_support.h"

namespace {

using namespace platform::win;

TEST(EmbeddedResources, HoldTheFilesOfEachProgram) {
  namespace fs = std::filesystem;
  auto names = resources::embedded_program_names();
  // Without this check an empty list of names would let the loop below pass with nothing compared.
  EXPECT_NE(std::find(names.begin(), names.end(), "showcase"), names.end());
  for (const auto& program : names) {
    fs::path dir = fs::path(orv_test::source_dir()) / "resources" / program;
    std::size_t on_disk = 0;
    // Other files in the directory are ignored, so notes or images beside the templates do not
    // upset the count.
    for (const auto& entry : fs::directory_iterator(dir))
      on_disk += entry.path().extension() == ".dlg";
    auto files = resources::program_files(program);
    // The loop below visits embedded files alone; a .dlg file on disk that was never embedded
    // shows up in this count.
    EXPECT_EQ(files.size(), on_disk) << program;
    for (const auto& file : files) {
      EXPECT_EQ(file.text, orv_test::read_file((dir / std::string(file.name)).string()))
          << program << "/" << file.name;
    }
  }
  EXPECT_TRUE(resources::program_files("nosuchprogram").empty());
  // An unknown program counts as nothing to register, so the answer is 0 and not the -1 of a
  // template that does not parse.
  EXPECT_EQ(resources::register_program("nosuchprogram"), 0);
}

// No control of a dialog covers another (an icon over an edit field hides what is typed);
// group boxes and frames only surround the controls inside them.
TEST(EmbeddedResources, NoTwoControlsOfADialogOverlap) {
  for (const auto& program : resources::embedded_program_names()) {
    for (const auto& file : resources::program_files(program)) {
      TemplateSet set;
      std::string error;
      ASSERT_EQ(parse_templates(file.text, file.name, set, error), 0) << error;
      for (const DialogTemplate& d : set.dialogs) {
        // These pointers point into d.controls, which stays unchanged while the pairs are
        // compared.
        std::vector<const ControlTemplate*> solid;
        for (const ControlTemplate& c : d.controls)
          if (c.kind != ControlKind::group_box && c.kind != ControlKind::frame) solid.push_back(&c);
        for (std::size_t i = 0; i < solid.size(); ++i) {
          for (std::size_t j = i + 1; j < solid.size(); ++j) {
            const ControlTemplate& a = *solid[i];
            const ControlTemplate& b = *solid[j];
            // Spans exclude their far edge, so controls may touch: one at x 2 with width 8 ends at
            // 10 and is apart from one starting at 10.
            bool apart = a.x + a.width <= b.x || b.x + b.width <= a.x || a.y + a.height <= b.y ||
                         b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << program << "/" << file.name << " " << d.name << ": \"" << a.text
                               << "\" (" << a.id << ") overlaps \"" << b.text << "\" (" << b.id
                               << ")";
          }
        }
      }
    }
  }
}

TEST(EmbeddedResources, ShowcaseRegistersAndRuns) {
  reset_window_system();
  use_headless();
  clear_templates();
  std::string error;
  // The count covers dialogs, menus and icons together: the three looked up next, and NESTED,
  // which is opened further down.
  ASSERT_EQ(resources::register_program("showcase", &error), 4) << error;
  ASSERT_NE(find_dialog_template("showcase"), nullptr);
  ASSERT_NE(find_menu_template("ShowcaseMenu"), nullptr);
  ASSERT_NE(find_icon_template("SHOWICON"), nullptr);

  std::string name;
  // Both drivers are set before DialogBox, which does not return until the dialog has ended.
  driver::on_dialog("SHOWCASE", [](HWND d) {
    // This is 25 characters long; the edit gives back the first 20, which end in the "t" of
    // "twenty".
    set_edit_text(d, 101, "a name longer than twenty");
    click_control(d, 106);
    click_control(d, 120);  // opens NESTED from within SHOWCASE
  });
  driver::on_dialog("NESTED", [](HWND d) { click_control(d, IDOK); });
  int nested = 0;
  int result = DialogBox("SHOWCASE", 0, [&](HWND d, UINT m, WPARAM w, LPARAM) {
    if (m != WM_COMMAND) return false;
    if (command_id(w) == 120) {
      // The inner dialog runs to its end inside this command, and the edit is read before
      // EndDialog while SHOWCASE still stands.
      nested = DialogBox("NESTED", d);
      name = GetDlgItemText(d, 101);
      EndDialog(d, 7);
      return true;
    }
    // Control 106 comes through here, its command left to the default handling.
    return false;
  });
  EXPECT_EQ(result, 7);
  EXPECT_EQ(nested, IDOK);
  EXPECT_EQ(name, "a name longer than t");
  EXPECT_FALSE(driver::stalled());
  reset_window_system();
}

}  // namespace
