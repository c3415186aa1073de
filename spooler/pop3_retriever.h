#pragma once
// The POP3 retriever: fetches every message waiting on a POP3 server (RFC 1939: USER, PASS,
// STAT, RETR, DELE, QUIT) and appends each to a local mailbox, as a state machine.
//
// retrieve() takes the command-line words of the pop3 command and returns the error code:
//   0 success, 1 failure, 13 refused by the server.
// A failed run is reported through the message list's error report. The password is never
// written to the message list, not even by the trace.
//
// With remember_ids_in() the retriever asks the server for its unique ids (UIDL) and records the
// id of each message the moment it is stored whole: a message stored by an earlier run, even one
// killed halfway, is not stored again (with -d it is deleted). The ids of the messages QUIT
// deletes are forgotten before QUIT, since the server may give them to new mail. A server
// without UIDL is fetched as without the file. Only one run at a time uses the file: a second
// waits for the first (set_fetch_lock_wait()) and then gives up with an error.
// A local failure (the mailbox cannot be written or locked) still ends with QUIT, after the
// mailbox was flushed to disk, so the server forgets the messages that were stored and deleted.
//
// With --security=tls the session is TLS from the start (POP3S, port 995 by default); with
// starttls it asks for STLS (RFC 2595) after the greeting. Either way a server that refuses the
// upgrade, or whose certificate does not verify, ends the run before USER, so neither the user
// name nor the password crosses the network in the clear.
//
// With an OAuth token command (--oauth-command) the sign-in is AUTH XOAUTH2 with its token
// instead of USER and PASS, only over TLS; a refused token is fetched once more and tried
// again, then the refusal is reported (13).

#include <chrono>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/fs/run_lock.h"
#include "spooler/mailbox_appender.h"
#include "spooler/message_list.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_arguments.h"
#include "spooler/pop3_seen_ids.h"

namespace orv {

enum class Pop3State {
  greeting,
  stls,
  user,
  pass,
  auth_oauth,  // AUTH XOAUTH2 (RFC 5034) with the token, instead of USER and PASS
  stat,
  uidl,
  retr,
  store,
  dele,
  quit,
  done,
  failed
};

const char* pop3_state_name(Pop3State state);

class Pop3Retriever {
 public:
  Pop3Retriever(NetConnection& net, MessageList& list) : net_(net), list_(list) {}
  int retrieve(const std::vector<std::string>& words);
  // The same with the arguments already parsed (the pop3 command settles the password first).
  int retrieve_parsed(const Pop3Arguments& args);
  Pop3State final_state() const { return state_; }
  // Where the ids of stored messages are kept; empty (the default): UIDL is not asked.
  void remember_ids_in(std::string path) { ids_path_ = std::move(path); }
  void set_mailbox_lock_wait(std::chrono::milliseconds wait) { mailbox_.set_lock_wait(wait); }
  // How long the mailbox lock is kept across messages before others get their turn.
  void set_mailbox_lock_hold(std::chrono::milliseconds hold) { mailbox_.set_lock_hold(hold); }
  void set_fetch_lock_wait(std::chrono::milliseconds wait) { fetch_lock_wait_ = wait; }

 private:
  enum class Expect { plain = 'p', count = 'c', size = 's' };

  int usage(const std::string& problem);
  void enter(Pop3State state);
  Pop3State next_state(bool reply_ok);
  Pop3State next_message();
  bool read_reply(Expect expect);
  bool read_uid_list();
  void send_quit();
  bool store_message();
  void note_record(bool written);
  bool local_failure(bool text_ended);
  void drain_message();
  void save_ids();
  bool kept_long_enough(const std::string& id) const;
  std::string separator_line() const;
  int finish();
  bool read_oauth_reply();
  bool fetch_oauth_token();

  NetConnection& net_;
  MessageList& list_;
  Pop3Arguments args_;
  MailboxAppender mailbox_;
  platform::RunLock fetch_lock_;
  std::chrono::milliseconds fetch_lock_wait_ = std::chrono::seconds(20);
  int message_count_ = 0;
  long message_size_ = 0;
  int current_ = 0;
  bool quit_sent_ = false;
  bool done_ = false;
  bool stored_any_ = false;
  std::string ids_path_;
  bool ids_changed_ = false;
  bool record_failed_ = false;
  bool have_uid_list_ = false;
  std::vector<std::string> deleted_ids_;  // DELE taken, to take effect at QUIT
  Pop3SeenIds seen_;
  std::map<int, std::string> uid_of_;  // message number to its id, from UIDL
  int error_code_ = 0;
  std::string error_text_;
  Pop3State state_ = Pop3State::greeting;
  orv::MailSecurity security_ = orv::MailSecurity::none;
  std::string oauth_token_;  // with --oauth-command
  bool oauth_refreshed_ = false;
};

}  // namespace orv
