#include "spooler/pop3_command.h"

#include <cstdlib>
#include <istream>
#include <ostream>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "spooler/socket_transport.h"

namespace {

constexpr const char* error_file = "pop.err";

class ConsoleMessageList : public MessageList {
 public:
  ConsoleMessageList(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}
  void message(std::string_view text) override { out_ << text << std::flush; }
  void error_report(std::string_view text) override {
    err_ << text << std::flush;
    if (auto file = platform::DosFile::open(error_file, "a")) file->write(text);
  }
  void progress(int, int) override {}
  void clear_progress() override {}

 private:
  std::ostream& out_;
  std::ostream& err_;
};

}  // namespace

int pop3_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  platform::remove_file(error_file);
  ConsoleMessageList list(out, err);
  SocketTransport transport;
  NetConnection net(transport, list);
  Pop3Retriever retriever(net, list);
  retriever.remember_ids_in(Pop3SeenIds::default_path());

  Pop3Arguments args;
  std::string problem;
  if (pop3_parse_arguments(words, args, problem) != 1) return retriever.retrieve(words);
  if (args.password == "-") {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    args.password = line;
  } else if (!args.password) {
    if (const char* from_env = std::getenv("POP3_PASSWORD")) args.password = from_env;
  }
  return retriever.retrieve_parsed(args);
}
