/*
 * Drives the Encode File(s) box through a headless window system, as a user would with clicks,
 * list selections and dialog answers, and checks its message list, its file list and the files it
 * produces. open() builds the box over a given mailcap, act() lets each action's messages run, and
 * dialog answers are queued before the click that raises the dialog. Compose and edit commands are
 * a recorder script whose records show what a command was given. The fixture owns the box, its
 * mailcap and the directories, and takes them down in a fixed order.
 */
#include "mime/composer/encode_box.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "mime/composer/composer_host.h"
#include "mime/engine_host.h"
#include "mime/fatal_error.h"
#include "mime/temp_files.h"
#include "platform/fs/dos_path.h"
#include "platform/win/test_driver.h"
#include "platform/win/win.h"
#include "resources/embedded.h"
#include "tests/mime/mime_test_support.h"

namespace {

namespace fs = std::filesystem;
namespace win = platform::win;
using win::driver::on_dialog;
using Lines = std::vector<std::string>;

// These numbers must equal the control numbers of the box, because the tests reach its controls by
// nothing else.
constexpr int kMessages = 406, kTypes = 153, kFiles = 150, kCompose = 310, kEdit = 321, kOpen = 309,
              kRemove = 315, kMixed = 407, kParallel = 409, kAlternate = 415, kOk = 100;

Lines lines(win::HWND d, int id) {
  Lines out;
  for (int i = 0; i < win::list_count(d, id); ++i) out.push_back(win::list_text(d, id, i));
  return out;
}

// The mailcap entries below run this script as their command. RECORD_NAME sets the prefix of its
// records, of which the tests read .args, the arguments, and .data, the file as the command found
// it.
std::string recorder() { return std::string(MIME_TEST_DIR) + "/composer/write_run.sh"; }

// Arguments a recorder run was given, split at its NULs.
Lines args_of(const std::string& record) {
  Lines out;
  std::string word;
  // A word is stored when its NUL arrives, so an empty argument is kept as an empty word and an
  // empty record gives no words.
  for (char c : record) {
    if (c) {
      word += c;
    } else {
      out.push_back(word);
      word.clear();
    }
  }
  return out;
}

class EncodeBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    win::reset_window_system();
    win::use_headless();
    ASSERT_GT(resources::register_program("tarvrec"), 0);
    fs::create_directories(records());
    // Set in the environment, as the commands run as child processes and inherit it from there.
    setenv("RECORD_DIR", records().c_str(), 1);
    host = &mime::composer::install_composer_host();
  }
  void TearDown() override {
    // The box goes first, while the host and the window system it was made with are still in
    // place; the window system is reset last.
    box.reset();
    host->set_main_window(0);
    mime::set_engine_host(nullptr);
    mime::set_fatal_handler(nullptr);
    win::reset_window_system();
  }
  std::string records() const { return dir.file("records"); }

  // An empty output leaves the box without an output name, and Ok then has to ask for one. The
  // temporary directory and the mailcap have to be ready before the box is made, and the host
  // learns of the window only once it exists.
  void open(const std::string& mailcap, const std::string& output = "",
            const std::string& temp_name = "tmp") {
    temp = dir.file(temp_name);
    fs::create_directories(temp);
    mime::temp_names().init(temp);
    db = mime_test::mailcap_from(dir, mailcap);
    box = std::make_unique<mime::composer::EncodeBox>(db, output);
    hwnd = box->create();
    ASSERT_NE(hwnd, 0);
    host->set_main_window(hwnd);
    win::run_pending_messages();
  }
  // The action itself has already run when this is entered, as it is the argument; what remains is
  // to deliver the messages it left. A failed assertion here leaves only this helper, and the test
  // goes on.
  void act(bool done) {
    ASSERT_TRUE(done);
    win::run_pending_messages();
  }
  // The type is looked up by its text because the list is sorted and its positions differ from the
  // order in the mailcap.
  void choose_type(const std::string& type) {
    Lines types = lines(hwnd, kTypes);
    auto at = std::find(types.begin(), types.end(), type);
    ASSERT_NE(at, types.end()) << type;
    act(win::select_list_line(hwnd, kTypes, static_cast<int>(at - types.begin())));
  }
  // The dialog comes up during the click, so its answer has to be queued beforehand.
  void open_file(const std::string& type, const std::string& path) {
    choose_type(type);
    win::driver::answer_file_dialog(path);
    act(win::click_control(hwnd, kOpen));
  }
  // Matches names of the form prefix, dot, anything, extension. With several matches the directory
  // order decides, so a test should give each command it runs its own RECORD_NAME. The text for a
  // missing record makes a failed comparison readable.
  std::string record(const std::string& prefix, const std::string& ext) {
    for (const auto& e : fs::directory_iterator(records())) {
      std::string name = e.path().filename().string();
      if (name.rfind(prefix + ".", 0) == 0 && e.path().extension() == ext)
        return orv_test::read_file(e.path().string());
    }
    return "(no record " + prefix + ext + ")";
  }
  std::string file(const std::string& name, const std::string& bytes) {
    orv_test::write_file(dir.file(name), bytes);
    return dir.file(name);
  }

  orv_test::ScratchDir dir;
  std::string temp;
  mime::composer::ComposerHost* host = nullptr;
  mime::MailcapDatabase db;
  std::unique_ptr<mime::composer::EncodeBox> box;
  win::HWND hwnd = 0;
};

TEST_F(EncodeBoxTest, OpensWithTheTypesSortedAndMixedChecked) {
  // The entries are in reverse order of the expected list, and the comment line must not turn up
  // as a type.
  open("# a comment\ntext/plain; cat %s\nimage/gif; xv %s\naudio/basic; play %s\n", "body.txt");
  EXPECT_EQ(win::GetWindowText(hwnd), "Encode File(s)");
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"Output filename=body.txt"});
  EXPECT_EQ(lines(hwnd, kTypes), (Lines{"audio/basic", "image/gif", "text/plain"}));
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, kMixed), 1);
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, kParallel), 0);
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, kAlternate), 0);
}

TEST_F(EncodeBoxTest, TheSubtypeButtonsSayWhatTheyMean) {
  open("text/plain; cat %s\n");
  act(win::click_control(hwnd, kParallel));
  EXPECT_EQ(
      lines(hwnd, kMessages),
      (Lines{"Multipart document of various types which are to be shown", "at the same time"}));
  EXPECT_EQ(win::IsDlgButtonChecked(hwnd, kMixed), 0);
  act(win::click_control(hwnd, kAlternate));
  EXPECT_EQ(lines(hwnd, kMessages).size(), 3u);
  EXPECT_EQ(lines(hwnd, kMessages)[1],
            "information but in a different way (resolution). One of the parts is");
  act(win::click_control(hwnd, kMixed));
  // Back to one line: each button replaces the messages and does not add to them.
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"Multipart document of various types"});
}

TEST_F(EncodeBoxTest, OpenOffersTheEntrysExtensionAndAddsTheFile) {
  open("text/plain; cat %s\nimage/gif; xv %s; file-extension=gif\n");
  act(win::click_control(hwnd, kOpen));
  // With no type selected, Open stops at a message and raises no dialog; none was scripted here.
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"Select an encoding type first"});

  std::string picture = file("p.gif", "GIF89a");
  Lines filters;
  choose_type("image/gif");
  // A handler of its own, in place of a queued answer, because the filter list can only be read
  // while the dialog is up.
  on_dialog("FILEOPEN", [&](win::HWND d) {
    filters = lines(d, win::file_filter_id);
    win::set_edit_text(d, win::file_name_id, picture);
    win::click_control(d, win::IDOK);
  });
  act(win::click_control(hwnd, kOpen));
  // An entry with a file extension gets a filter for it ahead of the general one; text/plain below
  // has none and shows the general filter alone.
  EXPECT_EQ(filters, (Lines{"Open File(*.gif)", "AnyFile (*.*)"}));
  EXPECT_EQ(lines(hwnd, kFiles), Lines{picture});
  EXPECT_EQ(win::GetFocus(), win::GetDlgItem(hwnd, kOk));  // Enter now writes the body

  // A double click on a type is Open for it.
  win::driver::answer_file_dialog(picture);
  act(win::double_click_list_line(hwnd, kTypes, 0));
  EXPECT_EQ(lines(hwnd, kFiles), (Lines{picture, picture}));

  choose_type("text/plain");
  on_dialog("FILEOPEN", [&](win::HWND d) {
    filters = lines(d, win::file_filter_id);
    win::click_control(d, win::IDCANCEL);
  });
  act(win::click_control(hwnd, kOpen));
  EXPECT_EQ(filters, Lines{"Any File (*.*)"});
  // Still two: cancelling the dialog added nothing.
  ASSERT_EQ(box->items().size(), 2u);
  EXPECT_EQ(box->items()[0].type, "image/gif");
}

TEST_F(EncodeBoxTest, ComposeRunsTheComposeCommandOnANewTemporaryFile) {
  open("text/plain; cat %s; compose=env RECORD_NAME=compose " + recorder() +
       " %s; file-extension=txt\nimage/gif; xv %s\n");
  choose_type("image/gif");
  // An entry without a compose command yields a message and no item.
  act(win::click_control(hwnd, kCompose));
  EXPECT_EQ(lines(hwnd, kMessages),
            (Lines{"Don't know how to compose a message of type ", "image/gif"}));

  choose_type("text/plain");
  act(win::click_control(hwnd, kCompose));
  // The number is still 000, so the refused attempt for image/gif used up no temporary name. The
  // box names the file with a backslash; native_path gives the form the file system and the
  // command see.
  std::string made = platform::native_path(temp + "\\tarvt000.txt");
  EXPECT_EQ(args_of(record("compose", ".args")), Lines{made});
  EXPECT_EQ(record("compose", ".data"), "");  // made empty, private, before the command ran
  // The mask leaves out bits beyond the ordinary permissions; what is left must be read and write
  // for the owner alone.
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(box->items().size(), 1u);
  EXPECT_EQ(box->items()[0].file_name, made);
  EXPECT_EQ(lines(hwnd, kFiles), Lines{made});
  // The record above holds the file before the command wrote to it, this is the file afterwards:
  // the item refers to the very file the command filled.
  EXPECT_EQ(orv_test::read_file(made), "written by compose\n");
}

TEST_F(EncodeBoxTest, AComposeCommandWithoutFileNameIsFollowedByTheFileDialog) {
  // Without %s the command is not told a file name, so the box cannot know where the result went
  // and has to ask the user.
  open("text/plain; cat %s; compose=env RECORD_NAME=nameless " + recorder() + "\n");
  std::string chosen = file("made.txt", "by hand\n");
  choose_type("text/plain");
  win::driver::answer_file_dialog(chosen);
  act(win::click_control(hwnd, kCompose));
  EXPECT_EQ(args_of(record("nameless", ".args")), Lines{});
  EXPECT_EQ(lines(hwnd, kFiles), Lines{chosen});
  // Nothing left in the queue means the file dialog really came up and took its answer.
  EXPECT_EQ(win::driver::pending(), 0);
}

// The temporary directory's name is the user's; the command gets it as one word and runs
// nothing of it.
TEST_F(EncodeBoxTest, AHostileTemporaryDirectoryStaysOneWord) {
  // The directory name holds a blank, both kinds of quote and semicolons. Put bare into a shell
  // command it would fall apart, and "touch pwned" would run as a command of its own.
  open("text/plain; cat %s; compose=env RECORD_NAME=compose " + recorder() + " %s\n", "",
       "t m'p\";touch pwned;x");
  choose_type("text/plain");
  act(win::click_control(hwnd, kCompose));
  EXPECT_EQ(args_of(record("compose", ".args")), Lines{platform::native_path(temp + "\\tarvt000")});
  // The file is looked for in the scratch directory and in the current directory, where a relative
  // name would land.
  EXPECT_FALSE(fs::exists(dir.file("pwned")));
  EXPECT_FALSE(fs::exists("pwned"));
}

TEST_F(EncodeBoxTest, EditWorksOnACopyAndTheCopyIsWhatGoesOut) {
  std::string original = file("a.txt", "first\n");
  std::string output = dir.file("out.txt");
  open("text/plain; cat %s; edit=env RECORD_NAME=edit " + recorder() +
           " %s; file-extension=txt\nimage/gif; xv %s\n",
       output);
  act(win::click_control(hwnd, kEdit));
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"Select a file first"});

  open_file("text/plain", original);
  act(win::select_list_line(hwnd, kFiles, 0));
  act(win::click_control(hwnd, kEdit));
  // The item keeps the name in the box's own backslash form, as the comparison with working_copy
  // shows, while the command receives the native form.
  std::string copy = temp + "\\tarvt000.txt";
  EXPECT_EQ(args_of(record("edit", ".args")), Lines{platform::native_path(copy)});
  // The copy held the original's text before the command started, so editing begins from the
  // user's content.
  EXPECT_EQ(record("edit", ".data"), "first\n");
  EXPECT_EQ(orv_test::read_file(original), "first\n");  // the user's own file is left alone
  ASSERT_TRUE(box->items()[0].working_copy);
  EXPECT_EQ(*box->items()[0].working_copy, copy);

  std::string picture = file("p.gif", "GIF");
  open_file("image/gif", picture);
  act(win::select_list_line(hwnd, kFiles, 1));
  act(win::click_control(hwnd, kEdit));
  EXPECT_EQ(lines(hwnd, kMessages),
            (Lines{"Don't know how to edit a message of type ", "image/gif"}));

  act(win::select_list_line(hwnd, kFiles, 1));
  // With the picture gone a single text item is left, so the output has no multipart around it and
  // its first empty line is where the text begins.
  act(win::click_control(hwnd, kRemove));
  act(win::click_control(hwnd, kOk));
  // A successful Ok closes the window; a failed one leaves it open, as
  // OutputAndInputThatCannotBeOpened checks.
  EXPECT_EQ(win::IsWindow(hwnd), false);
  std::string body = orv_test::read_file(output);
  EXPECT_EQ(body.substr(body.find("\n\n") + 2), "first\nwritten by edit\n");
}

TEST_F(EncodeBoxTest, RemoveReportsOnlyWhenALaterItemGoes) {
  open("text/plain; cat %s\n");
  act(win::click_control(hwnd, kRemove));
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"Select a file to delete first"});
  std::string a = file("a", "a"), b = file("b", "b"), c = file("c", "c");
  for (const std::string& f : {a, b, c}) open_file("text/plain", f);
  // Puts two known lines into the message list, so that a removal which reports nothing can be
  // told from one that does.
  act(win::click_control(hwnd, kParallel));
  act(win::select_list_line(hwnd, kFiles, 0));
  act(win::click_control(hwnd, kRemove));
  EXPECT_EQ(lines(hwnd, kFiles), (Lines{b, c}));
  EXPECT_EQ(lines(hwnd, kMessages).size(), 2u);  // still the Parallel lines
  act(win::select_list_line(hwnd, kFiles, 1));
  act(win::click_control(hwnd, kRemove));
  EXPECT_EQ(lines(hwnd, kFiles), Lines{b});
  EXPECT_EQ(lines(hwnd, kMessages), (Lines{"Removed file from list", c}));
}

TEST_F(EncodeBoxTest, OkRefusesWithoutFilesAndWithoutOutput) {
  open("text/plain; cat %s\n");
  // The queue is used in order: first the message box that announces the missing output name, then
  // the file dialog, cancelled here. No files are chosen either, yet the message is about the
  // output, so that is settled first.
  win::driver::answer_message_box(1);
  win::driver::cancel_file_dialog();
  act(win::click_control(hwnd, kOk));
  EXPECT_EQ(lines(hwnd, kMessages), Lines{"No output file specified."});
  EXPECT_EQ(win::driver::pending(), 0);

  std::string output = dir.file("out.txt");
  win::driver::answer_message_box(1);
  win::driver::answer_file_dialog(output);
  act(win::click_control(hwnd, kOk));
  EXPECT_EQ(lines(hwnd, kMessages),
            (Lines{"No files have been selected!", "Use Cancel to cancel!"}));
  // The output has a name by now but no file: with nothing to write, the box must not create it.
  EXPECT_FALSE(fs::exists(output));

  // The name is kept: the next Ok asks nothing and writes.
  open_file("text/plain", file("a.txt", "a\n"));
  act(win::click_control(hwnd, kOk));
  EXPECT_EQ(win::driver::pending(), 0);
  // 18 is the length of the expected first line with its line break.
  EXPECT_EQ(orv_test::read_file(output).substr(0, 18), "MIME-Version: 1.0\n");
}

TEST_F(EncodeBoxTest, OutputAndInputThatCannotBeOpened) {
  std::string output = dir.file("no/dir/out.txt");
  open("text/plain; cat %s\n", output);
  std::string a = file("a.txt", "a\n");
  open_file("text/plain", a);
  act(win::click_control(hwnd, kOk));
  // The directory does not exist, so opening the output fails. The items stay in the list and the
  // window stays up, ready for another try.
  EXPECT_EQ(lines(hwnd, kMessages), (Lines{"Could not open output file", output}));
  EXPECT_TRUE(win::IsWindow(hwnd));

  // The output name was forgotten: Ok asks again.
  std::string second = dir.file("out2.txt");
  win::driver::answer_message_box(1);
  win::driver::answer_file_dialog(second);
  // The item holds only the path, so deleting the file now goes unnoticed until Ok reads it. The
  // new output must not exist afterwards: inputs are checked before it is created.
  fs::remove(a);
  act(win::click_control(hwnd, kOk));
  EXPECT_EQ(lines(hwnd, kMessages), (Lines{"Could not open input file", a}));
  EXPECT_FALSE(fs::exists(second));
}

}  // namespace
