// What an IMAP server says, through the response reader and the IMAP retriever over the
// scripted transport: no input may crash either, grow them without bound, or leave the
// retriever between states; the reader's responses, and the retriever's outcome, what it sends
// and what it stores must not depend on how the server's bytes arrive (whole, or in pieces of
// the size the first input byte gives). A session that ends in IDLE is resumed once. Every
// file it writes is in the scratch directory.

#include <algorithm>  // scripted_transport.h uses std::min
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "spooler/imap_reader.h"
#include "spooler/imap_retriever.h"
#include "spooler/net_connection.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/spooler/scripted_transport.h"

using namespace orv;  // the spooler's units

namespace {

struct Run {
  int result;
  std::string sent, box, errors;
  bool operator==(const Run&) const = default;
};

std::string without_dates(std::string box) {
  const std::string from = "From mailer-daemon ";
  for (size_t at = 0; (at = box.find(from, at)) != std::string::npos; at += from.size()) {
    size_t end = box.find('\n', at);
    if (end == std::string::npos) end = box.size();
    box.replace(at + from.size(), end - at - from.size(), "DATE");
  }
  return box;
}

// The responses as one text, each token's kind and bytes; "ERROR" where the reader stops.
std::string responses(std::string_view input, size_t chunk) {
  ImapLimits limits;
  limits.literal_max = 1 << 16;  // small enough that a fuzzer reaches the bounds
  limits.line_max = 1 << 14;
  ImapReader reader(limits);
  std::string out;
  ImapResponse r;
  for (size_t at = 0; at < input.size(); at += chunk) {
    reader.feed(input.substr(at, chunk));
    int got;
    while ((got = reader.next(r)) == 1) {
      out += std::to_string(static_cast<int>(r.kind)) + r.tag + "|" + r.status + "|" + r.text;
      for (const auto* list : {&r.code, &r.tokens})
        for (const ImapToken& t : *list)
          out += "<" + std::to_string(static_cast<int>(t.kind)) + ":" + t.text + ">";
      out += "\n";
    }
    if (got < 0) return out + "ERROR";
    ORV_FUZZ_CHECK(reader.pending() <= input.size(), "the reader holds more than it was fed");
  }
  return out;
}

// `idle`: a session that ends in IDLE is asked for news and resumed once, as vantd does.
Run run(const std::string& server, size_t chunk, bool starttls, bool idle) {
  const std::string box = orv_fuzz::scratch_file("box");
  const std::string ids = orv_fuzz::scratch_file("imapids");
  std::remove(box.c_str());
  std::remove(ids.c_str());
  ScriptedTransport transport(server, chunk);
  RecordingMessageList list;
  NetConnection net(transport, list);
  ImapRetriever imap(net, list);
  imap.remember_uids_in(ids);
  Pop3Arguments args;
  args.user = "me";
  args.password = "secret";
  args.mailbox = box;
  args.host = "imap.example";
  args.delete_after = true;
  args.imap = true;
  args.plaintext_login = !starttls;
  if (starttls) args.security = MailSecurity::starttls;
  imap.allow_idle(idle);
  Run r;
  r.result = imap.retrieve_parsed(args);
  if (imap.idling()) {
    imap.idle_news();
    r.result = imap.resume() * 100 + r.result;
    imap.stop_idle();
    ORV_FUZZ_CHECK(!imap.idling(), "still idling after stop_idle()");
  }
  for (int code : {r.result % 100, r.result / 100})
    ORV_FUZZ_CHECK(code == 0 || code == 1 || code == 13, "an unknown error code");
  ORV_FUZZ_CHECK(imap.final_state() == ImapState::done || imap.final_state() == ImapState::failed,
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
  const bool starttls = (data[0] & 0x80) != 0;
  const bool idle = (data[0] & 0x40) != 0;
  std::string server(reinterpret_cast<const char*>(data) + 1, size - 1);
  ORV_FUZZ_CHECK(responses(server, server.size() + 1) == responses(server, chunk),
                 "the reader depends on how the bytes arrive");
  ORV_FUZZ_CHECK(run(server, SIZE_MAX, starttls, idle) == run(server, chunk, starttls, idle),
                 "the retriever depends on how the server's bytes arrive");
  return 0;
}
