#pragma once
// The IMAP retriever: fetches the messages of one folder of an IMAP4rev1 server (RFC 3501) that
// are not yet in the local mailbox and appends each as the POP3 retriever does (the same
// separator and quoting, the mailbox lock, a message cut back when it cannot be stored whole),
// as a state machine: greeting, STARTTLS, CAPABILITY, AUTHENTICATE PLAIN or LOGIN, SELECT,
// UID SEARCH, UID FETCH, UID STORE, EXPUNGE (UID EXPUNGE with UIDPLUS, RFC 4315), LOGOUT.
//
// retrieve_parsed() returns the error code: 0 success, 1 failure, 13 refused by the server.
// A failed run is reported through the message list's error report. The password is never
// written to the message list.
//
// What was stored is kept by UIDVALIDITY and UID (ImapSeenUids), each message as soon as it is
// flushed into the mailbox, so a message is stored once however the session ends. Under a new
// UIDVALIDITY the Message-IDs of the waiting messages are fetched first, and those the mailbox
// has already are not stored again.
// With the delete switch the stored messages are flagged \Deleted and expunged (after the
// mailbox and the record are on disk); without it they are flagged \Seen and left, and with
// keep days those stored whose INTERNALDATE is older are expunged.
// The password goes only over TLS (implicit, port 993, or STARTTLS), unless the arguments
// allow it in the clear. With an OAuth token command the sign-in is OAUTHBEARER or XOAUTH2
// (whichever the server offers, OAUTHBEARER first) under the same rule; a refused token is
// fetched once more and tried again before the refusal is reported.

#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "spooler/imap_reader.h"
#include "spooler/imap_seen_uids.h"
#include "spooler/mailbox_appender.h"
#include "spooler/message_list.h"
#include "spooler/net_connection.h"
#include "spooler/pop3_arguments.h"
#include "spooler/sasl_oauth.h"

namespace orv {

enum class ImapState {
  greeting,
  starttls,
  capability,
  login,
  select,
  search,
  search_old,  // with keep days: which messages came before the limit
  message_ids,
  fetch,
  flag,
  expire,  // \Deleted on kept messages past their days
  expunge,
  noop,  // after IDLE: the server looks at the folder again, and says what it holds
  idle,  // IDLE (RFC 2177): the session stays, waiting for the server to announce mail
  logout,
  done,
  failed
};

const char* imap_state_name(ImapState state);

class ImapRetriever {
 public:
  ImapRetriever(NetConnection& net, MessageList& list) : net_(net), list_(list) {}
  int retrieve_parsed(const Pop3Arguments& args);
  ImapState final_state() const { return state_; }
  // Where the UIDs of stored messages are kept; empty (the default): every message of the
  // folder is fetched each time.
  void remember_uids_in(std::string path) { uids_path_ = std::move(path); }
  void set_mailbox_lock_wait(std::chrono::milliseconds wait) {
    mailbox_.set_lock_wait(wait);
    lock_wait_ = wait;
  }
  // With a server that offers IDLE, a run ends in IDLE instead of LOGOUT, the session kept
  // open; idle_news() then tells, without waiting, whether the server announced new mail, and
  // resume() fetches it on the same session and idles again.
  void allow_idle(bool allow) { allow_idle_ = allow; }
  bool idling() const { return idling_; }
  // The words of the run that is idling ("imap://user@host/FOLDER"); empty when none.
  const std::string& idle_account() const { return idling_ ? account_ : empty_; }
  bool idle_news();
  // "imap://user@host/FOLDER" of a run with these arguments.
  static std::string account_of(const Pop3Arguments& args);
  // Ends IDLE and fetches what came, as retrieve_parsed() does; the same error codes.
  int resume();
  // Leaves IDLE and the session.
  void stop_idle();
  // IDLE is left and entered again after this long, as RFC 2177 asks (servers end an IDLE of
  // thirty minutes).
  static constexpr std::chrono::minutes idle_renewal{25};
  // The largest number of UIDs one FETCH or STORE names.
  static constexpr size_t uids_per_command = 1000;

 private:
  enum class Reply { ok, refused, lost };

  void enter(ImapState state);
  ImapState next_state();
  ImapState after_fetch();
  ImapState after_listing();
  ImapState after_flags();
  ImapState end_of_work();
  void reset_fetch();
  void run_states();
  void send(const std::string& command);
  void send_secret(const std::string& command);
  Reply run_command();
  bool read_response(ImapResponse& response_r);
  void untagged(const ImapResponse& response);
  void note_capabilities(const std::vector<ImapToken>& tokens, size_t from);
  void on_fetch(const ImapResponse& response);
  bool store_message(uint32_t uid, const std::string& text);
  bool login_allowed();
  bool oauth_login();
  bool folder_sendable();
  std::string next_uid_set(std::vector<uint32_t>& uids);
  void fail_with(int code, const std::string& text);
  int finish();

  NetConnection& net_;
  MessageList& list_;
  Pop3Arguments args_;
  MailboxAppender mailbox_;
  ImapReader reader_;
  std::string uids_path_;
  ImapSeenUids seen_;
  std::chrono::milliseconds lock_wait_ = std::chrono::seconds(60);

  ImapState state_ = ImapState::greeting;
  orv::MailSecurity security_ = orv::MailSecurity::none;
  int tag_number_ = 0;
  std::string tag_;
  std::vector<std::string> sasl_answers_;  // what AUTHENTICATE sends at each "+", in turn
  std::string token_;                      // the OAuth access token of this run
  bool token_refreshed_ = false;
  std::set<std::string> capabilities_;
  bool capabilities_known_ = false;
  bool preauth_ = false;
  bool logout_sent_ = false;
  bool local_failure_ = false;
  uint32_t uid_validity_ = 0;
  long exists_ = 0;
  bool check_message_ids_ = false;
  bool logged_in_ = false;
  bool allow_idle_ = false;
  bool idling_ = false;
  std::chrono::steady_clock::time_point idle_since_;
  std::string account_;
  const std::string empty_;
  bool listed_ = false;             // UID SEARCH has answered
  std::vector<uint32_t> id_check_;  // whose Message-ID is to be fetched
  std::vector<uint32_t> id_checked_;
  std::set<uint32_t> known_now_;  // found in the mailbox by Message-ID
  std::set<uint32_t> fetched_now_;
  std::set<uint32_t> on_server_;
  std::vector<uint32_t> waiting_;  // to fetch
  std::vector<uint32_t> batch_;    // named by the FETCH or STORE in progress
  std::vector<uint32_t> to_flag_;  // stored, to be flagged
  std::vector<uint32_t> flagged_;  // flagged \Deleted
  std::set<uint32_t> old_;         // arrived before the keep days
  std::vector<uint32_t> to_expire_;
  int stored_count_ = 0;
  int to_store_count_ = 0;
  int error_code_ = 0;
  std::string error_text_;
};

}  // namespace orv
