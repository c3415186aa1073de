/*
 * Runs one fetch from a command line: it sets up the console list, the connection and the POP3
 * retriever, parses the words, settles where the password comes from and hands the result to the
 * POP3 or IMAP retriever. Both retrievers would use the same connection and list, and the chosen
 * one's result is the exit code.
 */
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

class ConsoleMessageList : public MessageList {
 public:
  ConsoleMessageList(std::ostream& out, std::ostream& err, std::string error_file)
      : out_(out), err_(err), error_file_(std::move(error_file)) {}
  void message(std::string_view text) override { out_ << text << std::flush; }
  void error_report(std::string_view text) override {
    err_ << text << std::flush;
    if (error_file_.empty()) return;
    // Opened anew for each report; when that fails, the text has still gone to `err`.
    if (auto file = platform::DosFile::open(error_file_, "a")) file->write(text);
  }
  void progress(int, int) override {}
  void clear_progress() override {}

 private:
  std::ostream& out_;
  std::ostream& err_;
  std::string error_file_;
};

// "pop3 -h": the usage, and no error file.
bool asks_for_help(const std::vector<std::string>& words) {
  return words.size() == 2 && (words[1] == "-h" || words[1] == "--help" || words[1] == "-?");
}

}  // namespace

int pop3_command(const std::vector<std::string>& words, std::istream& in, std::ostream& out,
                 std::ostream& err) {
  const bool help = asks_for_help(words);
  const char* named = std::getenv("POP3_ERROR_FILE");
  // The usage ends in an error report, so an empty name here keeps help from removing or writing
  // the file.
  const std::string error_file = named && !help ? named : "";
  if (!error_file.empty()) platform::remove_file(error_file);
  ConsoleMessageList list(out, err, error_file);
  SocketTransport transport;
  // Declared after the transport and the list, so it is destroyed first: its destructor closes
  // through them.
  NetConnection net(transport, list);
  Pop3Retriever retriever(net, list);
  retriever.remember_ids_in(Pop3SeenIds::default_path());

  Pop3Arguments args;
  std::string problem;
  if (help) {
    retriever.retrieve({words[0]});  // no arguments: just the usage
    return 0;
  }
  // retrieve() parses the words again, fails the same way and shows the usage with the problem
  // line.
  if (pop3_parse_arguments(words, args, problem) != 1) return retriever.retrieve(words);
  // An absent password does not equal "-", so it goes on to the environment variable.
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
