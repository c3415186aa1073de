#include "spooler/pop3_retriever.h"

#include <cassert>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <functional>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/profile/profile_location.h"
#include "spooler/mailbox_message_form.h"
#include "spooler/sasl_oauth.h"

namespace orv {

namespace {

constexpr size_t reply_line_max = 518;
constexpr size_t text_piece_max = 1024;
constexpr const char* version_text = "POP3 version 1.1, 6-Nov-92\n";
// More than any maildrop holds; a larger count is taken as this many (the server refuses the
// RETR of one it does not have).
constexpr long max_messages = 10'000'000;

}  // namespace

const char* pop3_state_name(Pop3State state) {
  switch (state) {
    case Pop3State::greeting:
      return "greeting";
    case Pop3State::stls:
      return "stls";
    case Pop3State::user:
      return "user";
    case Pop3State::pass:
      return "pass";
    case Pop3State::auth_oauth:
      return "auth_oauth";
    case Pop3State::stat:
      return "stat";
    case Pop3State::uidl:
      return "uidl";
    case Pop3State::retr:
      return "retr";
    case Pop3State::store:
      return "store";
    case Pop3State::dele:
      return "dele";
    case Pop3State::quit:
      return "quit";
    case Pop3State::done:
      return "done";
    case Pop3State::failed:
      return "failed";
  }
  return "?";
}

// Prints all but the last usage line as messages; the last goes into error_text_, so that finish()
// delivers it as the error report with code 1.
int Pop3Retriever::usage(const std::string& problem) {
  if (!problem.empty()) list_.message(problem);
  list_.message("usage: pop3 [-dfFOLDER pPASSWD] <loc_file> <host> [dbg]\n");
  list_.message(version_text);
  list_.message("\tSwitches: -d delete msgs from folder\n");
  list_.message("\t\t  -f use <folder> instead of default mailbox\n");
  error_text_ = "\t\t  -p take password from next argument.";
  error_code_ = 1;
  return finish();
}

int Pop3Retriever::retrieve(const std::vector<std::string>& words) {
  error_code_ = 0;
  error_text_.clear();
  Pop3Arguments args;
  std::string problem;
  if (pop3_parse_arguments(words, args, problem) != 1) return usage(problem);
  return retrieve_parsed(args);
}

std::string Pop3Retriever::separator_line() const {
  char date[64];
  std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y", std::localtime(&now));
  return std::string("From mailer-daemon ") + date + "\n";
}

int Pop3Retriever::retrieve_parsed(const Pop3Arguments& args) {
  args_ = args;
  message_count_ = 0;
  message_size_ = 0;
  current_ = 0;
  quit_sent_ = false;
  done_ = false;
  stored_any_ = false;
  oauth_refreshed_ = false;
  ids_changed_ = false;
  have_uid_list_ = false;
  record_failed_ = false;
  uid_of_.clear();
  deleted_ids_.clear();
  error_code_ = 0;
  error_text_.clear();
  state_ = Pop3State::greeting;
  net_.close();

  if (args_.version) {
    list_.message(version_text);
    return 0;
  }
  if (args_.debug_value) {
    net_.debug = (*args_.debug_value & 1) != 0;
    net_.trace = (*args_.debug_value & 2) != 0;
    list_.message(message_printf("Debug mode: %d\n", *args_.debug_value & 1));
  }
  security_ = args_.security.value_or(orv::implied_security(args_.host, 995));
  // One fetch at a time: a second one would store the same messages again.
  if (!ids_path_.empty()) {
    const std::string lock_file = ids_path_ + ".lock";
    platform::make_parent_directories(lock_file);
    if (!fetch_lock_.acquire(lock_file, fetch_lock_wait_)) {
      error_text_ =
          errno == EAGAIN
              ? std::string("Another fetch of this mail is running; this one did not start.\n")
              : "Cannot lock " + platform::native_path(lock_file) + "\n";
      error_code_ = 1;
      state_ = Pop3State::failed;
      return finish();
    }
  }
  std::string failure = net_.open(args_.host, orv::default_pop3_port(security_));
  if (!failure.empty()) {
    error_text_ =
        "\n\nPOP ERROR\nCould not connect to the pop3 server " + args_.host + "\n" + failure + "\n";
    error_code_ = 1;
    state_ = Pop3State::failed;
    return finish();
  }
  if (security_ == orv::MailSecurity::tls) {
    failure = net_.start_tls(args_.ca_file);
    if (!failure.empty()) {
      error_text_ = failure + "\n";
      error_code_ = 1;
      state_ = Pop3State::failed;
      return finish();
    }
  }
  switch (mailbox_.open(args_.mailbox, separator_line())) {
    case MailboxOpen::cannot_append:
      error_text_ = "\n\nPOP ERROR\n554 Can't open local file (" +
                    platform::native_path(args_.mailbox) + ")for append\n\n";
      error_code_ = 1;
      state_ = Pop3State::failed;
      return finish();
    case MailboxOpen::cannot_create:
      error_text_ = "\n\nPOP ERROR\n554 Can't open file " + platform::native_path(args_.mailbox) +
                    " for writing\n";
      error_code_ = 1;
      state_ = Pop3State::failed;
      return finish();
    case MailboxOpen::ready:
      break;
  }
  if (args_.user.empty()) args_.user = "nobody";
  if (!ids_path_.empty()) {
    const uint16_t own_port = orv::default_pop3_port(security_);
    const HostAndPort where = host_and_port(args_.host, own_port);
    // Older versions named the account without its port; those ids belong to the server on
    // the protocol's own port.
    const std::string legacy = where.port == own_port ? args_.user + "@" + where.host : "";
    seen_.load(ids_path_, Pop3SeenIds::account_key("pop3", args_.user, where.host, where.port),
               legacy);
    ids_changed_ = !legacy.empty();
  }

  enter(Pop3State::greeting);
  while (state_ != Pop3State::done && state_ != Pop3State::failed) {
    bool ok = true;
    switch (state_) {
      case Pop3State::stat:
        ok = read_reply(Expect::count);
        break;
      case Pop3State::uidl:
        ok = read_uid_list();
        break;
      case Pop3State::retr:
        ok = read_reply(Expect::size);
        break;
      case Pop3State::store:
        ok = store_message();
        break;
      case Pop3State::quit:
        break;  // its reply was read on entering
      case Pop3State::auth_oauth:
        ok = read_oauth_reply();
        break;
      default:
        ok = read_reply(Expect::plain);
        break;
    }
    if (!ok) {
      if (state_ == Pop3State::stls && error_code_ == 13) {
        error_text_ = "POP3: the server offers no STLS: " + error_text_;
      } else if (state_ == Pop3State::user) {
        error_text_ = "Username " + args_.user + " is unknown to the pop server.";
      } else if (state_ == Pop3State::pass) {
        error_text_ = "Password for username " + args_.user + " not accepted.";
      } else if (state_ == Pop3State::stat) {
        error_text_ = "Failed to get message count.";
      }
      if (error_code_ == 0) error_code_ = 1;
    }
    enter(next_state(ok));
  }
  return finish();
}

// The token for AUTH: fetched again after a refusal; false (the run has failed) when there is
// none, or when it would go out in the clear.
bool Pop3Retriever::fetch_oauth_token() {
  if (!net_.secure()) {
    error_text_ = "POP3: the OAuth token for " + args_.user + " is not sent to " + args_.host +
                  " over an unencrypted connection\n";
    error_code_ = 1;
    return false;
  }
  std::fill(oauth_token_.begin(), oauth_token_.end(), '\0');
  oauth_token_.clear();
  std::string problem;
  if (oauth_fetch_token(args_.oauth_command, oauth_token_, problem) == 1) return true;
  error_text_ = problem + "\n";
  error_code_ = 1;
  return false;
}

// The answer to AUTH XOAUTH2: "+OK", or the error challenge ("+ " and base64), answered with an
// empty line, then "-ERR". A refusal is tried once more with a fresh token.
bool Pop3Retriever::read_oauth_reply() {
  std::string line;
  for (;;) {
    if (net_.read_reply_line(line, reply_line_max) < 0) return read_reply(Expect::plain);
    if (line.starts_with("+ ") || line == "+\n") {
      net_.write_text("\n");
      continue;
    }
    if (line.starts_with("+")) return true;
    if (!oauth_refreshed_ && net_.is_open()) {
      oauth_refreshed_ = true;
      if (!fetch_oauth_token()) return false;
      enter(Pop3State::auth_oauth);
      continue;
    }
    error_text_ = "OAuth: the token for " + args_.user + " was refused.\n" + line;
    send_quit();
    error_code_ = 13;
    net_.close();
    return false;
  }
}

int Pop3Retriever::finish() {
  std::fill(oauth_token_.begin(), oauth_token_.end(), '\0');
  oauth_token_.clear();
  save_ids();
  mailbox_.close();
  fetch_lock_.release();
  if (error_code_ == 0) error_text_ = "250 OK\n";
  if (error_code_ != 0) list_.error_report("\n\nPOP ERROR\n\n" + error_text_ + "\n\n");
  net_.close();
  return error_code_;
}

void Pop3Retriever::save_ids() {
  if (!ids_changed_) return;
  ids_changed_ = false;
  // An id may only claim a message that is on disk.
  mailbox_.sync();
  std::set<std::string> on_server;
  for (const auto& [n, id] : uid_of_) on_server.insert(id);
  if (!seen_.save(have_uid_list_ ? &on_server : nullptr, std::time(nullptr)))
    list_.message("Could not write the list of fetched messages " + ids_path_ + "\n");
}

void Pop3Retriever::send_quit() {
  // The server forgets the deleted messages at QUIT: what they became must be on disk.
  if (stored_any_ && args_.delete_after) mailbox_.sync();
  // And it may give their ids to new messages, which must then not count as stored. Should
  // the list not take that, QUIT is not sent: the server keeps them all, to be deleted next time.
  if (!seen_.forget(deleted_ids_)) {
    list_.message("Could not write the list of fetched messages " + ids_path_ + "\n");
    quit_sent_ = true;
    net_.close();
    return;
  }
  quit_sent_ = true;
  net_.write_text("QUIT\n");
  net_.flush();
  if (!deleted_ids_.empty()) {
    ids_changed_ = true;
    if (!seen_.sync())
      list_.message("Could not write the list of fetched messages " + ids_path_ + "\n");
  }
  deleted_ids_.clear();
  read_reply(Expect::plain);
}

void Pop3Retriever::enter(Pop3State state) {
  state_ = state;
  if (net_.trace) list_.message(message_printf("POP3 state %s\n", pop3_state_name(state)));
  switch (state) {
    case Pop3State::greeting:
    case Pop3State::store:
    case Pop3State::failed:
    case Pop3State::done:
      break;
    case Pop3State::stls:
      net_.write_text("STLS\n");
      break;
    case Pop3State::user:
      net_.write_text("USER " + args_.user + "\n");
      break;
    case Pop3State::pass:
      net_.write_secret("PASS " + args_.password.value_or("") + "\n");
      break;
    case Pop3State::auth_oauth: {
      const HostAndPort where = host_and_port(args_.host, orv::default_pop3_port(security_));
      net_.write_secret("AUTH XOAUTH2 " +
                        oauth_initial_response(OAuthMechanism::xoauth2, args_.user, oauth_token_,
                                               where.host, where.port) +
                        "\n");
      break;
    }
    case Pop3State::stat:
      net_.write_text("STAT\n");
      break;
    case Pop3State::uidl:
      net_.write_text("UIDL\n");
      break;
    case Pop3State::retr:
      net_.write_text(message_printf("RETR %d\n", current_));
      break;
    case Pop3State::dele:
      net_.write_text(message_printf("DELE %d\n", current_));
      break;
    case Pop3State::quit:
      list_.clear_progress();
      done_ = true;
      if (!quit_sent_) send_quit();
      break;
  }
}

// The next message to fetch, or to delete unfetched when an earlier run stored it already.
Pop3State Pop3Retriever::next_message() {
  while (current_ < message_count_) {
    ++current_;
    list_.progress(current_, message_count_);
    auto id = uid_of_.find(current_);
    if (id == uid_of_.end() || !seen_.contains(id->second)) return Pop3State::retr;
    if (args_.delete_after || kept_long_enough(id->second)) return Pop3State::dele;
  }
  return Pop3State::quit;
}

// Keep mode with a number of days: a message stored that many days ago or more is deleted from
// the server (its copy is in the mailbox, and its id says so).
bool Pop3Retriever::kept_long_enough(const std::string& id) const {
  if (args_.keep_days <= 0) return false;
  int64_t stored = seen_.stored_at(id);
  if (stored <= 0) return false;
  return std::time(nullptr) - stored >= int64_t(args_.keep_days) * 24 * 3600;
}

Pop3State Pop3Retriever::next_state(bool ok) {
  if (!ok) return Pop3State::failed;
  switch (state_) {
    case Pop3State::greeting:
      if (security_ == orv::MailSecurity::starttls) return Pop3State::stls;
      if (!args_.oauth_command.empty())
        return fetch_oauth_token() ? Pop3State::auth_oauth : Pop3State::failed;
      return Pop3State::user;
    case Pop3State::stls:
      if (std::string failure = net_.start_tls(args_.ca_file); !failure.empty()) {
        error_text_ = failure + "\n";
        error_code_ = 1;
        return Pop3State::failed;
      }
      if (!args_.oauth_command.empty())
        return fetch_oauth_token() ? Pop3State::auth_oauth : Pop3State::failed;
      return Pop3State::user;
    case Pop3State::auth_oauth:
      return Pop3State::stat;
    case Pop3State::user:
      return Pop3State::pass;
    case Pop3State::pass:
      return Pop3State::stat;
    case Pop3State::stat:
      if (message_count_ > 0 && !ids_path_.empty()) return Pop3State::uidl;
      return next_message();
    case Pop3State::uidl:
      return next_message();
    case Pop3State::retr:
      return Pop3State::store;
    case Pop3State::store:
      if (args_.delete_after) return Pop3State::dele;
      return next_message();
    case Pop3State::dele:
      if (auto id = uid_of_.find(current_); id != uid_of_.end()) deleted_ids_.push_back(id->second);
      return next_message();
    case Pop3State::quit:
      return Pop3State::done;
    case Pop3State::done:
    case Pop3State::failed:
      break;
  }
  assert(!"no transition out of a final state");
  return Pop3State::failed;
}

// The answer to UIDL: "+OK", then "N ID" lines up to ".". A refusal only means the server has
// no UIDL; the run goes on without ids.
bool Pop3Retriever::read_uid_list() {
  std::string line;
  do {
    if (net_.read_reply_line(line, reply_line_max) < 0) return read_reply(Expect::plain);
  } while (line == "\n");
  if (line[0] == '-') return true;
  std::map<int, std::string> listed;
  for (;;) {
    if (net_.read_reply_line(line, reply_line_max) < 0) {
      error_text_ = "Network connection lost.\n";
      error_code_ = 1;
      net_.close();
      return false;
    }
    if (line == ".\n") break;
    line.pop_back();
    size_t blank = line.find(' ');
    if (blank == std::string::npos || blank + 1 >= line.size()) continue;
    long n = NetConnection::reply_number(line.substr(0, blank), max_messages);
    if (n > 0) listed[static_cast<int>(n)] = line.substr(blank + 1);
  }
  uid_of_ = std::move(listed);
  have_uid_list_ = true;
  return true;
}

bool Pop3Retriever::read_reply(Expect expect) {
  if (net_.debug) list_.message(message_printf("pop_expect(%c)\n", static_cast<char>(expect)));
  net_.flush();
  std::string line;
  for (;;) {
    if (net_.read_reply_line(line, reply_line_max) < 0) {
      // Three cases: in the quit state the work is done and the loss does not matter; after a QUIT
      // sent because of an error the first error stays as it is; otherwise the run fails with code
      // 1.
      if (done_) {
        if (net_.debug)
          list_.message("pop_expect: Couldnt get input line,\tbut transfer successful\n");
        error_text_ = "250 OK\n";
        return true;
      }
      if (!quit_sent_) {
        if (net_.debug) list_.message("pop_expect: TGets failed\n");
        error_text_ = "451 Receive timeout\n";
        error_code_ = 1;
        net_.close();
      }
      return false;
    }
    if (line == "\n") continue;
    if (line[0] == '-') {
      if (quit_sent_) return false;
      if (net_.debug)
        list_.message(message_printf("pop_expected: %c, got \"-\"\n", static_cast<char>(expect)));
      error_text_ = line;
      send_quit();
      if (error_code_ == 0) error_code_ = 13;
      net_.close();
      return false;
    }
    // Passes over continuation lines such as "250-more", whose fourth character is a dash; the
    // line that counts comes after them.
    if (line[0] != '+' && line.size() > 3 && line[3] == '-') continue;
    if (expect == Expect::count)
      message_count_ = static_cast<int>(NetConnection::reply_number(line, max_messages));
    if (expect == Expect::size) message_size_ = NetConnection::reply_number(line);
    return true;
  }
}

void Pop3Retriever::note_record(bool written) {
  if (written || record_failed_) return;
  record_failed_ = true;
  list_.message("Could not write the list of fetched messages " + ids_path_ + "\n");
}

// The rest of a message whose text is not stored, so that the next reply is read as one.
void Pop3Retriever::drain_message() {
  std::string piece;
  // A long line arrives in pieces, so "." ends the message only when the piece before it ended in
  // a newline.
  bool at_line_start = true;
  while (net_.read_line(piece, text_piece_max) >= 0) {
    if (at_line_start && piece == ".\n") return;
    at_line_start = piece.back() == '\n';
  }
}

// Storing failed here, not on the server: end the dialogue properly, so that what was stored
// and deleted before is not fetched again.
bool Pop3Retriever::local_failure(bool text_ended) {
  error_text_ = "file write error\n";
  error_code_ = 1;
  // When the closing "." has been read already, draining would wait for text that does not come.
  // Otherwise the rest of the text must go first, or it would be taken for the answer to QUIT.
  if (!text_ended) drain_message();
  if (net_.is_open()) send_quit();
  net_.close();
  return false;
}

bool Pop3Retriever::store_message() {
  auto uid = uid_of_.find(current_);
  const std::string* id = uid == uid_of_.end() ? nullptr : &uid->second;
  // A run killed between this message's write and its id's: held until the end of the mailbox
  // says whether it was written.
  const bool unsure = id && seen_.pending(*id);
  if (id && !unsure) note_record(seen_.intend(*id));
  // On every way out that did not store it, it is sure not to be in the mailbox.
  bool stored = false;
  struct Cancel {
    std::function<void()> run;
    ~Cancel() { run(); }
  } cancel{[&] {
    if (!stored && id && !unsure) seen_.cancel(*id);
  }};
  if (!mailbox_.begin_message(unsure)) {
    mailbox_.abandon_message();
    return local_failure(false);
  }
  bool at_line_start = true;
  bool ended = false;
  bool write_ok = true;
  std::string piece;
  for (;;) {
    if (net_.read_line(piece, text_piece_max) < 0) {
      mailbox_.abandon_message();
      error_text_ = "Network connection lost.\n";
      error_code_ = 1;
      net_.close();
      return false;
    }
    bool starts_line = at_line_start;
    at_line_start = piece.back() == '\n';
    if (starts_line && piece == ".\n") {
      ended = true;
      break;
    }
    std::string_view text(piece);
    if (starts_line && text[0] == '.') text.remove_prefix(1);
    if (!mailbox_.write_text(text, starts_line)) {
      write_ok = false;
      break;
    }
  }
  if (!write_ok) {
    mailbox_.abandon_message();
    return local_failure(ended);
  }
  if (unsure) {
    if (mailbox_.end_held_message() == MailboxAppender::Held::failed) return local_failure(true);
  } else if (!mailbox_.end_message()) {
    return local_failure(true);  // it cut the mailbox back itself
  }
  stored = true;
  stored_any_ = true;
  if (id) {
    // At once, the next thing written: a run killed after this must not store it again.
    note_record(seen_.record(*id, std::time(nullptr)));
    ids_changed_ = true;
  }
  mailbox_.yield_lock_if_due();
  return true;
}

}  // namespace orv
