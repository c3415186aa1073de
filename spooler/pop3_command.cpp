#include "spooler/pop3_command.h"

#include <cstdlib>
#include <istream>
#include <ostream>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "spooler/imap_retriever.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_retriever.h"
#include "spooler/socket_transport.h"

namespace orv {

namespace {

constexpr const char* error_file = "pop.err";

class ConsoleMessageList : public MessageList {
 public:
  ConsoleMessageList(std::ostream& out, std::ostream& err, bool keep_error_file)
      : out_(out), err_(err), keep_error_file_(keep_error_file) {}
  void message(std::string_view text) override { out_ << text << std::flush; }
  void error_report(std::string_view text) override {
    err_ << text << std::flush;
    if (!keep_error_file_) return;
    if (auto file = platform::DosFile::open(error_file, "a")) file->write(text);
  }
  void progress(int, int) override {}
  void clear_progress() override {}

 private:
  std::ostream& out_;
  std::ostream& err_;
  bool keep_error_file_;
};

// "pop3 -h": the usage, and no pop.err left behind in the current directory.
bool asks_for_help(const std::vector<std::string>& words) {
  return words.size() == 2 && (words[1] == "-h" || words[1] == "--help" || words[1] == "-?");
}

}  // namespace

int pop3_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  const bool help = asks_for_help(words);
  if (!help) platform::remove_file(error_file);
  ConsoleMessageList list(out, err, !help);
  SocketTransport transport;
  NetConnection net(transport, list);
  Pop3Retriever retriever(net, list);
  retriever.remember_ids_in(Pop3SeenIds::default_path());

  Pop3Arguments args;
  std::string problem;
  if (help) {
    retriever.retrieve({words[0]});  // no arguments: just the usage
    return 0;
  }
  if (pop3_parse_arguments(words, args, problem) != 1) return retriever.retrieve(words);
  if (args.password == "-") {
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    args.password = line;
  } else if (!args.password) {
    if (const char* from_env = std::getenv("POP3_PASSWORD")) args.password = from_env;
  }
  if (args.imap) {
    ImapRetriever imap(net, list);
    imap.remember_uids_in(ImapSeenUids::default_path());
    return imap.retrieve_parsed(args);
  }
  return retriever.retrieve_parsed(args);
}

}  // namespace orv
