#pragma once
// The SMTP sender: one message, one transaction with a relay (RFC 821), as a state machine.
//
// send() takes the words "sendmail <file> <relay> <sender> <recipients...>" (or "-FILE" as the
// first recipient word, naming a file of recipients) and returns an SmtpResult.
// Failures are reported through the message list's error report before it returns.
//
// A round sends several messages over one connection: between begin_round() and end_round()
// the connection stays open after each message, and the next message to the same relay goes
// over it after RSET (a relay given as another name or port gets a connection of its own).
//
// configure() adds what a mail provider asks for: another relay than the queued one, TLS
// (implicit, or STARTTLS after EHLO, RFC 3207, with EHLO again after the upgrade) and AUTH
// PLAIN or LOGIN (RFC 4954) as the relay offers them. A required upgrade that the relay does
// not offer, a certificate that does not verify or a refused AUTH ends the run before MAIL
// FROM: the message stays queued (failure_is_temporary()). AUTH goes only over an encrypted
// connection unless the settings allow plain text. Without configure() the sender speaks
// HELO and plain SMTP.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/mail_security.h"
#include "spooler/message_list.h"
#include "spooler/net_connection.h"
#include "spooler/sasl_oauth.h"
#include "spooler/smtp_capabilities.h"

namespace orv {

struct SmtpSettings {
  std::string relay;  // name[:port]; empty: the relay the message was queued for
  std::optional<orv::MailSecurity> security;  // empty: tls on port 465, else none
  std::string user;                           // for AUTH
  std::string password;
  orv::SmtpAuthUse auth = orv::SmtpAuthUse::tls_only;
  std::string ca_file;
  // OAuth 2.0 instead of the password: the shell command that prints the access token.
  std::string oauth_command;
};

// What one send() came to; the numbers are the sendmail exit codes of old.
enum class SmtpResult {
  sent = 0,
  transfer_failed = 1,  // refused or cut off during the transaction
  file_unreadable = 2,  // the message file could not be opened
  no_connection = 3,    // the relay could not be reached
  usage_error = 4,      // too few words
};

enum class SmtpState {
  greeting,
  helo,
  ehlo,
  starttls,
  auth_plain,
  auth_login,
  auth_login_user,
  auth_login_password,
  auth_oauth,        // AUTH OAUTHBEARER or XOAUTH2 with the token
  auth_oauth_error,  // the answer to the server's error challenge
  rset,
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

// The address as written in MAIL FROM and RCPT TO: `domain` added when there is no "@",
// a source route for several, specials escaped.
std::string smtp_address_form(const std::string& address, const std::string& domain);

// The domain for an address without one: the relay's name, or, for a relay given as a number
// (which no relay takes as a mail domain), the sender's own domain (the host's full name).
std::string smtp_default_domain(const std::string& relay_host, const std::string& sender);

class SmtpSender {
 public:
  SmtpSender(NetConnection& net, MessageList& list) : net_(net), list_(list) {}
  [[nodiscard]] SmtpResult send(const std::vector<std::string>& words);
  void configure(SmtpSettings settings) { settings_ = std::move(settings); }
  // The state the last run ended in (done or failed), for tests and the trace.
  SmtpState final_state() const { return state_; }

  // Called once the relay has taken a message (its 250 to the end of the text), before QUIT
  // or the next message.
  void on_accepted(std::function<void()> hook) { on_accepted_ = std::move(hook); }

  void begin_round() { in_round_ = true; }
  // QUIT on the open connection, if any, and close it.
  void end_round();
  // After a failed send(): true when trying again later may work (a 4xx reply, no connection,
  // a lost reply); false for a refusal (5xx), an unreadable message or a usage error.
  bool failure_is_temporary() const { return temporary_; }
  // After a failed send(): the relay cannot be worked with now (no connection, a lost reply,
  // 421, or a refused greeting or HELO): the rest of a round to it can wait.
  bool relay_unavailable() const { return relay_unavailable_; }

 private:
  void enter(SmtpState state);
  SmtpState next_state(bool reply_ok);
  SmtpState after_ehlo();
  SmtpState session_failure(std::string text);
  bool may_authenticate() const;
  // `timeout_ms` below 0: the connection's reply bound.
  bool read_reply(int expected, int timeout_ms = -1);
  void note_failure(long code, bool lost);
  bool reset_session();
  void quit_session();
  void send_text();
  void show_progress();
  SmtpResult report(const std::string& file);

  SmtpSettings settings_;
  // OAuth: the mechanism, the token of this session, and whether it was fetched once more.
  OAuthMechanism oauth_mechanism_ = OAuthMechanism::oauthbearer;
  std::string oauth_token_;
  bool oauth_refreshed_ = false;
  SmtpState oauth_state(bool refresh);
  orv::MailSecurity security_ = orv::MailSecurity::none;  // of this run
  std::vector<std::string> ehlo_lines_;
  SmtpCapabilities capabilities_;
  NetConnection& net_;
  MessageList& list_;
  SmtpResult result_ = SmtpResult::sent;
  std::string reply_text_;
  std::string relay_;
  std::string relay_host_;
  std::string domain_;
  std::string sender_;
  std::string helo_domain_;
  std::vector<std::string> recipients_;
  size_t next_recipient_ = 0;
  bool done_ = false;
  int progress_ = 0;
  std::string message_file_;
  SmtpState state_ = SmtpState::greeting;
  bool in_round_ = false;
  std::string session_relay_;      // the relay the open connection goes to
  bool transaction_open_ = false;  // MAIL sent and not yet closed by an accepted text or RSET
  bool classified_ = false;
  bool temporary_ = false;
  bool relay_unavailable_ = false;
  std::function<void()> on_accepted_;
};

}  // namespace orv
