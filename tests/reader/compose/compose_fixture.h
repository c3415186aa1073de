#pragma once
// A composing reader on a scratch home: the To and About-to-Send dialogs answered by the test,
// an editor that appends a text, and the spool queue read back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "common/spool_queue.h"
#include "reader/compose/compose.h"
#include "reader/config/options.h"
#include "reader/core/reader.h"
#include "reader/ops/copy_message.h"
#include "tests/reader/core/screen_fixture.h"

namespace orv {

// The compose dialogs answered by the test: the To dialog gets `details`, About to Send each
// answer of `verify` in turn (Send when they run out).
struct ComposeFrontEnd : RecordingFrontEnd {
  int enter_details(HeaderFields& fields) override {
    shown_details = fields;
    if (!details) return 2;
    fields = *details;
    return 1;
  }
  int verify_send(HeaderFields& fields) override {
    ++verifications;
    int answer = verify.empty() ? 1 : verify.front();
    if (!verify.empty()) verify.erase(verify.begin());
    if (edit_verify) edit_verify(fields);
    return answer;
  }

  std::optional<HeaderFields> details;
  HeaderFields shown_details;
  std::vector<int> verify;
  std::function<void(HeaderFields&)> edit_verify;
  int verifications = 0;
};

inline std::string without_crs(std::string text) {
  std::erase(text, '\r');
  return text;
}

class Compose : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    reader.front = &compose_front;
    reader.environment.variables["ORV"] = dir.path();
    reader.paths.host_name = "myhost";
    reader.paths.host_full_name = "myhost.example.org";
    reader.paths.spool_dir = dir.path() + "/spool";
    reader.paths.bin_dir = dir.path() + "/bin";
    reader.options.popserver = "relay.example.org";
    reader.options.maildir.expanded = dir.path() + "/folders";
    reader.options.sentmail.expanded = dir.path() + "/folders/sent";
    std::filesystem::create_directories(dir.path() + "/folders");
    reader.options.userlevel = 1;
    reader.options.editor = {"none", "none"};
    reader.message_kept = false;
    compose_front.details = HeaderFields{};
  }

  // An editor that appends `text` to the file it is given.
  void editor_appending(const std::string& text) {
    std::string script = dir.path() + "/append-editor";
    orv_test::write_file(dir.path() + "/editor-text", text);
    orv_test::write_file(script, "#!/bin/sh\ncat '" + dir.path() + "/editor-text' >> \"$1\"\n");
    ::chmod(script.c_str(), 0755);
    reader.options.editor = {script, script};
  }
  void details(const std::string& to, const std::string& subject, const std::string& cc = "",
               int edit = 1, int copy = 0) {
    HeaderFields f;
    f.to = to;
    f.subject = subject;
    f.cc = cc;
    f.edit = edit;
    f.copy = copy;
    compose_front.details = f;
  }
  // The one queued message: its data file and its control file's lines.
  std::string queued_data() {
    std::vector<std::string> data;
    for (const auto& e : std::filesystem::directory_iterator(reader.paths.spool_dir))
      if (e.path().filename().string()[0] == 'D' || e.path().filename().string()[0] == 'd')
        data.push_back(e.path());
    if (data.size() != 1) return "<" + std::to_string(data.size()) + " data files>";
    return without_crs(orv_test::read_file(data[0]));
  }
  std::vector<std::string> queued_words() {
    SpoolQueue queue;
    queue.scan(reader.paths.spool_dir, [](const std::string&) {});
    std::vector<std::string> words;
    if (queue.head()) spool_sending_words(reader.paths.spool_dir, queue.head()->sequence, words);
    return words;
  }
  std::string header_of(const std::string& message) {
    return message.substr(0, message.find("\n\n") + 1);
  }
  std::string body_of(const std::string& message) {
    return message.substr(message.find("\n\n") + 2);
  }

  ComposeFrontEnd compose_front;
};

}  // namespace orv
