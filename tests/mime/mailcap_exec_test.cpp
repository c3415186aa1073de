/*
 * Runs mailcap commands as real processes and checks what they received. The fixture's play walks
 * a message on one engine, opens the chosen part on a second and executes the matching entry. The
 * scripts record their arguments and input data under records(), where runs() reads them back,
 * while the recording host collects what the engine reports. Working files go to a separate
 * directory, so a test can tell whether one was left behind. Records pile up within a test, so a
 * loop that counts runs has to empty the directory between rounds.
 */
#include "mime/mailcap_exec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "mime/command_template.h"
#include "mime/content_header.h"
#include "mime/engine_host.h"
#include "mime/message_walk.h"
#include "mime/part_file.h"
#include "mime/temp_files.h"
#include "platform/process/task_list.h"
#include "tests/mime/mime_test_support.h"

namespace {

namespace fs = std::filesystem;

class RecordingHost : public mime::EngineHost {
 public:
  void show_trace(std::string_view text, std::string_view caption) override {
    traces.push_back(std::string(caption) + ": " + std::string(text));
  }
  void add_info(std::string_view line) override { info.emplace_back(line); }
  // Polls every 5 ms until the platform no longer knows the task, so it returns at once for a task
  // that has already ended.
  void wait_for_task(int task) override {
    while (platform::IsTask(task)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::vector<std::string> traces, info;
};

struct RecordedRun {
  std::vector<std::string> args;
  std::string data;
};

class MailcapExecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(records());
    fs::create_directories(temp());
    // The numbered names the tests expect, such as tarvt002, count from this call, so it has to
    // come before anything creates a working file.
    mime::temp_names().init(temp());
    mime::set_engine_host(&host);
    // The commands are child processes and inherit the environment, which is how the scripts learn
    // the directory that runs() later reads.
    setenv("RECORD_DIR", records().c_str(), 1);
  }
  // The engine code holds a plain pointer to the host member, which is destroyed with the fixture,
  // so the pointer is cleared first.
  void TearDown() override { mime::set_engine_host(nullptr); }

  std::string records() const { return dir.file("records"); }
  std::string temp() const { return dir.file("tmp"); }
  static std::string script(const char* name) { return std::string(MIME_TEST_DIR) + "/" + name; }

  // Walks `message` with `mailcap` and plays part `index` on a fresh engine, as the viewer does.
  int play(const std::string& mailcap, const std::string& message, size_t index = 0,
           mime::Tarvo* player_r = nullptr) {
    // The database is a member because the engines are built on its address; a local one would be
    // gone while walker, or an engine handed out through player_r, still pointed to it.
    db = mime_test::mailcap_from(dir, mailcap);
    walker = std::make_unique<mime::Tarvo>(mime_test::engine_over(dir, message, db));
    mime::walk_message(*walker);
    EXPECT_LT(index, walker->parts.size());
    mime::Tarvo player(&db);
    EXPECT_TRUE(mime::open_part_input(player, walker->parts[index]));
    // With player_r the engine is moved out before the command starts, so it outlives this call.
    // The parallel test needs that, as its command may still be running when play returns.
    if (player_r) {
      *player_r = std::move(player);
      return mime::ExecuteMailcapEntry(*player_r, walker->parts[index]);
    }
    return mime::ExecuteMailcapEntry(player, walker->parts[index]);
  }

  // Collects the recorded runs whose file name starts with `name` and a dot, so "run" does not
  // pick up the records of "filter". Directory order is unspecified, so the order of the result
  // means nothing.
  std::vector<RecordedRun> runs(const std::string& name = "run") {
    std::vector<RecordedRun> out;
    for (const auto& e : fs::directory_iterator(records())) {
      std::string file = e.path().filename().string();
      if (file.rfind(name + ".", 0) != 0 || e.path().extension() != ".args") continue;
      RecordedRun r;
      std::string args = orv_test::read_file(e.path().string());
      // Each argument ends with a NUL byte, which keeps empty arguments and those holding spaces
      // or line breaks intact: "a\0\0" gives "a" and "". Bytes after the last NUL are ignored.
      for (size_t b = 0, z; (z = args.find('\0', b)) != std::string::npos; b = z + 1)
        r.args.push_back(args.substr(b, z - b));
      fs::path data = e.path();
      data.replace_extension(".data");
      // A run without a data file keeps an empty string, the same as a run whose data was empty.
      if (fs::exists(data)) r.data = orv_test::read_file(data.string());
      out.push_back(r);
    }
    return out;
  }

  std::vector<std::string> temp_files() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(temp())) out.push_back(e.path().filename());
    return out;
  }

  orv_test::ScratchDir dir;
  RecordingHost host;
  mime::MailcapDatabase db;
  std::unique_ptr<mime::Tarvo> walker;
};

const char* kBase64Gif =
    "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
    "Content-Type: image/gif\nContent-Transfer-Encoding: base64\n\nR0lGODlh\nAQAB\n--b--\n";

TEST_F(MailcapExecTest, RunsTheCommandOnTheDecodedDataAndRemovesTheFile) {
  int result =
      play("image/gif; " + script("record_run.sh") + " %s; file-extension=gif\n", kBase64Gif);
  EXPECT_EQ(result, 0);
  auto r = runs();
  ASSERT_EQ(r.size(), 1u);
  // Two header blocks took tarvt000 and tarvt001.
  EXPECT_EQ(r[0].args, (std::vector<std::string>{temp() + "/tarvt002.gif"}));
  // The base64 lines decode to GIF89a and the bytes 01 00 01. The length of 9 is given because the
  // data holds a NUL, where a plain C string would stop.
  EXPECT_EQ(r[0].data, std::string("GIF89a\x01\x00\x01", 9));
  EXPECT_TRUE(temp_files().empty());
  ASSERT_GE(host.info.size(), 2u);
  EXPECT_EQ(host.info[0], "Executing....");
  EXPECT_EQ(host.info[1], script("record_run.sh") + " '" + temp() + "/tarvt002.gif'");
}

TEST_F(MailcapExecTest, EveryFileReferenceGetsTheDataFile) {
  // The four references stand bare, in single quotes, in double quotes and inside a word. Each
  // must come out as one argument without stray quotes. The entry names no file-extension, so the
  // expected name has none.
  play("image/*; " + script("record_run.sh") + " %s '%s' \"%s\" x%sy\n", kBase64Gif);
  auto r = runs();
  ASSERT_EQ(r.size(), 1u);
  std::string f = temp() + "/tarvt002";
  EXPECT_EQ(r[0].args, (std::vector<std::string>{f, f, f, "x" + f + "y"}));
}

TEST_F(MailcapExecTest, ACommandWithoutFileReferenceIsNotRun) {
  // The doubled percent sign is a literal one, so this command has no file reference. The engine
  // then reports a trace, returns 0 and still removes the data file.
  EXPECT_EQ(play("image/*; " + script("record_run.sh") + " 100%%\n", kBase64Gif), 0);
  EXPECT_TRUE(runs().empty());
  EXPECT_EQ(host.traces, (std::vector<std::string>{"ExecuteMailcapEntry: Opps..."}));
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(MailcapExecTest, EmptyTextIsNotShownButEmptyDataOfOtherTypesIs) {
  std::string mailcap = "text/plain; " + script("record_run.sh") + " %s\nimage/*; " +
                        script("record_run.sh") + " %s\n";
  // Both bodies are empty because a delimiter line follows directly on the blank line ending the
  // header block. The first part has no header and so counts as text/plain.
  std::string msg =
      "Content-Type: multipart/mixed; boundary=b\n\n--b\n\n--b\nContent-Type: image/gif\n\n"
      "--b--\n";
  EXPECT_EQ(play(mailcap, msg, 0), 0);
  EXPECT_EQ(host.traces, (std::vector<std::string>{"ExecuteMailcapEntry: Empty file"}));
  EXPECT_TRUE(runs().empty());
  EXPECT_TRUE(temp_files().empty());
  play(mailcap, msg, 1);
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].data, "");
}

TEST_F(MailcapExecTest, OutputFilterGetsTheRawFileFirstThenTheDataFile) {
  setenv("RECORD_NAME", "run", 1);
  // The filter's first %s is the raw file and the later ones are the data file. The filter reads
  // the decoded part from the former and fills the latter, which the main command then opens.
  play("image/gif; " + script("record_run.sh") + " %s; file-extension=txt; of-ext=raw; " +
           "out-filter=" + script("filter_run.sh") + " %s %s %s\n",
       kBase64Gif);
  auto filters = runs("filter");
  ASSERT_EQ(filters.size(), 1u);
  // The data file takes its name first, hence 002 with the extension from file-extension; the raw
  // file follows as 003 with the one from of-ext.
  std::string data = temp() + "/tarvt002.txt", raw = temp() + "/tarvt003.raw";
  EXPECT_EQ(filters[0].args, (std::vector<std::string>{raw, data, data}));
  auto r = runs();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].args, (std::vector<std::string>{data}));
  // The 18 bytes are the 9 of "filtered:" and the 9 of the decoded image.
  EXPECT_EQ(r[0].data, std::string("filtered:GIF89a\x01\x00\x01", 18));
  EXPECT_TRUE(temp_files().empty());
}

TEST_F(MailcapExecTest, ParallelPartsRunWithoutWaitingAndKeepTheirFile) {
  std::string msg = "Content-Type: multipart/parallel; boundary=p\n\n--p\n\nhello\n--p--\n";
  mime::Tarvo player;
  int task = play("text/plain; " + script("record_run.sh") + " %s\n", msg, 0, &player);
  // For a parallel part the result is the task number of the running command, which is passed to
  // wait_for_task below.
  ASSERT_GE(task, 32);
  const mime::BodyPart& part = walker->parts[0];
  // The kept name is recorded with a backslash before the file name, although the file itself is
  // found under a forward slash. Code that opens kept_file has to allow for this.
  EXPECT_EQ(part.kept_file, temp() + "\\tarvt002");
  EXPECT_EQ(host.info.back(), "Without waiting");
  // The records are complete only once the command has ended, so the wait must come before runs()
  // is read.
  host.wait_for_task(task);
  EXPECT_TRUE(fs::exists(temp() + "/tarvt002"));
  ASSERT_EQ(runs().size(), 1u);
  EXPECT_EQ(runs()[0].data, "hello");  // the line break before the delimiter is not data
}

// A message controls its Content-Type parameters: whatever they hold, each reaches the command
// as one plain argument and runs nothing.
TEST_F(MailcapExecTest, HostileParametersStayOneWord) {
  const char* values[] = {
      "x; touch PWNED", "a b --c", "$(touch PWNED)",    "`touch PWNED`",
      "it's",           "\"",      "'; touch PWNED; '", "\\",
      "a\n b",          "",  // the last but one folded
  };
  // The reference is tried bare, in both kinds of quotes and inside a word, since the value needs
  // different quoting in each place.
  for (const char* form : {"%{name}", "'%{name}'", "\"%{name}\"", "x%{name}y"}) {
    for (const char* value : values) {
      fs::remove_all(records());
      fs::create_directories(records());
      // The command first changes to the record directory, so a `touch PWNED` run by the shell
      // would leave its file where the check below looks for it.
      db = mime_test::mailcap_from(dir, "text/plain; cd " + records() + " && " +
                                            script("record_run.sh") + " %s " + form + "\n");
      // The value as a message writes it: quoted, with backslash escapes.
      std::string quoted = "\"";
      // Puts a backslash before quotes and backslashes, so a value of one double quote is written
      // to the header as "\"" and reads back as one character.
      for (const char* c = value; *c; ++c) {
        if (*c == '"' || *c == '\\') quoted += '\\';
        quoted += *c;
      }
      quoted += "\"";
      mime::Tarvo engine = mime_test::engine_over(
          dir, "Content-Type: text/plain; name=" + quoted + "\n\nbody\n", db);
      mime::walk_message(engine);
      ASSERT_EQ(engine.parts.size(), 1u);
      ASSERT_TRUE(mime::open_part_input(engine, engine.parts[0]));
      mime::ExecuteMailcapEntry(engine, engine.parts[0]);
      auto r = runs();
      ASSERT_EQ(r.size(), 1u) << form << " " << value;
      ASSERT_EQ(r[0].args.size(), 2u) << form << " " << value;
      // Unfolding drops the line break of a folded header and keeps the space after it, so "a\n b"
      // arrives as "a b".
      std::string unfolded = std::string(value) == "a\n b" ? "a b" : value;
      std::string want = std::string(form) == "x%{name}y" ? "x" + unfolded + "y" : unfolded;
      EXPECT_EQ(r[0].args[1], want) << form;
      EXPECT_FALSE(fs::exists(records() + "/PWNED")) << form << " " << value;
    }
  }
}

// The viewer plays a part on an engine of its own, after the walk: the part's type and the
// parameters its command names still reach the command, each part its own.
TEST_F(MailcapExecTest, TypeAndParametersReachACommandPlayedAfterTheWalk) {
  const std::string message =
      "Content-Type: multipart/mixed; boundary=b\n\n--b\n"
      "Content-Type: text/plain; charset=us-ascii; name=\"a file.txt\"\n\none\n--b\n"
      "Content-Type: Text/Enriched; CHARSET=iso-8859-1; name=b.txt\n\ntwo\n--b--\n";
  const std::string mailcap =
      "text/*; " + script("record_run.sh") + " %s %t %{charset} %{Name} %{none}\n";
  for (size_t index : {0u, 1u}) {
    fs::remove_all(records());
    fs::create_directories(records());
    play(mailcap, message, index);
    auto r = runs();
    ASSERT_EQ(r.size(), 1u) << index;
    // The five arguments are the file, the type, the charset, the name and the missing parameter,
    // which still takes up a place as an empty word.
    ASSERT_EQ(r[0].args.size(), 5u) << index;
    // The type arrives in lower case, even from a header that says Text/Enriched.
    EXPECT_EQ(r[0].args[1], index == 0 ? "text/plain" : "text/enriched");
    EXPECT_EQ(r[0].args[2], index == 0 ? "us-ascii" : "iso-8859-1");
    EXPECT_EQ(r[0].args[3], index == 0 ? "a file.txt" : "b.txt");
    EXPECT_EQ(r[0].args[4], "");
  }
}

TEST_F(MailcapExecTest, MissingParametersGiveAnEmptyWord) {
  // This engine has walked nothing, so it has neither a type nor parameters.
  mime::Tarvo engine(&db);
  auto cmd = mime::expand_command("v %s %{Missing} %t", "/tmp\\f", engine);
  // A missing parameter becomes a quoted empty word, while an unset type leaves nothing at all,
  // hence the trailing space. The backslash in the path has turned into a slash.
  EXPECT_EQ(cmd.line, "v '/tmp/f' '' ");
  EXPECT_EQ(cmd.file_count, 1);
}

}  // namespace
