/*
 * Delivers one message per send() call by running the SMTP dialogue as a state machine: enter()
 * writes a state's command, read_reply() waits for the answer, and next_state() picks what follows
 * until done or failed. A failure leaves its text in reply_text_ and its kind in two flags, and
 * send() returns through report(), which shows the outcome. Within a round the connection can
 * outlive a message: the next one for the same relay starts at MAIL FROM, after RSET if a
 * transaction was left open, and end_round() sends QUIT.
 */
#include "spooler/smtp_sender.h"

#include <cassert>
#include <cctype>
#include <memory>

#include "common/spool_words.h"
#include "platform/fs/dos_file.h"
#include "platform/text/base64.h"
#include "spooler/smtp_auth.h"

namespace orv {

namespace {

constexpr uint16_t smtp_port = 25;
constexpr size_t text_line_max = 1019;
constexpr size_t reply_line_max = 540;
constexpr int progress_steps = 5;
constexpr int progress_bytes = 129;

// Characters that get a backslash inside an address: controls, DEL, bytes from 128 up and the
// listed specials. Space and "." pass unescaped.
bool needs_escape(unsigned char c) {
  if (c < 32 || c >= 127) return true;
  switch (c) {
    case '"':
    case '(':
    case ')':
    case ',':
    case ':':
    case ';':
    case '<':
    case '>':
    case '\\':
      return true;
    default:
      return false;
  }
}

void append_escaped(std::string& out, std::string_view part) {
  for (char c : part) {
    if (needs_escape(static_cast<unsigned char>(c))) out += '\\';
    out += c;
  }
}

// The reply code each state waits for.
int expected_code(SmtpState state) {
  // read_reply() compares only the hundreds, so 235 accepts any 2xx and 334 any 3xx. A 334
  // challenge therefore counts as not accepted where 235 is awaited.
  switch (state) {
    case SmtpState::greeting:
    case SmtpState::starttls:
      return 220;
    case SmtpState::auth_plain:
    case SmtpState::auth_login_password:
    case SmtpState::auth_oauth:
    case SmtpState::auth_oauth_error:
      return 235;
    case SmtpState::auth_login:
    case SmtpState::auth_login_user:
      return 334;
    case SmtpState::data:
      return 354;
    case SmtpState::quit:
      return 221;
    case SmtpState::text:
      return 0;  // the text has no reply of its own
    default:
      return 250;
  }
}

}  // namespace

const char* smtp_state_name(SmtpState state) {
  switch (state) {
    case SmtpState::greeting:
      return "greeting";
    case SmtpState::helo:
      return "helo";
    case SmtpState::ehlo:
      return "ehlo";
    case SmtpState::starttls:
      return "starttls";
    case SmtpState::auth_plain:
      return "auth_plain";
    case SmtpState::auth_login:
      return "auth_login";
    case SmtpState::auth_login_user:
      return "auth_login_user";
    case SmtpState::auth_login_password:
      return "auth_login_password";
    case SmtpState::auth_oauth:
      return "auth_oauth";
    case SmtpState::auth_oauth_error:
      return "auth_oauth_error";
    case SmtpState::rset:
      return "rset";
    case SmtpState::mail_from:
      return "mail_from";
    case SmtpState::rcpt_to:
      return "rcpt_to";
    case SmtpState::data:
      return "data";
    case SmtpState::text:
      return "text";
    case SmtpState::data_end:
      return "data_end";
    case SmtpState::quit:
      return "quit";
    case SmtpState::done:
      return "done";
    case SmtpState::failed:
      return "failed";
  }
  return "?";
}

std::string smtp_default_domain(const std::string& relay_host, const std::string& sender) {
  bool numeric = !relay_host.empty() && std::isdigit(static_cast<unsigned char>(relay_host[0]));
  size_t at = sender.rfind('@');
  if (!numeric || at == std::string::npos || at + 1 == sender.size()) return relay_host;
  return sender.substr(at + 1);
}

// Writes an address for MAIL FROM and RCPT TO: "a" with host "h" becomes "a@h", and "a@b" keeps
// its form. send() works with domain_ here, which may differ from the relay's name.
std::string smtp_address_form(const std::string& address, const std::string& relay_host) {
  std::vector<std::string_view> parts;
  std::string_view rest(address);
  for (size_t at; (at = rest.find('@')) != std::string_view::npos; rest.remove_prefix(at + 1))
    parts.push_back(rest.substr(0, at));
  parts.push_back(rest);

  std::string out;
  if (parts.size() == 1) {
    append_escaped(out, parts[0]);
    out += '@';
    append_escaped(out, relay_host);
    return out;
  }
  // a@b@c@d becomes the source route @d,@c:a@b
  for (size_t i = parts.size() - 1; i >= 2; --i) {
    // For a@b@c@d, i is 3 and writes "@d,", then 2 and writes "@c:". With two parts i starts at 1
    // and the loop is skipped.
    out += '@';
    append_escaped(out, parts[i]);
    out += i == 2 ? ':' : ',';
  }
  append_escaped(out, parts[0]);
  out += '@';
  append_escaped(out, parts[1]);
  return out;
}

// The display cycles rather than fills: calls 1 to 7 show 1, 2, 3, 4, 0, 1, 2 of 5.
void SmtpSender::show_progress() {
  ++progress_;
  list_.progress(progress_ % progress_steps, progress_steps);
}

// The first failure of a run decides what kind it was.
void SmtpSender::note_failure(long code, bool lost) {
  // Later errors do not change the verdict, unless next_state() has cleared classified_ because an
  // OAuth refusal is followed by another try.
  if (classified_) return;
  classified_ = true;
  const bool authenticating =
      state_ == SmtpState::auth_plain || state_ == SmtpState::auth_login ||
      state_ == SmtpState::auth_login_user || state_ == SmtpState::auth_login_password ||
      state_ == SmtpState::auth_oauth || state_ == SmtpState::auth_oauth_error;
  // A refused AUTH, or a relay that cannot do what the profile asks, is the account's problem,
  // not the message's: it waits until the settings work.
  temporary_ = lost || code / 100 == 4 || authenticating || state_ == SmtpState::starttls ||
               state_ == SmtpState::ehlo;
  // This flag says that other messages for the same relay would fare no better. A 550 to RCPT TO
  // sets neither flag, a 451 there sets only temporary_, and a 421 or a lost connection sets both.
  relay_unavailable_ = lost || code == 421 || state_ == SmtpState::greeting ||
                       state_ == SmtpState::helo || state_ == SmtpState::ehlo ||
                       state_ == SmtpState::starttls || authenticating;
}

// Judges the last line of a reply by its hundreds digit. On failure state_ must still be the state
// whose command was sent, since note_failure() decides by it.
bool SmtpSender::read_reply(int expected, int timeout_ms) {
  net_.flush();
  std::string line;
  for (;;) {
    if (net_.read_reply_line(line, reply_line_max, timeout_ms) < 0) {
      // Once QUIT is under way, a relay that hangs up without answering counts as a normal end.
      if (done_) {
        reply_text_ = "250 OK\n";
        return true;
      }
      reply_text_ = "451 Receive timeout\n";
      result_ = SmtpResult::transfer_failed;
      note_failure(0, true);
      return false;
    }
    if (net_.debug) list_.message(line);
    // Stored before the continuation test, so the whole EHLO answer reaches
    // smtp_parse_capabilities().
    if (state_ == SmtpState::ehlo) ehlo_lines_.push_back(line);
    if (line.size() > 3 && line[3] == '-') continue;  // continuation of a multi-line reply
    // Reply codes have three digits: a longer number is no code of any hundred.
    long code = NetConnection::reply_number(line, 1000);
    if (code / 100 == expected / 100) return true;
    reply_text_ = line;
    if (!done_) {
      result_ = SmtpResult::transfer_failed;
      note_failure(code, false);
    }
    return false;
  }
}

// Between two messages of a round: the relay forgets the last transaction, whatever became of
// it. False when the connection is no good any more.
bool SmtpSender::reset_session() {
  // A message the relay took at the end of its text has closed its transaction (RFC 5321
  // 4.1.1.4): only one that ended otherwise needs RSET, which spares a round trip a message.
  bool ok = true;
  if (transaction_open_) {
    enter(SmtpState::rset);
    ok = read_reply(250);
    transaction_open_ = false;
  }
  // A refused or lost RSET only makes send() open a new connection, so the failure it recorded is
  // wiped and not charged to the next message.
  result_ = SmtpResult::sent;
  reply_text_.clear();
  classified_ = temporary_ = relay_unavailable_ = false;
  return ok;
}

// done_ is raised around QUIT so that its reply cannot turn into a failure, and lowered again
// because send() may go on with another relay. On a closed connection the dialogue is skipped.
void SmtpSender::quit_session() {
  if (net_.is_open()) {
    done_ = true;
    enter(SmtpState::quit);
    read_reply(221);
    done_ = false;
  }
  net_.close();
}

void SmtpSender::end_round() {
  in_round_ = false;
  quit_session();
}

void SmtpSender::enter(SmtpState state) {
  state_ = state;
  if (net_.trace) list_.message(message_printf("SMTP state %s\n", smtp_state_name(state)));
  switch (state) {
    case SmtpState::greeting:
      break;
    case SmtpState::helo:
      net_.write_text("HELO " + helo_domain_ + "\n");
      break;
    case SmtpState::ehlo:
      // EHLO is sent a second time after STARTTLS, and offers from before the upgrade must not mix
      // with the new ones.
      ehlo_lines_.clear();
      capabilities_ = SmtpCapabilities{};
      net_.write_text("EHLO " + helo_domain_ + "\n");
      break;
    case SmtpState::starttls:
      net_.write_text("STARTTLS\n");
      break;
    case SmtpState::auth_plain:
      if (net_.trace) list_.message("AUTH PLAIN (not shown)\n");
      net_.write_secret(smtp_auth_plain_command(settings_.user, settings_.password) + "\n");
      break;
    case SmtpState::auth_login:
      net_.write_text("AUTH LOGIN\n");
      break;
    case SmtpState::auth_login_user:
      net_.write_text(platform::text::encode_base64(settings_.user) + "\n");
      break;
    case SmtpState::auth_login_password:
      if (net_.trace) list_.message("(password not shown)\n");
      net_.write_secret(platform::text::encode_base64(settings_.password) + "\n");
      break;
    case SmtpState::auth_oauth: {
      if (net_.trace) list_.message("AUTH with the OAuth token (not shown)\n");
      const HostAndPort where = host_and_port(settings_.relay, 0);
      std::string response = oauth_initial_response(oauth_mechanism_, settings_.user, oauth_token_,
                                                    where.host, where.port);
      net_.write_secret(std::string("AUTH ") + oauth_mechanism_name(oauth_mechanism_) + " " +
                        response + "\n");
      std::fill(response.begin(), response.end(), '\0');
      break;
    }
    case SmtpState::auth_oauth_error:
      net_.write_text(oauth_error_answer(oauth_mechanism_) + "\n");
      break;
    case SmtpState::rset:
      net_.write_text("RSET\n");
      break;
    case SmtpState::mail_from:
      // Set before the reply arrives, so a refused MAIL FROM also gets an RSET if the connection
      // is used again.
      transaction_open_ = true;
      net_.write_text("MAIL FROM:<" + smtp_address_form(sender_, domain_) + ">\n");
      break;
    case SmtpState::rcpt_to:
      // The index moves on as the command is written and next_state() compares it with the list's
      // size, so three recipients give three RCPT TO commands before DATA.
      net_.write_text("RCPT TO:<" + smtp_address_form(recipients_[next_recipient_++], domain_) +
                      ">\n");
      break;
    case SmtpState::data:
      net_.write_text("DATA\n");
      break;
    case SmtpState::text:
      show_progress();
      send_text();
      break;
    case SmtpState::data_end:
      // send_text() has already written the final dot; this state only waits for its reply.
      break;
    case SmtpState::quit:
      done_ = true;
      net_.write_text("QUIT\n");
      break;
    case SmtpState::done:
      transaction_open_ = false;  // the relay took the text: its transaction is closed
      break;
    case SmtpState::failed:
      break;
  }
}

// The session could not be set up as the settings require: nothing of the message has gone, and
// it waits for the next round.
SmtpState SmtpSender::session_failure(std::string text) {
  // Overrides what read_reply() recorded: even a 5xx refusal of AUTH ends up temporary and
  // relay-wide.
  reply_text_ = std::move(text);
  result_ = SmtpResult::transfer_failed;
  classified_ = temporary_ = relay_unavailable_ = true;
  return SmtpState::failed;
}

// AUTH with a token from the command (a fresh one when `refresh`), or the failure that stops it.
SmtpState SmtpSender::oauth_state(bool refresh) {
  if (capabilities_.auth_oauthbearer) {
    oauth_mechanism_ = OAuthMechanism::oauthbearer;
  } else if (capabilities_.auth_xoauth2) {
    oauth_mechanism_ = OAuthMechanism::xoauth2;
  } else {
    return session_failure("SMTP: the server offers neither OAUTHBEARER nor XOAUTH2\n");
  }
  // The token is kept between messages, and the command runs only when there is none yet or the
  // relay has refused the old one, which is overwritten before it is cleared.
  if (refresh || oauth_token_.empty()) {
    std::fill(oauth_token_.begin(), oauth_token_.end(), '\0');
    oauth_token_.clear();
    std::string problem;
    if (oauth_fetch_token(settings_.oauth_command, oauth_token_, problem) != 1)
      return session_failure(problem + "\n");
  }
  return SmtpState::auth_oauth;
}

// Signing in needs a password or a token command, and a connection that secure() accepts unless
// the setting `plaintext` waives that; `never` overrules both.
bool SmtpSender::may_authenticate() const {
  if (settings_.auth == orv::SmtpAuthUse::never) return false;
  if (settings_.password.empty() && settings_.oauth_command.empty()) return false;
  return net_.secure() || settings_.auth == orv::SmtpAuthUse::plaintext;
}

SmtpState SmtpSender::after_ehlo() {
  capabilities_ = smtp_parse_capabilities(ehlo_lines_);
  // The secure() test keeps the EHLO after the upgrade from asking for STARTTLS again. A relay
  // that does not offer it ends the session here, before anything of the message is sent.
  if (security_ == orv::MailSecurity::starttls && !net_.secure()) {
    if (!capabilities_.starttls) return session_failure("SMTP: the server offers no STARTTLS\n");
    return SmtpState::starttls;
  }
  // A token command takes precedence over a password, and each sign-in gets a new allowance of one
  // token refresh.
  if (may_authenticate() && !settings_.oauth_command.empty()) {
    oauth_refreshed_ = false;
    return oauth_state(false);
  }
  if (may_authenticate()) {
    // PLAIN is preferred and takes one exchange where LOGIN takes three. With neither offered the
    // message goes on without signing in.
    if (capabilities_.auth_plain) return SmtpState::auth_plain;
    if (capabilities_.auth_login) return SmtpState::auth_login;
  }
  return SmtpState::mail_from;
}

// The reply each state waits for, and where its answer leads.
SmtpState SmtpSender::next_state(bool reply_ok) {
  switch (state_) {
    // A bad greeting is not acted on here: it leaves result_ at transfer_failed, and the test
    // after HELO or EHLO stops the run even if that command gets a 250. EHLO is chosen where its
    // extension list is needed, for TLS or a `plaintext` sign-in.
    case SmtpState::greeting:
      // checked together with HELO
      return security_ == orv::MailSecurity::none && settings_.auth != orv::SmtpAuthUse::plaintext
                 ? SmtpState::helo
                 : SmtpState::ehlo;
    case SmtpState::helo:
      return result_ == SmtpResult::sent ? SmtpState::mail_from : SmtpState::failed;
    case SmtpState::ehlo:
      return result_ == SmtpResult::sent ? after_ehlo() : SmtpState::failed;
    case SmtpState::starttls:
      if (!reply_ok) return SmtpState::failed;
      if (std::string failure = net_.start_tls(settings_.ca_file); !failure.empty())
        return session_failure(failure + "\n");
      return SmtpState::ehlo;  // the relay forgets what it knew before the upgrade
    case SmtpState::auth_plain:
    case SmtpState::auth_login_password:
      if (!reply_ok) return session_failure("SMTP: the server refused AUTH: " + reply_text_);
      return SmtpState::mail_from;
    case SmtpState::auth_oauth:
    case SmtpState::auth_oauth_error:
      if (reply_ok) return SmtpState::mail_from;
      // With 235 expected, a 334 arrives here as a failure. Resetting result_ and classified_ lets
      // the dialogue go on and the relay's final refusal be judged afresh.
      if (state_ == SmtpState::auth_oauth && reply_text_.starts_with("334")) {
        result_ = SmtpResult::sent;  // the error challenge: answered, then the relay refuses
        classified_ = false;
        return SmtpState::auth_oauth_error;
      }
      // oauth_refreshed_ limits this to one retry: a refusal leads to a new token and a second
      // AUTH on the same connection, and another refusal ends in session_failure().
      if (!oauth_refreshed_ && net_.is_open()) {
        // A token that has run out: the command is asked once more.
        result_ = SmtpResult::sent;
        classified_ = false;
        oauth_refreshed_ = true;
        return oauth_state(true);
      }
      return session_failure("SMTP: the server refused the OAuth token for " + settings_.user +
                             ": " + reply_text_);
    case SmtpState::auth_login:
    case SmtpState::auth_login_user:
      if (!reply_ok) return session_failure("SMTP: the server refused AUTH: " + reply_text_);
      return state_ == SmtpState::auth_login ? SmtpState::auth_login_user
                                             : SmtpState::auth_login_password;
    case SmtpState::rset:
      return reply_ok ? SmtpState::mail_from : SmtpState::failed;
    case SmtpState::mail_from:
      if (!reply_ok) return SmtpState::failed;
      return recipients_.empty() ? SmtpState::data : SmtpState::rcpt_to;
    case SmtpState::rcpt_to:
      if (!reply_ok) return SmtpState::failed;
      return next_recipient_ < recipients_.size() ? SmtpState::rcpt_to : SmtpState::data;
    case SmtpState::data:
      return reply_ok ? SmtpState::text : SmtpState::failed;
    case SmtpState::text:
      return SmtpState::data_end;
    case SmtpState::data_end:
      if (!reply_ok) return SmtpState::failed;
      // The relay has the message now: whoever keeps it must let go before anything else
      // happens, or a kill would have it sent a second time.
      if (on_accepted_) on_accepted_();
      // In a round the connection stays open for the next message; otherwise QUIT follows, and its
      // reply no longer affects the result.
      return in_round_ ? SmtpState::done : SmtpState::quit;
    case SmtpState::quit:
      return SmtpState::done;
    case SmtpState::done:
    case SmtpState::failed:
      break;
  }
  // The loop in send() stops at done and failed, so neither is asked for a successor; with asserts
  // disabled the answer is failed.
  assert(!"no transition out of a final state");
  return SmtpState::failed;
}

// Sends the message file with dot stuffing: a line "." leaves as "..", so it cannot end the text
// early. Long lines come in pieces, and the tests for a dot and for two leading 0x01 bytes, which
// drop the piece, apply only where a line starts.
void SmtpSender::send_text() {
  auto file = platform::DosFile::open(message_file_, "r");
  bool at_line_start = true;
  size_t since_progress = 0;
  std::string line;
  while (file && net_.is_open()) {
    line.clear();
    if (!file->gets(line, text_line_max)) break;
    bool starts_line = at_line_start;
    at_line_start = line.back() == '\n';
    if (starts_line && line.size() >= 2 && line[0] == '\x01' && line[1] == '\x01') continue;
    if (starts_line && line[0] == '.') net_.write_byte('.');
    net_.write_text(line);
    since_progress += line.size();
    // The remainder carries over: 300 bytes give two steps and leave 42 for the next piece.
    while (since_progress >= progress_bytes) {
      since_progress -= progress_bytes;
      show_progress();
    }
  }
  // The end is CR LF . CR LF counting the last line's own line end: a text that ends with a
  // newline gets no extra empty line.
  if (!at_line_start) net_.write_text("\n");
  net_.write_text(".\n");
}

// Sends the message described by `words`: the file at index 1, the relay at 2, the sender at 3 and
// the recipients from 4 on. The state of the previous message is reset first, while the OAuth
// token and, in a round, the connection are kept.
SmtpResult SmtpSender::send(const std::vector<std::string>& words) {
  result_ = SmtpResult::sent;
  reply_text_.clear();
  relay_.clear();
  relay_host_.clear();
  domain_.clear();
  sender_.clear();
  helo_domain_.clear();
  recipients_.clear();
  next_recipient_ = 0;
  done_ = false;
  progress_ = 0;
  message_file_.clear();
  classified_ = temporary_ = relay_unavailable_ = false;
  state_ = SmtpState::greeting;
  if (!in_round_) net_.close();
  net_.trace = false;
  net_.debug = false;

  if (words.size() < 3) {
    reply_text_ = "501 usage: sendmail <file> <gateway> <fromuser> <touser_list>\nVersion 1.0\n";
    result_ = SmtpResult::usage_error;
    state_ = SmtpState::failed;
    return report("");
  }
  message_file_ = words[1];
  // A relay in the settings overrides the one spooled with the message.
  relay_ = settings_.relay.empty() ? words[2] : settings_.relay;
  security_ = settings_.security.value_or(orv::implied_security(relay_, 465));
  relay_host_ = host_and_port(relay_, smtp_port).host;
  sender_ = words.size() > 3 ? words[3] : "";
  domain_ = smtp_default_domain(relay_host_, sender_);
  size_t at = sender_.find('@');
  helo_domain_ = at == std::string::npos ? sender_ : sender_.substr(at + 1);

  // The file is read again from the start when the text goes out; this checks it can be.
  if (!platform::DosFile::open(message_file_, "r")) {
    reply_text_ = "\n554 mail file unreadable\n";
    result_ = SmtpResult::file_unreadable;
    state_ = SmtpState::failed;
    return report(message_file_);
  }
  bool reuse = false;
  if (in_round_ && net_.is_open()) {
    // The whole relay text has to match, so the same host written with another port counts as
    // another relay.
    if (relay_ == session_relay_) {
      reuse = reset_session();
    } else {
      quit_session();  // this message goes to another relay
    }
  }
  if (!reuse) {
    net_.close();
    transaction_open_ = false;
    std::string failure = net_.open(relay_, orv::default_smtp_port(security_));
    if (!failure.empty()) {
      reply_text_ = "Failed to connect to " + relay_ + "\nError " + failure + "\n";
    } else if (security_ == orv::MailSecurity::tls) {
      // With `tls` the handshake comes before the greeting is read; with `starttls` next_state()
      // starts it after EHLO.
      failure = net_.start_tls(settings_.ca_file);
      if (!failure.empty()) reply_text_ = failure + "\n";
    }
    if (!failure.empty()) {
      result_ = SmtpResult::no_connection;
      classified_ = temporary_ = relay_unavailable_ = true;
      state_ = SmtpState::failed;
      return report(message_file_);
    }
    session_relay_ = relay_;
  }
  // Counts as failed while the recipients are collected, so the early return below reports an
  // error. It goes back to sent before the dialogue, because next_state() tests it after HELO and
  // EHLO.
  result_ = SmtpResult::transfer_failed;
  std::vector<std::string> raw(words.begin() + std::min<size_t>(4, words.size()), words.end());
  // A first recipient "-names.txt" stands for the file names.txt, whose entries replace the whole
  // list.
  if (!raw.empty() && !raw[0].empty() && raw[0][0] == '-') {
    std::vector<std::string> listed;
    if (!spool_read_recipients_file(raw[0].substr(1), listed)) {
      reply_text_ = "Cannot open file of recipient names";
      state_ = SmtpState::failed;
      return report(message_file_);
    }
    raw = std::move(listed);
  }
  for (const std::string& r : raw) recipients_.push_back(spool_unquote(r));
  show_progress();

  result_ = SmtpResult::sent;
  // A reused session has been greeted and set up already, so it starts with the sender.
  enter(reuse ? SmtpState::mail_from : SmtpState::greeting);
  while (state_ != SmtpState::done && state_ != SmtpState::failed) {
    int expected = expected_code(state_);
    // The state `text` expects code 0 and moves on without reading. The reply to the final dot has
    // a timeout of its own.
    bool ok = expected == 0 ||
              read_reply(expected, state_ == SmtpState::data_end ? net_.timeouts.final_reply_ms
                                                                 : net_.timeouts.reply_ms);
    enter(next_state(ok));
  }
  if (state_ == SmtpState::done) result_ = SmtpResult::sent;
  // A refusal that concerns one message keeps the round's connection for the next; one that
  // concerns the relay drops it, so that the next message connects anew.
  if (!in_round_ || relay_unavailable_) net_.close();
  return report(message_file_);
}

// Shows the outcome and returns result_. Text already in reply_text_ is shown as it is; the
// wording here serves only failures that left it empty.
SmtpResult SmtpSender::report(const std::string& file) {
  std::string text;
  if (result_ != SmtpResult::sent && reply_text_.empty()) {
    switch (result_) {
      case SmtpResult::transfer_failed:
        text = "Sendmail: failure during transfer\n";
        break;
      case SmtpResult::file_unreadable:
        text = "Sendmail: could not open the file '" + file + "'\nThat you wanted to send.\n";
        break;
      case SmtpResult::no_connection:
        text = "Sendmail: could not connect to host " + relay_ + "\n";
        break;
      case SmtpResult::usage_error:
        text = "Sendmail: usage error \n";
        break;
      case SmtpResult::sent:
        break;
    }
  } else {
    text = reply_text_;
  }
  // A delivered message is not an error, even when the relay left without its QUIT reply.
  if (result_ == SmtpResult::sent) {
    if (!text.empty()) list_.message(text);
  } else {
    list_.error_report(text);
  }
  if (!in_round_) net_.close();
  return result_;
}

}  // namespace orv
