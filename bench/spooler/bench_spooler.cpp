// The spooler's side of bench/spooler/run_bench.py: queue, send or fetch, then print a count.
//   bench_spooler queue SPOOLDIR RELAY SENDER RECIPIENT FILE...
//   bench_spooler send SPOOLDIR FOLDERDIR     (one send round: the whole queue, one session)
//   bench_spooler fetch USER PASSWORD HOST MAILBOX
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/spool_writer.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "spooler/queue_runner.h"
#include "spooler/smtp_sender.h"
#include "spooler/socket_transport.h"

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

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 7 && std::strcmp(argv[1], "queue") == 0) {
    int queued = 0;
    for (int i = 6; i < argc; ++i) {
      std::string command =
          std::string("sendmail ") + argv[i] + " " + argv[3] + " " + argv[4] + " " + argv[5];
      queued += spool_queue_message(command, argv[2], [](const std::string& t) {
                  std::fprintf(stderr, "%s\n", t.c_str());
                }) == SpoolStatus::queued;
    }
    std::printf("queued %d\n", queued);
    return queued == argc - 6 ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "send") == 0) {
    CountingList list;
    SocketTransport transport;
    NetConnection net(transport, list);
    SmtpSender sender(net, list);
    QueueRunner runner(sender, list, argv[2], argv[3]);
    runner.scan();
    const size_t queued = runner.queue().entries().size();
    int result = runner.send_round();  // the whole queue over one session
    runner.scan();
    const size_t left = runner.queue().entries().size();
    std::printf("sent %zu left %zu\n", queued - left, left);
    return result == 0 ? 0 : 1;
  }
  if (argc == 6 && std::strcmp(argv[1], "fetch") == 0) {
    CountingList list;
    SocketTransport transport;
    NetConnection net(transport, list);
    Pop3Retriever pop(net, list);
    int result = pop.retrieve(
        {"pop3", std::string("-df") + argv[2], std::string("-p") + argv[3], argv[5], argv[4]});
    std::printf("fetch result %d\n", result);
    return result;
  }
  std::fprintf(stderr, "usage: bench_spooler queue|send|fetch ...\n");
  return 2;
}
