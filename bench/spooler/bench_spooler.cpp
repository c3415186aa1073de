// The spooler's side of bench/spooler/run_bench.py: queue, send or fetch, then print a count.
//   bench_spooler queue SPOOLDIR RELAY SENDER RECIPIENT FILE...
//   bench_spooler send SPOOLDIR FOLDERDIR     (one send round: the whole queue, one session)
//   bench_spooler fetch USER PASSWORD HOST MAILBOX [POP3 OPTION...]   (--security=, --ca-file=)
//                                       (ORV_BENCH_POP3IDS: the ids file, and UIDL, in use)
// With ORV_BENCH_SMTP_RELAY set, send goes there instead, with ORV_BENCH_SMTP_SECURITY,
// ORV_BENCH_SMTP_USER, ORV_BENCH_SMTP_PASSWORD and ORV_BENCH_CA_FILE (TLS and AUTH).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/spool_writer.h"
#include "spooler/imap_retriever.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"

namespace orv {
namespace {

class CountingList : public MessageList {
 public:
  void message(std::string_view) override {}
  void error_report(std::string_view text) override {
    ++errors;
    std::fwrite(text.data(), 1, text.size(), stderr);
  }
  void progress(int, int) override {}
  void clear_progress() override {}
  int errors = 0;
};

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The sender's settings from the environment; none when no relay is named there.
void configure_from_environment(SmtpSender& sender) {
  SmtpSettings settings;
  settings.relay = env("ORV_BENCH_SMTP_RELAY");
  if (settings.relay.empty()) return;
  MailSecurity security;
  if (parse_mail_security(env("ORV_BENCH_SMTP_SECURITY"), security)) settings.security = security;
  settings.user = env("ORV_BENCH_SMTP_USER");
  settings.password = env("ORV_BENCH_SMTP_PASSWORD");
  settings.ca_file = env("ORV_BENCH_CA_FILE");
  sender.configure(settings);
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  if (argc >= 7 && std::strcmp(argv[1], "queue") == 0) {
    int queued = 0;
    for (int i = 6; i < argc; ++i) {
      std::string command =
          std::string("sendmail ") + argv[i] + " " + argv[3] + " " + argv[4] + " " + argv[5];
      queued += orv::spool_queue_message(command, argv[2], [](const std::string& t) {
                  std::fprintf(stderr, "%s\n", t.c_str());
                }) == orv::SpoolStatus::queued;
    }
    std::printf("queued %d\n", queued);
    return queued == argc - 6 ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "send") == 0) {
    orv::CountingList list;
    orv::SocketTransport transport;
    orv::NetConnection net(transport, list);
    orv::SmtpSender sender(net, list);
    orv::configure_from_environment(sender);
    orv::QueueRunner runner(sender, list, argv[2], argv[3]);
    runner.scan();
    const size_t queued = runner.queue().entries().size();
    int result = runner.send_round();  // the whole queue over one session
    runner.scan();
    const size_t left = runner.queue().entries().size();
    std::printf("sent %zu left %zu\n", queued - left, left);
    return result == 0 ? 0 : 1;
  }
  if (argc >= 6 && std::strcmp(argv[1], "fetch") == 0) {
    orv::CountingList list;
    orv::SocketTransport transport;
    orv::NetConnection net(transport, list);
    orv::Pop3Retriever pop(net, list);
    // With ORV_BENCH_POP3IDS the ids file is kept there, each id written as its message is stored.
    if (const char* ids = std::getenv("ORV_BENCH_POP3IDS")) pop.remember_ids_in(ids);
    std::vector<std::string> words = {"pop3", std::string("-df") + argv[2],
                                      std::string("-p") + argv[3]};
    for (int i = 6; i < argc; ++i) words.push_back(argv[i]);
    words.push_back(argv[5]);
    words.push_back(argv[4]);
    orv::Pop3Arguments args;
    std::string problem;
    int result;
    if (orv::pop3_parse_arguments(words, args, problem) == 1 && args.imap) {
      orv::ImapRetriever imap(net, list);
      result = imap.retrieve_parsed(args);
    } else {
      result = pop.retrieve(words);
    }
    std::printf("fetch result %d\n", result);
    return result;
  }
  std::fprintf(stderr, "usage: bench_spooler queue|send|fetch ...\n");
  return 2;
}
