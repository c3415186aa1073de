/*
 * Drives the viewer's main box under a headless window system: a mailcap text and a message go in,
 * controls are operated by number, and results are read back from lists, dialogs and files. The
 * fixture's open walks the message first and then builds the box on the walker, so the parts are
 * known when the window appears. Played commands are mostly scripts that leave records in a
 * directory of their own, while the temporary directory is checked for leftover data files. In the
 * box, 404 is the part list and 406 the information list, 412 plays one part, 408 a document, 410
 * saves and 100 ends the viewer.
 */
#include "mime/viewer/display_box.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "mime/engine_host.h"
#include "mime/fatal_error.h"
#include "mime/message_walk.h"
#include "mime/temp_files.h"
#include "mime/viewer/viewer_host.h"
#include "platform/process/task_list.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"
#include "tests/mime/mime_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::win;
using win::driver::on_dialog;

// Copies a list control's lines in order, so a test can compare the whole list at once; an empty
// list gives an empty vector.
std::vector<std::string> lines(win::HWND d, int id) {
  std::vector<std::string> out;
  for (int i = 0; i < win::list_count(d, id); ++i) out.push_back(win::list_text(d, id, i));
  return out;
}

std::string script(const char* name) { return std::string(MIME_TEST_DIR) + "/" + name; }

class DisplayBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::reset_window_system();
    win::use_headless();
    // Comes after the window system reset. The Esc test, which resets in mid-test, has to repeat
    // this call before it opens another box.
    ASSERT_GT(resources::register_program("tarvplay"), 0);
    fs::create_directories(records());
    fs::create_directories(temp());
    // Restarts the numbering of temporary names in this test's own directory, which the expected
    // name tarvt004 further down relies on.
    mime::temp_names().init(temp());
    host = &mime::viewer::install_viewer_host();
    // Set before a command is started, because the child processes inherit the environment.
    setenv("RECORD_DIR", records().c_str(), 1);
  }
  void TearDown() override {
    // The box goes first, while the host, the walker and the window system it was built on are
    // still in place.
    box.reset();
    host->set_main_window(0);
    mime::set_engine_host(nullptr);
    mime::set_fatal_handler(nullptr);
    win::reset_window_system();
  }
  std::string records() const { return dir.file("records"); }
  std::string temp() const { return dir.file("tmp"); }
  // Returns the contents, not the names, of the records whose file name starts with the prefix.
  // They are sorted because directory order is unspecified and parallel viewers may finish in any
  // order.
  std::vector<std::string> records_named(const std::string& prefix) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(records()))
      if (e.path().filename().string().rfind(prefix, 0) == 0)
        out.push_back(orv_test::read_file(e.path().string()));
    std::sort(out.begin(), out.end());
    return out;
  }

  void open(const std::string& mailcap, const std::string& message) {
    // Kept in a member, since the engine under the walker is given this database and the box goes
    // on using the walker after open returns.
    db = mime_test::mailcap_from(dir, mailcap);
    walker = std::make_unique<mime::Tarvo>(mime_test::engine_over(dir, message, db));
    // Fills in the parts before the box is constructed from the walker.
    mime::walk_message(*walker);
    box = std::make_unique<mime::viewer::DisplayBox>(*walker);
    hwnd = box->create();
    ASSERT_NE(hwnd, 0);
    host->set_main_window(hwnd);
    // Handles the messages queued by creation, so the first checks see the box in its settled
    // state.
    win::run_pending_messages();
  }
  // Wraps one user action: the driver call must report success, and the messages it caused are
  // then handled before the test looks at the result.
  void act(bool done) {
    ASSERT_TRUE(done);
    win::run_pending_messages();
  }

  // Declared first and so destroyed last: the files outlive the walker and the box. The box in
  // turn is declared after the walker it refers to and is destroyed before it.
  orv_test::ScratchDir dir;
  mime::viewer::ViewerHost* host = nullptr;
  mime::MailcapDatabase db;
  std::unique_ptr<mime::Tarvo> walker;
  std::unique_ptr<mime::viewer::DisplayBox> box;
  win::HWND hwnd = 0;
};

// A text part, a nested parallel group of three and an image. The group does not open a document
// of its own: the four texts become parts 1.1 to 1.4, and the image after them becomes 2.1.
const char* kTwoDocuments =
    "Content-Type: multipart/mixed; boundary=out\n\n"
    "--out\n\nfirst\n"
    "--out\nContent-Type: multipart/parallel; boundary=in\n\n"
    "--in\n\none\n--in\n\ntwo\n--in\n\nthree\n--in--\n"
    "--out\nContent-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lGODlh\n"
    "--out--\n";

TEST_F(DisplayBoxTest, OneTextPart) {
  open("text/plain; cat %s\n", "Subject: x\n\nhello\n");
  EXPECT_EQ(win::GetWindowText(hwnd), "Multi-Media Mail Display");
  // Each line gives document and part number, the mode letter, then type, encoding and size.
  EXPECT_EQ(lines(hwnd, 404), (std::vector<std::string>{"1.1 M [text/plain, 7bit, 0.1K]"}));
  // The first part is selected from the start, although its fields are still blank.
  EXPECT_EQ(win::list_selection(hwnd, 404), 0);
  EXPECT_EQ(lines(hwnd, 406),
            (std::vector<std::string>{dir.file("msg.eml"), "Select part to play/view"}));
  EXPECT_EQ(win::GetDlgItemText(hwnd, 414), "");  // empty until the selection changes
}

TEST_F(DisplayBoxTest, SelectingAPartShowsItsFields) {
  open("text/plain; cat %s\nimage/*; xv %s; file-extension=gif; out-filter=conv %s %s\n",
       kTwoDocuments);
  EXPECT_EQ(
      lines(hwnd, 404),
      (std::vector<std::string>{"1.1 M [text/plain, 7bit, 0.1K]", "1.2 P [text/plain, 7bit, 0.1K]",
                                "1.3 P [text/plain, 7bit, 0.1K]", "1.4 P [text/plain, 7bit, 0.1K]",
                                "2.1 P [image/gif, base64, 0.1K]"}));
  act(win::select_list_line(hwnd, 404, 1));
  EXPECT_EQ(win::GetDlgItemText(hwnd, 411), "text/plain");  // no file-extension: the type
  // The blank after the semicolon in the mailcap line is kept.
  EXPECT_EQ(win::GetDlgItemText(hwnd, 414), " cat %s");
  // Button 409 goes with mode P, the letter in this part's list line; 407 stays off.
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, 409), 1);
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, 407), 0);
  // Choosing a part clears the two lines that open had left in the information list.
  EXPECT_TRUE(lines(hwnd, 406).empty());
  act(win::select_list_line(hwnd, 404, 4));
  EXPECT_EQ(win::GetDlgItemText(hwnd, 411), "gif");
  EXPECT_EQ(win::GetDlgItemText(hwnd, 413), "conv %s %s");
  // The radio buttons explain the modes and change nothing.
  act(win::click_control(hwnd, 415));
  EXPECT_EQ(lines(hwnd, 406).size(), 3u);
  EXPECT_EQ(lines(hwnd, 406)[2], "supposed to be shown only.");
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, 409), 1);
  // The click on 415 has not reached the part itself: its mode letter is as the walk set it.
  EXPECT_EQ(walker->parts[4].mode, 'P');
  act(win::click_control(hwnd, 407));
  EXPECT_EQ(lines(hwnd, 406), (std::vector<std::string>{"Multipart document of various types."}));
}

TEST_F(DisplayBoxTest, DoOneWithoutSelectionPlaysTheFirstPart) {
  open("text/plain; " + script("record_run.sh") + " %s\n", kTwoDocuments);
  // Takes away the initial selection, so the command has to fall back on a part by itself.
  win::list_select(hwnd, 404, -1);
  act(win::click_control(hwnd, 412));
  EXPECT_EQ(lines(hwnd, 406)[0], "Play part 1 of document 1");
  EXPECT_EQ(lines(hwnd, 406)[1], "Executing....");
  EXPECT_EQ(records_named("run.").size(), 2u);  // .args and .data
  // Collected by extension, because the prefix "run." would bring in the .args files as well.
  std::vector<std::string> data;
  for (const auto& e : fs::directory_iterator(records()))
    if (e.path().extension() == ".data") data.push_back(orv_test::read_file(e.path()));
  EXPECT_EQ(data, (std::vector<std::string>{"first"}));  // the delimiter's line break left out
  EXPECT_TRUE(fs::is_empty(temp()));
}

TEST_F(DisplayBoxTest, DoAllPlaysOnlyTheSelectedDocument) {
  // Both types have a working command, so the text parts are left out because of the selection and
  // not for want of a viewer.
  open("text/plain; " + script("record_run.sh") + " %s\nimage/*; " + script("record_run.sh") +
           " %s\n",
       kTwoDocuments);
  act(win::select_list_line(hwnd, 404, 4));
  act(win::click_control(hwnd, 408));
  std::vector<std::string> info = lines(hwnd, 406);
  ASSERT_GE(info.size(), 6u);
  // Just the opening six lines and the last one are fixed here; what playing the image adds
  // between them is left open.
  EXPECT_EQ(std::vector<std::string>(info.begin(), info.begin() + 6),
            (std::vector<std::string>{"Play multiple parts", "of document 2 in parallel",
                                      "Skip part 1 of document 1", "Skip part 2 of document 1",
                                      "Skip part 3 of document 1", "Skip part 4 of document 1"}));
  EXPECT_EQ(info.back(), "Done.");
  std::vector<std::string> data;
  for (const auto& e : fs::directory_iterator(records()))
    if (e.path().extension() == ".data") data.push_back(orv_test::read_file(e.path()));
  EXPECT_EQ(data, (std::vector<std::string>{"GIF89a"}));
  EXPECT_TRUE(fs::is_empty(temp()));
}

TEST_F(DisplayBoxTest, DoAllStartsParallelPartsTogetherThenWaitsForAll) {
  // The 3 passed to the script equals the number of parts in the message.
  open("text/plain; " + script("together_run.sh") + " %s 3\n",
       "Content-Type: multipart/parallel; boundary=p\n\n"
       "--p\n\none\n--p\n\ntwo\n--p\n\nthree\n--p--\n");
  // Selects the third part, yet all three are played: the selection picks the document, not a
  // starting point.
  act(win::select_list_line(hwnd, 404, 2));
  act(win::click_control(hwnd, 408));
  std::vector<std::string> info = lines(hwnd, 406);
  EXPECT_EQ(info[1], "of document 1 in parallel");
  EXPECT_EQ(std::count(info.begin(), info.end(), "Without waiting"), 3);
  EXPECT_EQ(info[info.size() - 2], "Wait for all the parts to finish");
  EXPECT_EQ(info.back(), "Done.");
  // Each viewer saw all three started before it ended.
  EXPECT_EQ(
      records_named("result."),
      (std::vector<std::string>{"one", "three", "together\n", "together\n", "together\n", "two"}));
  EXPECT_TRUE(fs::is_empty(temp()));  // every kept data file removed after its part ended
  // Playing a document has to leave the box ready for input again.
  EXPECT_TRUE(win::IsWindowEnabled(hwnd));
  // No part may still hold the task of a running program once the wait is over.
  for (const mime::BodyPart& p : walker->parts) EXPECT_LE(p.task, 0);
}

// A parallel part played on its own is started without waiting; its data file goes once its
// program has ended (at the next command, or when the box closes).
TEST_F(DisplayBoxTest, DoOneOnAParallelPartRemovesItsFileLater) {
  open("text/plain; " + script("record_run.sh") + " %s\n",
       "Content-Type: multipart/parallel; boundary=p\n\n--p\n\none\n--p\n\ntwo\n--p--\n");
  act(win::click_control(hwnd, 412));
  EXPECT_EQ(lines(hwnd, 406).back(), "Without waiting");
  EXPECT_EQ(walker->parts[0].kept_file, "");  // the box, not the part, keeps it now
  // Waits in two stages, each for at most 500 turns of 10 ms, about five seconds. Running out of
  // time is not reported here; the checks that follow have to notice it.
  auto wait_for_records = [&](size_t n) {
    for (int i = 0; i < 500 && records_named("run.").size() < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Then until the viewer has ended: the task list holds nothing but this program.
    platform::TaskEntry entry;
    // TaskNext succeeds while there is a second entry, so the loop goes on until just one task is
    // listed.
    for (int i = 0; i < 500 && platform::TaskFirst(entry) && platform::TaskNext(entry); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  };
  // Each run leaves two records, so 2 means the first viewer has written its own and 4 means both
  // have.
  wait_for_records(2);
  // The viewer has ended, but its file stays until the box gets another command.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp()), fs::directory_iterator()), 1);
  act(win::select_list_line(hwnd, 404, 1));
  act(win::click_control(hwnd, 412));
  wait_for_records(4);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(temp())) left.push_back(e.path().filename());
  // The numbering began at 000 in SetUp, so this is the fifth name. A change in how many names a
  // play uses changes this value.
  EXPECT_EQ(left, (std::vector<std::string>{"tarvt004"}));  // the first one is gone
  act(win::click_control(hwnd, 100));
  // No further command follows, so destroying the box is what removes the second file.
  box.reset();
  EXPECT_TRUE(fs::is_empty(temp()));
}

TEST_F(DisplayBoxTest, EscAndTheCloseBoxEndTheViewerAsDoneDoes) {
  for (bool escape : {true, false}) {
    open("text/plain; cat %s\n", "Subject: x\n\nhello\n");
    if (escape) {
      act(win::press_key(hwnd, win::VK_ESCAPE));
    } else {
      act(win::close_window(hwnd));
    }
    EXPECT_FALSE(win::IsWindow(hwnd)) << (escape ? "Esc" : "close box");
    EXPECT_TRUE(win::is_quitting());
    // The box is destroyed before the window system is reset, and the second pass then starts
    // afresh with a new one.
    box.reset();
    win::reset_window_system();
    ASSERT_GT(resources::register_program("tarvplay"), 0);
  }
}

TEST_F(DisplayBoxTest, FileAsWritesTheDecodedData) {
  open("text/plain; cat %s\nimage/*; xv %s; file-extension=gif\n", kTwoDocuments);
  std::vector<std::string> filters;
  std::string target = dir.file("saved.gif");
  // The handler must be in place before the click on 410, because the dialog is opened and
  // answered during that click. It types the target into 100 and presses 1, OK.
  on_dialog("FILESAVE", [&](win::HWND d) {
    filters = lines(d, 102);
    win::set_edit_text(d, 100, target);
    win::click_control(d, 1);
  });
  act(win::select_list_line(hwnd, 404, 4));
  act(win::click_control(hwnd, 410));
  // The first filter comes from the file-extension field of the image's mailcap entry.
  EXPECT_EQ(filters, (std::vector<std::string>{"Save file (*.gif)", "All files (*.*)"}));
  // The 8 base64 characters of the part decode to these 6 bytes.
  EXPECT_EQ(orv_test::read_file(target), "GIF89a");
  EXPECT_EQ(lines(hwnd, 406), (std::vector<std::string>{"Save to file"}));

  on_dialog("FILESAVE", [&](win::HWND d) {
    filters = lines(d, 102);
    win::click_control(d, 2);
  });
  // The text entry has no file-extension, so a single general filter is offered. This time the
  // dialog is left with 2, Cancel.
  act(win::select_list_line(hwnd, 404, 0));
  act(win::click_control(hwnd, 410));
  EXPECT_EQ(filters, (std::vector<std::string>{"Mailcap file (*.*)"}));
}

TEST_F(DisplayBoxTest, FailuresAreShownInTheTraceDialog) {
  // The command has no %s to take the data file, and playing the part is expected to end in the
  // trace dialog.
  open("text/plain; echo no file\n", "Subject: x\n\nhello\n");
  std::string caption;
  std::vector<std::string> shown;
  on_dialog("TRACEBOX", [&](win::HWND d) {
    caption = win::GetWindowText(d);
    shown = lines(d, 406);
    win::click_control(d, 2);
  });
  act(win::click_control(hwnd, 412));
  EXPECT_EQ(caption, "ExecuteMailcapEntry");
  EXPECT_EQ(shown, (std::vector<std::string>{"Opps..."}));
}

TEST_F(DisplayBoxTest, SystemMenu) {
  open("text/plain; cat %s\n", "Subject: x\n\nhello\n");
  std::vector<std::string> items;
  // Separators carry no text to compare, so they are shown as "-".
  for (const win::MenuItem& i : win::menu_items(win::GetSystemMenu(hwnd, false)))
    items.push_back(i.separator ? "-" : i.text);
  ASSERT_GE(items.size(), 8u);
  // Entries 0 to 4 and entry 7 are pinned down; 5 and 6 are not compared.
  EXPECT_EQ(std::vector<std::string>(items.begin(), items.begin() + 5),
            (std::vector<std::string>{"&Restore", "-", "&About", "&Edit Mailcap", "-"}));
  EXPECT_EQ(items[7], "Mi&nimise");
  std::string about;
  on_dialog("ABOUTBOX", [&](win::HWND d) {
    about = win::GetWindowText(d);
    win::click_control(d, 1);
  });
  // Menu commands go by number: 101 opens the about box, 416 the mailcap editor and 115 minimises.
  act(win::choose_system_menu_item(hwnd, 101));
  EXPECT_EQ(about, "About DODO vir Azerava");
  std::string editor;
  on_dialog("EDITBOX", [&](win::HWND d) {
    editor = win::GetWindowText(d);
    win::click_control(d, 2);
  });
  act(win::choose_system_menu_item(hwnd, 416));
  EXPECT_EQ(editor, "Mailcap Config");
  act(win::choose_system_menu_item(hwnd, 115));
  EXPECT_TRUE(win::IsIconic(hwnd));
  act(win::choose_system_menu_item(hwnd, win::SC_RESTORE));
  EXPECT_FALSE(win::IsIconic(hwnd));
  act(win::click_control(hwnd, 100));
  EXPECT_FALSE(win::IsWindow(hwnd));
  EXPECT_TRUE(win::is_quitting());
}

}  // namespace
