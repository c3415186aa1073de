// What an SMTP relay says, through the sender over the scripted transport, for a message
// with a dot line and a long line: the outcome and what the sender sends must not depend on
// how the relay's bytes arrive (whole, or in pieces of the size the first input byte gives).

#include <algorithm>  // scripted_transport.h uses std::min
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "spooler/net_connection.h"
#include "spooler/smtp_sender.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/spooler/scripted_transport.h"

using namespace orv;  // the spooler's units

namespace {

struct Run {
  SmtpResult result;
  std::string sent, messages;
  bool operator==(const Run&) const = default;
};

const std::string& message_file() {
  static const std::string path = [] {
    std::string p = orv_fuzz::scratch_file("message");
    orv_fuzz::write_file(p, "Subject: hi\r\n\r\n.leading dot\r\n" + std::string(1200, 'x') +
                                "\r\nlast line without an end");
    return p;
  }();
  return path;
}

// `upgrade`: STARTTLS and AUTH as a provider asks (the scripted transport pretends the upgrade),
// so the relay's EHLO answer is parsed too.
Run run(const std::string& server, size_t chunk, bool upgrade) {
  ScriptedTransport transport(server, chunk);
  RecordingMessageList list;
  NetConnection net(transport, list);
  SmtpSender sender(net, list);
  if (upgrade) {
    SmtpSettings settings;
    settings.security = orv::MailSecurity::starttls;
    settings.user = "me";
    settings.password = "secret";
    sender.configure(settings);
  }
  Run r;
  r.result = sender.send({"sendmail", message_file(), "relay.example", "me@orv.example",
                          "you@there", "\"two words\"@y"});
  // The file is there and the words are whole: only the relay can make it fail.
  ORV_FUZZ_CHECK(r.result != SmtpResult::file_unreadable && r.result != SmtpResult::usage_error,
                 "a failure the relay cannot cause");
  ORV_FUZZ_CHECK(
      sender.final_state() == SmtpState::done || sender.final_state() == SmtpState::failed,
      "the sender stopped in the middle");
  r.sent = transport.sent;
  r.messages = list.messages;
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orv_fuzz::isolate_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  size_t chunk = 1 + data[0] % 16;
  const bool upgrade = (data[0] & 0x80) != 0;
  std::string server(reinterpret_cast<const char*>(data) + 1, size - 1);
  ORV_FUZZ_CHECK(run(server, SIZE_MAX, upgrade) == run(server, chunk, upgrade),
                 "the sender depends on how the relay's bytes arrive");
  return 0;
}
