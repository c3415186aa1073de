/*
 * Runs an IMAP retrieval as a state machine: enter() sends the command of a state, run_command()
 * reads up to its final answer, and next_state() picks the state that follows. A run goes from the
 * greeting through login, SELECT and SEARCH to fetching, flagging and expunging, then ends in
 * LOGOUT or IDLE. Untagged data passes through untagged() and on_fetch(), which fill the UID lists
 * that the transitions use up in batches. A message is stored locally before its UID is queued for
 * flagging. retrieve_parsed() starts a run; resume() carries an idling session on and stop_idle()
 * ends it.
 */
#include "spooler/imap_retriever.h"

#include <algorithm>
#include <cassert>
#include <ctime>

#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "platform/fs/mailbox_lock.h"
#include "platform/text/base64.h"
#include "spooler/mailbox_message_form.h"
#include "spooler/smtp_auth.h"

namespace orv {

namespace {

constexpr uint16_t imap_port = 143;
constexpr uint16_t imaps_port = 993;

// Changes ASCII letters only and ignores the locale, which suits protocol words: IMAP compares
// them without regard to case.
std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// `word` must be given in upper case, since only the token's side is converted. A string token
// never matches, so a quoted "FETCH" sent as data is not taken for the keyword.
bool is_word(const ImapToken& token, const char* word) {
  return token.kind == ImapToken::Kind::atom && upper(token.text) == word;
}

// A decimal number of 1 to 4294967295, or 0.
uint32_t uid_number(const ImapToken& token) {
  // Ten digits are enough for 4294967295, and the cap keeps the 64-bit sum below from overflowing.
  // IMAP has no UID 0, so 0 can stand for "no number" here.
  if (token.kind != ImapToken::Kind::atom || token.text.empty() || token.text.size() > 10) return 0;
  uint64_t n = 0;
  for (char c : token.text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - '0');
  }
  // "4294967296" has ten digits and gets this far, but is one past the 32-bit range and becomes 0
  // instead of wrapping round.
  return n <= UINT32_MAX ? static_cast<uint32_t>(n) : 0;
}

// A quoted string (RFC 3501 section 4.3), or empty when the text cannot be one (line ends,
// NUL, 8-bit bytes would need a literal).
std::string quoted(const std::string& text) {
  // An empty text gives the two quote characters, not an empty result. Callers can therefore take
  // an empty result as "cannot be quoted", and an empty password still passes. The text a"b
  // becomes "a\"b".
  std::string out = "\"";
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u == 0 || u == '\r' || u == '\n' || u >= 0x80) return {};
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// "1:5,7,9:10" for sorted UIDs.
std::string uid_set(const std::vector<uint32_t>& uids) {
  std::string set;
  for (size_t i = 0; i < uids.size();) {
    // Finds the end of the run of consecutive UIDs that starts at i. For 1,2,3,5 the first pass
    // stops with j at 2 and writes "1:3"; the second starts at index 3 and writes ",5". Unsorted
    // input would still be listed, but its ranges would not be joined.
    size_t j = i;
    while (j + 1 < uids.size() && uids[j + 1] == uids[j] + 1) ++j;
    if (!set.empty()) set += ',';
    set += std::to_string(uids[i]);
    if (j > i) set += ":" + std::to_string(uids[j]);
    i = j + 1;
  }
  return set;
}

// The Message-ID of a message (or of its header alone), "<...>", or empty when it has none.
std::string message_id_of(std::string_view message) {
  // Walks the header line by line and stops at the first empty line, so text in the body that
  // looks like a Message-ID field is never considered.
  size_t at = 0;
  while (at < message.size()) {
    size_t end = message.find('\n', at);
    if (end == std::string_view::npos) end = message.size();
    std::string_view line = message.substr(at, end - at);
    if (line.empty() || line == "\r") return {};  // the end of the header
    if (line.size() > 11 && upper(std::string(line.substr(0, 11))) == "MESSAGE-ID:") {
      // The rest of the field is gathered first, together with the continuation lines that begin
      // with a blank or a tab, and only then searched for the id.
      std::string value(line.substr(11));
      // Folded: the id may be on the next line.
      for (size_t next = end + 1;
           next < message.size() && (message[next] == ' ' || message[next] == '\t');) {
        size_t e = message.find('\n', next);
        if (e == std::string_view::npos) e = message.size();
        value += message.substr(next, e - next);
        next = e + 1;
      }
      size_t open = value.find('<');
      // The search for ">" starts at the "<", so a stray ">" earlier in the field does no harm:
      // "x> <a@b>" gives "<a@b>".
      size_t close = value.find('>', open == std::string::npos ? 0 : open);
      if (open == std::string::npos || close == std::string::npos) return {};
      std::string id = value.substr(open, close - open + 1);
      // An id with a blank or control character inside, such as one broken by a fold, counts as
      // none. The unsigned cast matters: where char is signed, 8-bit bytes would be negative and
      // be refused as well.
      for (char c : id)
        if (static_cast<unsigned char>(c) <= ' ') return {};
      return id;
    }
    at = end + 1;
  }
  return {};
}

// What a FETCH response carries: its UID and the text of BODY[] or of a header section.
struct FetchData {
  // Stays 0 when the response names no UID; on_fetch() drops such a response.
  uint32_t uid = 0;
  // Both pointers borrow from the tokens that were parsed, which spares a copy of the message.
  // They hold only as long as the response they came from is alive and unchanged.
  const std::string* body = nullptr;
  const std::string* header = nullptr;
};

// The index past one value (an atom, a string, or a list with what it holds), or npos.
size_t skip_value(const std::vector<ImapToken>& t, size_t i) {
  if (i >= t.size()) return std::string::npos;
  using K = ImapToken::Kind;
  // A single token is a value by itself. Only an opening token starts the depth count below, so
  // the depth is at least 1 when the first closing token is met.
  if (t[i].kind != K::open_list && t[i].kind != K::open_bracket) return i + 1;
  size_t depth = 0;
  for (; i < t.size(); ++i) {
    if (t[i].kind == K::open_list || t[i].kind == K::open_bracket) ++depth;
    if (t[i].kind == K::close_list || t[i].kind == K::close_bracket) {
      if (--depth == 0) return i + 1;
    }
  }
  return std::string::npos;
}

// "N FETCH (NAME VALUE ...)"; false when it is not that shape.
bool parse_fetch(const std::vector<ImapToken>& t, FetchData& data_r) {
  using K = ImapToken::Kind;
  // t[0] is the message's sequence number. It is not used: the code goes by UID, because sequence
  // numbers shift when messages are expunged.
  if (t.size() < 4 || !is_word(t[1], "FETCH") || t[2].kind != K::open_list) return false;
  size_t i = 3;
  while (i < t.size() && t[i].kind != K::close_list) {
    if (t[i].kind != K::atom) return false;
    std::string name = upper(t[i].text);
    ++i;
    std::string section;
    if (name == "BODY" && i < t.size() && t[i].kind == K::open_bracket) {
      size_t end = skip_value(t, i);
      if (end == std::string::npos) return false;
      // Joins the tokens between the brackets, leaving the brackets out. BODY[] gives an empty
      // section, which means the whole message. BODY[HEADER.FIELDS (MESSAGE-ID)] gives text that
      // starts with "HEADER", whatever spacing the list markers add after it.
      for (size_t s = i + 1; s + 1 < end; ++s) section += upper(t[s].text) + " ";
      i = end;
      if (i < t.size() && t[i].kind == K::atom && t[i].text.starts_with("<")) ++i;  // <origin>
    }
    size_t end = skip_value(t, i);
    if (end == std::string::npos) return false;
    // t[i] exists here, because skip_value() returns npos for an index past the end.
    if (name == "UID") data_r.uid = uid_number(t[i]);
    // A body of NIL comes as an atom, not a string, so the pointer stays null and on_fetch()
    // stores nothing for it.
    if (name == "BODY" && t[i].kind == K::string) {
      if (section.empty()) data_r.body = &t[i].text;
      if (section.starts_with("HEADER")) data_r.header = &t[i].text;
    }
    i = end;
  }
  // True only when the loop stopped at the closing parenthesis; running out of tokens means the
  // list was cut short.
  return i < t.size();
}

}  // namespace

// The names serve the trace line in enter(). The switch has no default, so a compiler that checks
// enum switches can point out a state added without a name.
const char* imap_state_name(ImapState state) {
  switch (state) {
    case ImapState::greeting:
      return "greeting";
    case ImapState::starttls:
      return "starttls";
    case ImapState::capability:
      return "capability";
    case ImapState::login:
      return "login";
    case ImapState::select:
      return "select";
    case ImapState::search:
      return "search";
    case ImapState::search_old:
      return "search_old";
    case ImapState::expire:
      return "expire";
    case ImapState::message_ids:
      return "message_ids";
    case ImapState::fetch:
      return "fetch";
    case ImapState::flag:
      return "flag";
    case ImapState::expunge:
      return "expunge";
    case ImapState::noop:
      return "noop";
    case ImapState::idle:
      return "idle";
    case ImapState::logout:
      return "logout";
    case ImapState::done:
      return "done";
    case ImapState::failed:
      return "failed";
  }
  return "?";
}

// Of several calls the first one wins. Later steps can thus report a general "Network connection
// lost." without hiding the cause noted before it.
void ImapRetriever::fail_with(int code, const std::string& text) {
  if (error_code_ == 0) {
    error_code_ = code;
    error_text_ = text;
  }
}

// Resets the state of an earlier run, opens the connection and the local mailbox, loads the list
// of fetched messages and then drives the states to their end. Once the connection is tried, each
// way out goes through finish(), which reports the error and closes the mailbox. The result is 0
// or the error code. A new per-run field must be cleared here, and in reset_fetch() too if it
// belongs to one fetch.
int ImapRetriever::retrieve_parsed(const Pop3Arguments& args) {
  args_ = args;
  reader_ = ImapReader{};
  state_ = ImapState::greeting;
  tag_number_ = 0;
  tag_.clear();
  sasl_answers_.clear();
  token_.clear();
  token_refreshed_ = false;
  capabilities_.clear();
  capabilities_known_ = false;
  preauth_ = false;
  logout_sent_ = false;
  local_failure_ = false;
  uid_validity_ = 0;
  exists_ = 0;
  check_message_ids_ = false;
  on_server_.clear();
  waiting_.clear();
  id_check_.clear();
  batch_.clear();
  to_flag_.clear();
  flagged_.clear();
  old_.clear();
  to_expire_.clear();
  stored_count_ = 0;
  error_code_ = 0;
  error_text_.clear();
  logged_in_ = false;
  idling_ = false;
  listed_ = false;
  id_checked_.clear();
  known_now_.clear();
  fetched_now_.clear();
  net_.close();

  if (args_.version) {
    list_.message("IMAP retrieval of pop3 1.1\n");
    return 0;
  }
  if (args_.debug_value) {
    // Bit 0 turns on debug and bit 1 the trace. A value of 2 gives the trace alone and prints
    // "Debug mode: 0".
    net_.debug = (*args_.debug_value & 1) != 0;
    net_.trace = (*args_.debug_value & 2) != 0;
    list_.message(message_printf("Debug mode: %d\n", *args_.debug_value & 1));
  }
  if (args_.folder.empty()) args_.folder = "INBOX";
  // A setting given by the caller wins; otherwise the kind of security is derived from the host
  // argument. Only direct TLS uses the TLS port and shakes hands right after connecting, while
  // STARTTLS connects in the clear and is negotiated in its own state after the greeting.
  security_ = args_.security.value_or(orv::implied_security(args_.host, imaps_port));
  const uint16_t port = security_ == orv::MailSecurity::tls ? imaps_port : imap_port;
  std::string failure = net_.open(args_.host, port);
  if (failure.empty() && security_ == orv::MailSecurity::tls)
    failure = net_.start_tls(args_.ca_file);
  if (!failure.empty()) {
    fail_with(1, "Could not connect to the IMAP server " + args_.host + "\n" + failure + "\n");
    state_ = ImapState::failed;
    return finish();
  }
  // Opened before anything is sent to the server, so a mailbox that cannot be written ends the run
  // before login.
  switch (mailbox_.open(args_.mailbox, mailbox_separator_line(false))) {
    case MailboxOpen::cannot_append:
      fail_with(1, "554 Can't open local file (" + platform::native_path(args_.mailbox) +
                       ")for append\n");
      state_ = ImapState::failed;
      return finish();
    case MailboxOpen::cannot_create:
      fail_with(1,
                "554 Can't open file " + platform::native_path(args_.mailbox) + " for writing\n");
      state_ = ImapState::failed;
      return finish();
    case MailboxOpen::ready:
      break;
  }
  if (args_.user.empty()) args_.user = "nobody";
  account_ = account_of(args_);
  if (!uids_path_.empty()) {
    // Settling a message cut by a kill may cut the mailbox back: only under its lock.
    platform::MailboxLock lock;
    if (!lock.acquire(args_.mailbox, lock_wait_, true)) {
      fail_with(1, "file write error\n");
      state_ = ImapState::failed;
      return finish();
    }
    seen_.load(uids_path_, account_, args_.mailbox);
    lock.release();
  }

  // Sends nothing, since in IMAP the server speaks first; run_states() begins by reading that
  // greeting.
  enter(ImapState::greeting);
  run_states();
  return finish();
}

// The common end of retrieve_parsed() and resume(). It wipes the token, closes the mailbox, saves
// the UID list, prints the error and closes the connection unless the session is idling. An error
// cancels idling, so a failed run never leaves a connection open.
int ImapRetriever::finish() {
  std::fill(token_.begin(), token_.end(), '\0');
  token_.clear();
  // The mailbox is let go between runs, idling or not: the reader must be able to take it.
  mailbox_.close();
  // Written again only once the server has listed what it holds (the expunged are gone from
  // that list); until then the lines appended as messages were stored stand.
  if (!uids_path_.empty() && listed_ && !seen_.save(on_server_))
    list_.message("Could not write the list of fetched messages " + uids_path_ + "\n");
  if (error_code_ != 0) list_.error_report("\n\nIMAP ERROR\n\n" + error_text_ + "\n\n");
  if (error_code_ != 0) idling_ = false;
  if (!idling_) net_.close();
  return error_code_;
}

// Stores the new tag in tag_, which run_command() compares with the tagged answer: 1 gives
// "A0001". The numbers go on through a resumed session, so a tag is not used twice on one
// connection. Only one command can be awaited at a time.
void ImapRetriever::send(const std::string& command) {
  tag_ = message_printf("A%04d", ++tag_number_);
  net_.write_text(tag_ + " " + command + "\n");
}

// The same as send(), with the same tag counter, but for a command that carries credentials: it
// goes through write_secret().
void ImapRetriever::send_secret(const std::string& command) {
  tag_ = message_printf("A%04d", ++tag_number_);
  net_.write_secret(tag_ + " " + command + "\n");
}

// Asks the reader for a whole response and reads from the network only when it wants more bytes,
// so several responses received together are handed out one by one. False means the connection is
// of no more use. A failed read sets no error here; next_state() adds a general one where it
// counts as an error.
bool ImapRetriever::read_response(ImapResponse& response_r) {
  // What was written goes out before any answer is looked at, even one read already.
  net_.flush();
  std::string bytes;
  for (;;) {
    int got = reader_.next(response_r);
    if (got == 1) return true;
    if (got < 0) {
      fail_with(1, reader_.error() + "\n");
      net_.close();
      return false;
    }
    bytes.clear();
    if (net_.read_raw(bytes) < 0) return false;
    reader_.feed(bytes);
  }
}

// Replaces the whole set rather than adding to it, because a server's newest list is the valid
// one. `from` skips the word CAPABILITY itself. Names are stored in upper case, so lookups such as
// count("AUTH=PLAIN") must be written that way.
void ImapRetriever::note_capabilities(const std::vector<ImapToken>& tokens, size_t from) {
  capabilities_.clear();
  for (size_t i = from; i < tokens.size(); ++i)
    if (tokens[i].kind == ImapToken::Kind::atom) capabilities_.insert(upper(tokens[i].text));
  capabilities_known_ = true;
}

// Takes in what the server tells between a command and its tagged answer. A status response
// matters only for its code: "* OK [UIDVALIDITY 7] ..." sets uid_validity_ to 7.
void ImapRetriever::untagged(const ImapResponse& response) {
  if (!response.status.empty()) {
    if (!response.code.empty() && is_word(response.code[0], "CAPABILITY"))
      note_capabilities(response.code, 1);
    if (response.code.size() >= 2 && is_word(response.code[0], "UIDVALIDITY"))
      uid_validity_ = uid_number(response.code[1]);
    return;
  }
  const std::vector<ImapToken>& t = response.tokens;
  if (t.empty()) return;
  if (is_word(t[0], "CAPABILITY")) {
    note_capabilities(t, 1);
  } else if (is_word(t[0], "SEARCH") && state_ == ImapState::search) {
    for (size_t i = 1; i < t.size(); ++i)
      if (uint32_t uid = uid_number(t[i])) on_server_.insert(uid);
  } else if (is_word(t[0], "SEARCH") && state_ == ImapState::search_old) {
    for (size_t i = 1; i < t.size(); ++i)
      if (uint32_t uid = uid_number(t[i])) old_.insert(uid);
  } else if (t.size() >= 2 && is_word(t[1], "EXISTS")) {
    // uid_number() serves for the count as well: "* 0 EXISTS" gives 0, which the transitions read
    // as an empty folder.
    exists_ = static_cast<long>(uid_number(t[0]));
  } else if (t.size() >= 2 && is_word(t[1], "FETCH")) {
    on_fetch(response);
  }
}

void ImapRetriever::on_fetch(const ImapResponse& response) {
  FetchData data;
  if (!parse_fetch(response.tokens, data) || data.uid == 0) return;
  // Only what was asked for: a server may send FLAGS changes on its own.
  if (!std::binary_search(batch_.begin(), batch_.end(), data.uid)) return;
  if (state_ == ImapState::message_ids && data.header) {
    std::string id = message_id_of(*data.header);
    // The message is already in the mailbox under an earlier UID. It is recorded under the new
    // one, and known_now_ keeps it out of the fetch that follows.
    if (seen_.knows_message_id(id)) {
      seen_.known(data.uid, id);
      known_now_.insert(data.uid);
      if (args_.delete_after) to_flag_.push_back(data.uid);
    }
  } else if (state_ == ImapState::fetch && data.body && !local_failure_) {
    // The insert comes first, so a body that the server sends twice in one run is stored once.
    if (fetched_now_.insert(data.uid).second && !store_message(data.uid, *data.body)) {
      local_failure_ = true;
      // With the connection closed no further command can go out, so nothing is flagged or
      // expunged after a local write failure. run_command() sees local_failure_ and returns lost.
      net_.close();
    }
  }
}

// Converts the message to its mailbox form in memory, then writes it between two notes in the UID
// list. The UID joins to_flag_ only when all of that has succeeded, so the server is not told to
// delete or mark a message that was not stored. False leaves the reason in the error text.
bool ImapRetriever::store_message(uint32_t uid, const std::string& text) {
  ++stored_count_;
  list_.progress(stored_count_, static_cast<int>(to_store_count_));
  // The lines as the POP3 retriever gets them: CR LF (or LF) ends a line.
  MailboxMessageForm form = mailbox_.message_form();
  std::string stored;
  stored.reserve(text.size() + 128);
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    std::string_view line;
    if (end == std::string::npos) {
      line = std::string_view(text).substr(at);
      at = text.size();
    } else {
      line = std::string_view(text).substr(at, end - at);
      at = end + 1;
    }
    // Takes off the CR of a CR LF pair; a line with a bare LF passes unchanged. A last line
    // without a line end gets one too: "a\r\nb" is handled as the lines "a" and "b", each followed
    // by a newline.
    if (line.ends_with('\r')) line.remove_suffix(1);
    form.add(line, true, stored);
    stored += '\n';
  }
  form.end(stored);
  const std::string id = message_id_of(text);

  if (!mailbox_.begin_message()) {
    mailbox_.abandon_message();
    fail_with(1, "file write error\n");
    return false;
  }
  if (!uids_path_.empty()) {
    platform::FileStat st;
    int64_t size = platform::stat_file(args_.mailbox, st) ? static_cast<int64_t>(st.size) : 0;
    // Noted before the first byte is written: the mailbox size and the length about to be added.
    // If the process is killed in between, the next load has what it needs to settle the
    // half-written message. Moving this after the write would lose that.
    if (!seen_.begin(uid, id, size, static_cast<int64_t>(stored.size()))) {
      mailbox_.abandon_message();
      fail_with(1, "Could not write the list of fetched messages " + uids_path_ + "\n");
      return false;
    }
  }
  if (!mailbox_.write_stored(stored)) {
    mailbox_.abandon_message();
    fail_with(1, "file write error\n");
    return false;
  }
  if (!mailbox_.end_message()) {
    fail_with(1, "file write error\n");
    return false;
  }
  // Confirms the note made by begin(), and so must come after end_message(). If it fails, the
  // message stays in the mailbox but is not flagged on the server.
  if (!uids_path_.empty() && !seen_.stored(uid, id)) {
    fail_with(1, "Could not write the list of fetched messages " + uids_path_ + "\n");
    return false;
  }
  to_flag_.push_back(uid);
  mailbox_.yield_lock_if_due();
  return true;
}

// Reads responses until the current command is decided. ok stands for success, refused for an
// answer from the server other than OK, and lost for a connection or exchange that cannot go on.
// The text of a refusal goes to error_text_ without a code; next_state() decides whether it is an
// error.
ImapRetriever::Reply ImapRetriever::run_command() {
  ImapResponse response;
  for (;;) {
    if (!read_response(response)) return Reply::lost;
    switch (response.kind) {
      case ImapResponse::Kind::untagged:
        // The greeting is untagged, so it is judged here and not by the tagged case. PREAUTH means
        // the session is logged in already.
        if (state_ == ImapState::greeting) {
          untagged(response);
          if (response.status == "OK") return Reply::ok;
          if (response.status == "PREAUTH") {
            preauth_ = logged_in_ = true;
            return Reply::ok;
          }
          error_text_ = response.status + " " + response.text + "\n";
          return Reply::refused;
        }
        // A BYE is expected after LOGOUT and an error at other times. Reading goes on, because the
        // close of the connection ends the command.
        if (response.status == "BYE" && !logout_sent_)
          fail_with(1, "IMAP: the server ended the session: " + response.text + "\n");
        untagged(response);
        if (local_failure_) return Reply::lost;
        break;
      case ImapResponse::Kind::continuation:
        if (state_ == ImapState::idle) return Reply::ok;  // idling
        // Each "+" takes one prepared answer off the front. One that finds the queue empty is an
        // error, since no other command here has more to send.
        if (!sasl_answers_.empty()) {
          net_.write_secret(sasl_answers_.front() + "\n");
          sasl_answers_.erase(sasl_answers_.begin());
          net_.flush();
          break;
        }
        fail_with(1, "IMAP: the server asks for more than the command holds\n");
        net_.close();
        return Reply::lost;
      case ImapResponse::Kind::tagged:
        if (response.tag != tag_) {
          fail_with(1,
                    "IMAP: the server answers a command that was not sent: " + response.tag + "\n");
          net_.close();
          return Reply::lost;
        }
        if (!response.code.empty() && is_word(response.code[0], "CAPABILITY"))
          note_capabilities(response.code, 1);
        if (response.status == "OK") return Reply::ok;
        error_text_ = response.status + " " + response.text + "\n";
        return Reply::refused;
    }
  }
}

// Sends AUTHENTICATE with the token; false (the run has failed) when there is none to send.
bool ImapRetriever::oauth_login() {
  // OAUTHBEARER, the standardized mechanism, is preferred when the server offers both.
  OAuthMechanism mechanism;
  if (capabilities_.count("AUTH=OAUTHBEARER")) {
    mechanism = OAuthMechanism::oauthbearer;
  } else if (capabilities_.count("AUTH=XOAUTH2")) {
    mechanism = OAuthMechanism::xoauth2;
  } else {
    fail_with(1, "OAuth: " + args_.host + " offers neither OAUTHBEARER nor XOAUTH2\n");
    return false;
  }
  // The token is fetched on first use and kept for the session's login. next_state() empties it
  // after a refusal, which makes this step ask the command again.
  if (token_.empty()) {
    std::string problem;
    if (oauth_fetch_token(args_.oauth_command, token_, problem) != 1) {
      fail_with(1, problem + "\n");
      return false;
    }
  }
  const HostAndPort where =
      host_and_port(args_.host, security_ == orv::MailSecurity::tls ? imaps_port : imap_port);
  std::string response =
      oauth_initial_response(mechanism, args_.user, token_, where.host, where.port);
  // After the initial response a "+" carries the server's error: answered so that it ends
  // the exchange with its refusal.
  if (capabilities_.count("SASL-IR")) {
    sasl_answers_ = {oauth_error_answer(mechanism)};
    send_secret(std::string("AUTHENTICATE ") + oauth_mechanism_name(mechanism) + " " + response);
  } else {
    // Without SASL-IR the first "+" asks for the response itself, so it is queued ahead of the
    // answer to an error.
    sasl_answers_ = {response, oauth_error_answer(mechanism)};
    send(std::string("AUTHENTICATE ") + oauth_mechanism_name(mechanism));
  }
  std::fill(response.begin(), response.end(), '\0');
  return true;
}

// Checked before credentials leave the program. The order counts: the unencrypted case is refused
// first, and the later checks concern only a password login.
bool ImapRetriever::login_allowed() {
  if (!net_.secure() && !args_.plaintext_login) {
    fail_with(1, std::string("IMAP: the ") + (args_.oauth_command.empty() ? "password" : "token") +
                     " for " + args_.user + " is not sent to " + args_.host +
                     " over an unencrypted connection (use TLS, or allow it)\n");
    return false;
  }
  if (!args_.oauth_command.empty()) return true;
  // LOGINDISABLED forbids the LOGIN command, not AUTHENTICATE, so it matters only when AUTH=PLAIN
  // is missing. The quoting check below has the same condition, because AUTHENTICATE PLAIN sends
  // base64 and needs no quoting.
  if (!capabilities_.count("AUTH=PLAIN") && capabilities_.count("LOGINDISABLED")) {
    fail_with(1, "IMAP: " + args_.host + " allows no login here\n");
    return false;
  }
  if (!capabilities_.count("AUTH=PLAIN") &&
      (quoted(args_.user).empty() || quoted(args_.password.value_or("")).empty())) {
    fail_with(1, "IMAP: the user name or password cannot be sent with LOGIN\n");
    return false;
  }
  return true;
}

// A folder name with line ends or 8-bit bytes would need a literal (and modified UTF-7): not
// sent, so that it cannot break the command.
bool ImapRetriever::folder_sendable() {
  if (!quoted(args_.folder).empty()) return true;
  fail_with(1, "IMAP: the folder name " + args_.folder + " cannot be sent as it is written\n");
  return false;
}

// The first UIDs of `uids` (at most uids_per_command) as a set, taken out into batch_.
std::string ImapRetriever::next_uid_set(std::vector<uint32_t>& uids) {
  // With a limit of 100, a list of 250 UIDs would be used up in batches of 100, 100 and 50. The
  // states that call this are entered again until their list is empty.
  size_t n = std::min(uids.size(), uids_per_command);
  batch_.assign(uids.begin(), uids.begin() + static_cast<long>(n));
  uids.erase(uids.begin(), uids.begin() + static_cast<long>(n));
  return uid_set(batch_);
}

// Makes `state` current and sends its command, without waiting for the answer. The state must be
// set before the send, as the handlers of the answer look at it. Login may replace it with failed
// when there is no token to send.
void ImapRetriever::enter(ImapState state) {
  state_ = state;
  if (net_.trace) list_.message(message_printf("IMAP state %s\n", imap_state_name(state)));
  switch (state) {
    case ImapState::greeting:
    case ImapState::done:
    case ImapState::failed:
      break;
    case ImapState::starttls:
      send("STARTTLS");
      break;
    case ImapState::capability:
      send("CAPABILITY");
      break;
    case ImapState::login: {
      // Only the flag is dropped. The set itself is still needed below to choose the login method.
      capabilities_known_ = false;  // they may grow once logged in
      sasl_answers_.clear();
      if (!args_.oauth_command.empty()) {
        if (!oauth_login()) {
          state_ = ImapState::failed;
          net_.close();
        }
        break;
      }
      const std::string password = args_.password.value_or("");
      if (capabilities_.count("AUTH=PLAIN")) {
        const std::string response = platform::text::encode_base64(
            std::string(1, '\0') + args_.user + std::string(1, '\0') + password);
        if (capabilities_.count("SASL-IR")) {
          send_secret("AUTHENTICATE PLAIN " + response);
        } else {
          sasl_answers_ = {response};
          send("AUTHENTICATE PLAIN");
        }
      } else {
        send_secret("LOGIN " + quoted(args_.user) + " " + quoted(password));
      }
      break;
    }
    case ImapState::select:
      send("SELECT " + quoted(args_.folder));
      break;
    case ImapState::search:
      send("UID SEARCH ALL");
      break;
    case ImapState::search_old: {
      // SEARCH BEFORE compares the day a message came (its INTERNALDATE), RFC 3501 6.4.4.
      static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
      // With keep_days 30 at noon on 31 March the limit falls on 1 March, and the server lists
      // messages that came on the last day of February or earlier. The month names are spelled out
      // above because IMAP wants the English ones in any locale.
      std::time_t limit = std::time(nullptr) - static_cast<std::time_t>(args_.keep_days) * 86400;
      std::tm day{};
      localtime_r(&limit, &day);
      send(message_printf("UID SEARCH BEFORE %d-%s-%d", day.tm_mday, months[day.tm_mon],
                          day.tm_year + 1900));
      break;
    }
    case ImapState::expire: {
      const std::string set = next_uid_set(to_expire_);
      // Remembered across batches, so one EXPUNGE at the end covers them.
      flagged_.insert(flagged_.end(), batch_.begin(), batch_.end());
      send("UID STORE " + set + " +FLAGS.SILENT (\\Deleted)");
      break;
    }
    case ImapState::message_ids:
      // PEEK keeps the server from setting \Seen by the mere reading; the flags are set later,
      // after storing.
      send("UID FETCH " + next_uid_set(id_check_) + " (UID BODY.PEEK[HEADER.FIELDS (MESSAGE-ID)])");
      break;
    case ImapState::fetch:
      send("UID FETCH " + next_uid_set(waiting_) + " (UID BODY.PEEK[])");
      break;
    case ImapState::flag: {
      // flagged_ is empty only before the first batch, so the sync is done once, ahead of the
      // first deletion.
      if (args_.delete_after && flagged_.empty()) {
        // The server may forget them from here on: what they became must be on disk.
        mailbox_.sync();
        if (!uids_path_.empty()) seen_.sync();
      }
      const std::string set = next_uid_set(to_flag_);
      if (args_.delete_after) flagged_.insert(flagged_.end(), batch_.begin(), batch_.end());
      send("UID STORE " + set +
           (args_.delete_after ? " +FLAGS.SILENT (\\Deleted)" : " +FLAGS.SILENT (\\Seen)"));
      break;
    }
    case ImapState::expunge:
      // uid_set() joins only neighbours in ascending order, and flagged_ was put together batch by
      // batch.
      std::sort(flagged_.begin(), flagged_.end());
      send(capabilities_.count("UIDPLUS") ? "UID EXPUNGE " + uid_set(flagged_) : "EXPUNGE");
      break;
    case ImapState::logout:
      list_.clear_progress();
      // Set before the command goes out, so the BYE that answers it is not reported as an error.
      logout_sent_ = true;
      send("LOGOUT");
      break;
    case ImapState::noop:
      send("NOOP");
      break;
    case ImapState::idle:
      list_.clear_progress();
      send("IDLE");
      break;
  }
}

// The folder is listed: check Message-IDs, fetch, or go on to the flags.
ImapState ImapRetriever::after_listing() {
  to_store_count_ = static_cast<int>(waiting_.size());
  if (check_message_ids_ && !waiting_.empty()) {
    // waiting_ is left empty by the swap and is refilled with the unknown UIDs when the check is
    // over. The copy in id_checked_ is needed because next_uid_set() uses up id_check_.
    id_check_.swap(waiting_);
    id_checked_ = id_check_;
    return ImapState::message_ids;
  }
  return !waiting_.empty() ? ImapState::fetch : after_fetch();
}

// The work of a run is done: IDLE where the server offers it and the caller wants it.
ImapState ImapRetriever::end_of_work() {
  return allow_idle_ && capabilities_.count("IDLE") ? ImapState::idle : ImapState::logout;
}

// Builds the key under which fetched messages are listed. An empty user or folder gets the same
// default as in retrieve_parsed(), so the key is equal whether it is built before or after the
// arguments are filled in.
std::string ImapRetriever::account_of(const Pop3Arguments& args) {
  // Not the port: 143 and 993 lead to the same folder, and a folder of another server shows by
  // its UIDVALIDITY.
  return "imap://" + (args.user.empty() ? std::string("nobody") : args.user) + "@" +
         host_and_port(args.host, imap_port).host + "/" +
         (args.folder.empty() ? std::string("INBOX") : args.folder);
}

// True tells the caller to call resume(): either the server has announced messages, or IDLE has
// lasted longer than idle_renewal and should be started afresh, as servers may drop a client that
// idles too long. False with idling_ cleared means that the session is gone.
bool ImapRetriever::idle_news() {
  if (!idling_) return false;
  while (reader_.pending() > 0 || net_.input_ready(0)) {
    ImapResponse response;
    if (!read_response(response) || response.status == "BYE") {
      // The next fetch starts a session of its own.
      idling_ = false;
      net_.close();
      return false;
    }
    if (response.kind != ImapResponse::Kind::untagged) continue;
    untagged(response);
    // Told: what follows is read by resume().
    if (response.tokens.size() >= 2 && is_word(response.tokens[1], "EXISTS")) return true;
  }
  return std::chrono::steady_clock::now() - idle_since_ > idle_renewal;
}

void ImapRetriever::stop_idle() {
  if (!idling_) return;
  idling_ = false;
  // DONE carries no tag: it ends the IDLE command, whose tagged answer is still due under the tag
  // in tag_. run_command() then waits for that answer.
  net_.write_text("DONE\n");
  state_ = ImapState::idle;
  if (run_command() == Reply::ok) {
    logout_sent_ = true;
    send("LOGOUT");
    run_command();
  }
  net_.close();
}

// What one fetch on an open session starts from.
void ImapRetriever::reset_fetch() {
  // Clears what belongs to one fetch. exists_, uid_validity_ and the capabilities stay, because
  // the folder remains selected and no new SELECT or login will report them again.
  error_code_ = 0;
  error_text_.clear();
  logout_sent_ = false;
  local_failure_ = false;
  check_message_ids_ = false;
  listed_ = false;
  on_server_.clear();
  waiting_.clear();
  id_check_.clear();
  id_checked_.clear();
  known_now_.clear();
  fetched_now_.clear();
  batch_.clear();
  to_flag_.clear();
  flagged_.clear();
  old_.clear();
  to_expire_.clear();
  stored_count_ = 0;
}

// Ends IDLE and runs another fetch on the same connection, without logging in again. It returns 1
// when no session is idling; the caller then needs a new run.
int ImapRetriever::resume() {
  if (!idling_) return 1;
  idling_ = false;
  reset_fetch();
  net_.write_text("DONE\n");
  state_ = ImapState::idle;  // the answer to IDLE follows
  if (run_command() != Reply::ok) {
    fail_with(1, "Network connection lost.\n");
    state_ = ImapState::failed;
    return finish();
  }
  // A message may have come since the server last looked: a fetch the user asks for must see it.
  enter(ImapState::noop);
  run_states();
  return finish();
}

// Needs a first state entered beforehand. next_state() reads the answer to the command just sent,
// and enter() sends the next one.
void ImapRetriever::run_states() {
  while (state_ != ImapState::done && state_ != ImapState::failed) enter(next_state());
}

// Every message is stored: flag what is to be flagged, or end.
ImapState ImapRetriever::after_fetch() {
  // A UID can be queued twice, so duplicates go. Sorting also gives short ranges and the order
  // that on_fetch() relies on.
  std::sort(to_flag_.begin(), to_flag_.end());
  to_flag_.erase(std::unique(to_flag_.begin(), to_flag_.end()), to_flag_.end());
  // Kept messages past their days go, but only those in the mailbox.
  for (uint32_t uid : old_)
    if (uid_validity_ != 0 && seen_.contains(uid)) to_expire_.push_back(uid);
  old_.clear();
  if (!to_flag_.empty()) return ImapState::flag;
  return after_flags();
}

// Comes after the last flag batch, or at once when there was none. Expired messages are marked
// deleted first, and the expunge then follows from the expire state. With nothing marked deleted
// there is nothing to expunge.
ImapState ImapRetriever::after_flags() {
  if (!to_expire_.empty()) {
    if (flagged_.empty()) {
      // The server may forget them from here on: what they became must be on disk.
      mailbox_.sync();
      if (!uids_path_.empty()) seen_.sync();
    }
    return ImapState::expire;
  }
  return flagged_.empty() ? end_of_work() : ImapState::expunge;
}

// Waits for the outcome of the current command and returns the state to enter next. Lost and
// refused are settled first, so the second switch deals with success only.
ImapState ImapRetriever::next_state() {
  Reply reply = run_command();
  if (reply == Reply::lost) {
    // Some servers just close the connection after LOGOUT. With no error noted, that is a normal
    // end, and so is a loss while going into IDLE, when the work is already done.
    if ((logout_sent_ || state_ == ImapState::idle) && error_code_ == 0) return ImapState::done;
    fail_with(1, "Network connection lost.\n");
    return ImapState::failed;
  }
  if (reply == Reply::refused) {
    switch (state_) {
      case ImapState::logout:
        return ImapState::done;
      case ImapState::idle:  // no IDLE after all: the work is done
        logout_sent_ = true;
        send("LOGOUT");
        run_command();
        return ImapState::done;
      case ImapState::starttls:
        fail_with(13, "IMAP: the server offers no STARTTLS: " + error_text_);
        break;
      case ImapState::login:
        if (!args_.oauth_command.empty() && !token_refreshed_ && net_.is_open()) {
          // A token that has run out: the command is asked once more.
          token_refreshed_ = true;
          std::fill(token_.begin(), token_.end(), '\0');
          token_.clear();
          return ImapState::login;
        }
        fail_with(13, (args_.oauth_command.empty()
                           ? "Password for username " + args_.user + " not accepted.\n"
                           : "OAuth: the token for " + args_.user + " was refused.\n") +
                          error_text_);
        break;
      case ImapState::select:
        fail_with(13, "IMAP: no folder " + args_.folder + " on the server: " + error_text_);
        break;
      default:
        fail_with(13, error_text_);
        break;
    }
    // A polite end: nothing is flagged that was not stored.
    if (!logout_sent_ && net_.is_open()) {
      logout_sent_ = true;
      send("LOGOUT");
      run_command();
    }
    return ImapState::failed;
  }
  switch (state_) {
    case ImapState::greeting:
      if (security_ == orv::MailSecurity::starttls && !preauth_) return ImapState::starttls;
      // A greeting may carry its capabilities in a code, which saves the extra command.
      if (!capabilities_known_) return ImapState::capability;
      if (preauth_) return folder_sendable() ? ImapState::select : ImapState::failed;
      return login_allowed() ? ImapState::login : ImapState::failed;
    case ImapState::starttls:
      // Bytes that came before the handshake would pass for protected ones.
      if (reader_.pending() != 0) {
        fail_with(1, "TLS: " + args_.host + " sent more than its answer before the handshake\n");
        net_.close();
        return ImapState::failed;
      }
      if (std::string failure = net_.start_tls(args_.ca_file); !failure.empty()) {
        fail_with(1, failure + "\n");
        return ImapState::failed;
      }
      capabilities_known_ = false;  // what was said in the clear counts no more
      return ImapState::capability;
    case ImapState::capability:
      // This state is passed before login and often again after it; logged_in_ tells the two
      // apart.
      if (logged_in_) return folder_sendable() ? ImapState::select : ImapState::failed;
      return login_allowed() ? ImapState::login : ImapState::failed;
    case ImapState::login:
      logged_in_ = true;
      if (!capabilities_known_) return ImapState::capability;
      return folder_sendable() ? ImapState::select : ImapState::failed;
    case ImapState::select:
      if (!uids_path_.empty() && uid_validity_ != 0 && seen_.uid_validity() != uid_validity_) {
        // UIDs are good only under one UIDVALIDITY. If the list says 5 and the server 6, the
        // recorded UIDs mean nothing any more and messages are recognized by Message-ID. A
        // recorded 0 means there is no earlier list to compare with.
        check_message_ids_ = seen_.uid_validity() != 0;
        seen_.change_validity(uid_validity_);
      }
      return exists_ > 0 ? ImapState::search : end_of_work();
    case ImapState::search: {
      listed_ = true;
      for (uint32_t uid : on_server_) {
        // A uid_validity_ of 0 means the server gave no usable value, so the recorded UIDs are not
        // consulted and the message is queued as new.
        if (uid_validity_ != 0 && seen_.contains(uid)) {
          if (args_.delete_after) to_flag_.push_back(uid);  // stored before, not yet deleted
        } else {
          waiting_.push_back(uid);
        }
      }
      if (!args_.delete_after && args_.keep_days > 0 && !uids_path_.empty())
        return ImapState::search_old;
      return after_listing();
    }
    case ImapState::search_old:
      return after_listing();
    case ImapState::message_ids:
      if (!id_check_.empty()) return ImapState::message_ids;
      // If 4, 5 and 6 were checked and 5 was known, waiting_ becomes 4 and 6 and the progress
      // total drops from 3 to 2.
      for (uint32_t uid : id_checked_)
        if (!known_now_.count(uid)) waiting_.push_back(uid);
      to_store_count_ = static_cast<int>(waiting_.size());
      return !waiting_.empty() ? ImapState::fetch : after_fetch();
    case ImapState::fetch:
      return !waiting_.empty() ? ImapState::fetch : after_fetch();
    case ImapState::flag:
      if (!to_flag_.empty()) return ImapState::flag;
      return after_flags();
    case ImapState::expire:
      return !to_expire_.empty() ? ImapState::expire : ImapState::expunge;
    case ImapState::expunge:
      // finish() saves the UID list against on_server_, so the expunged messages must leave it
      // first.
      for (uint32_t uid : flagged_) on_server_.erase(uid);
      return end_of_work();
    case ImapState::noop:
      // The answer to NOOP may have brought a new EXISTS count, so exists_ is current here.
      return exists_ > 0 ? ImapState::search : end_of_work();
    case ImapState::idle:
      // Reached when the server has answered IDLE with "+". finish() then leaves the connection
      // open for idle_news(), resume() or stop_idle().
      idling_ = true;
      idle_since_ = std::chrono::steady_clock::now();
      return ImapState::done;
    case ImapState::logout:
      return ImapState::done;
    case ImapState::done:
    case ImapState::failed:
      break;
  }
  // run_states() stops at done and failed, so neither should get here.
  assert(!"no transition out of a final state");
  return ImapState::failed;
}

}  // namespace orv
