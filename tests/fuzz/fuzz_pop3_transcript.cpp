// What a POP3 server says, through the retriever over the scripted transport: the outcome, what
// the retriever sends and what it stores must not depend on how the server's bytes arrive
// (whole, or in pieces of the size the first input byte gives).

#include <algorithm>  // scripted_transport.h uses std::min
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/spooler/scripted_transport.h"

namespace {

struct Run {
  int result;
  std::string sent, box, errors;
  bool operator==(const Run&) const = default;
};

// The stored mailbox with the dates of its separator lines blotted out.
std::string without_dates(std::string box) {
  const std::string from = "From mailer-daemon ";
  for (size_t at = 0; (at = box.find(from, at)) != std::string::npos; at += from.size()) {
    size_t end = box.find('\n', at);
    if (end == std::string::npos) end = box.size();
    box.replace(at + from.size(), end - at - from.size(), "DATE");
  }
  return box;
}

// `stls`: the dialogue with STLS first (the scripted transport pretends the upgrade).
Run run(const std::string& server, size_t chunk, bool stls) {
  const std::string box = orv_fuzz::scratch_file("box");
  std::remove(box.c_str());
  ScriptedTransport transport(server, chunk);
  RecordingMessageList list;
  NetConnection net(transport, list);
  Pop3Retriever pop(net, list);
  Run r;
  std::vector<std::string> words = {"pop3", "-dfme", "-psecret", box, "pop.example"};
  if (stls) words.insert(words.begin() + 3, "--security=starttls");
  r.result = pop.retrieve(words);
  ORV_FUZZ_CHECK(r.result == 0 || r.result == 1 || r.result == 13, "an unknown error code");
  ORV_FUZZ_CHECK(pop.final_state() == Pop3State::done || pop.final_state() == Pop3State::failed,
                 "the retriever stopped in the middle");
  if (server.find("secret") == std::string::npos)
    ORV_FUZZ_CHECK(list.messages.find("secret") == std::string::npos, "the password was shown");
  r.sent = transport.sent;
  r.box = without_dates(orv_fuzz::read_file(box));
  for (const std::string& e : list.errors) r.errors += e + "\n";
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
  const bool stls = (data[0] & 0x80) != 0;
  std::string server(reinterpret_cast<const char*>(data) + 1, size - 1);
  ORV_FUZZ_CHECK(run(server, SIZE_MAX, stls) == run(server, chunk, stls),
                 "the retriever depends on how the server's bytes arrive");
  return 0;
}
