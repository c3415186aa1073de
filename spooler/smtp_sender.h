#pragma once
// The SMTP sender: one message, one transaction with a relay (RFC 821), as a state machine.
//
// send() takes the words "sendmail <file> <relay> <sender> <recipients...>" (or "-FILE" as the
// first recipient word, naming a file of recipients) and returns:
//   0 sent, 1 failure during transfer, 2 message file unreadable, 3 could not connect,
//   4 usage error.
// Failures are reported through the message list's error report before it returns.

#include <string>
#include <vector>

#include "spooler/message_list.h"
#include "spooler/net_connection.h"

enum class SmtpState {
  greeting,
  helo,
  mail_from,
  rcpt_to,
  data,
  text,
  data_end,
  quit,
  done,
  failed
};

const char* smtp_state_name(SmtpState state);

// The address as written in MAIL FROM and RCPT TO: the relay added when there is no "@",
// a source route for several, specials escaped.
std::string smtp_address_form(const std::string& address, const std::string& relay_host);

class SmtpSender {
 public:
  SmtpSender(NetConnection& net, MessageList& list) : net_(net), list_(list) {}
  int send(const std::vector<std::string>& words);
  // The state the last run ended in (done or failed), for tests and the trace.
  SmtpState final_state() const { return state_; }

 private:
  void enter(SmtpState state);
  SmtpState next_state(bool reply_ok) const;
  bool read_reply(int expected);
  void send_text();
  void show_progress();
  int report(const std::string& file);

  NetConnection& net_;
  MessageList& list_;
  int result_ = 0;
  std::string reply_text_;
  std::string relay_;
  std::string relay_host_;
  std::string sender_;
  std::string helo_domain_;
  std::vector<std::string> recipients_;
  size_t next_recipient_ = 0;
  bool done_ = false;
  int progress_ = 0;
  std::string message_file_;
  SmtpState state_ = SmtpState::greeting;
};
