/*
 * Passes an outgoing message through GnuPG and wraps the result as PGP/MIME. protect_outgoing
 * splits the message, hands the content over with CR LF line ends, and on success builds the new
 * message from the same split; on failure it leaves message_r alone and fills error_r.
 * TerminalLentToAgent brackets the calls that may ask for a passphrase.
 */
#include "reader/compose/openpgp_send.h"

#include "platform/crypto/openpgp_engine.h"
#include "platform/process/terminal_handoff.h"
#include "reader/compose/openpgp_mime.h"

namespace orv {

namespace openpgp = platform::openpgp;

namespace {

// Signing may need the passphrase of the secret key: gpg-agent's pinentry then takes the
// terminal, so it is lent for the time of the call.
class TerminalLentToAgent {
 public:
  // The pointer stays null when nothing is to be lent or no handoff exists, and the destructor
  // then does nothing either.
  explicit TerminalLentToAgent(bool lend)
      : handoff_(lend ? platform::terminal_handoff() : nullptr) {
    if (handoff_) handoff_->release_terminal();
  }
  // Runs on every way out of the scope, so the terminal always comes back.
  ~TerminalLentToAgent() {
    if (handoff_) handoff_->reclaim_terminal();
  }
  TerminalLentToAgent(const TerminalLentToAgent&) = delete;
  TerminalLentToAgent& operator=(const TerminalLentToAgent&) = delete;

 private:
  platform::TerminalHandoff* handoff_;
};

// Status -1 means a key problem, and `key` tells whether it is the sender's own.
std::string failure_text(int status, const std::string& key, const std::string& why,
                         const OpenPgpRequest& request) {
  if (status == -1 && key == request.own_key)
    return "Not sent: your own OpenPGP key " + key + " cannot be used (" + why + ").";
  if (status == -1) return "Not sent: no usable OpenPGP key for " + key + " (" + why + ").";
  return std::string("Not sent: GnuPG could not ") + (request.encrypt ? "encrypt" : "sign") +
         " the message (" + why + ").";
}

}  // namespace

int protect_outgoing(std::string_view message, const OpenPgpRequest& request,
                     std::string& message_r, std::string& error_r) {
  OpenPgpSplit split = split_for_openpgp(message);
  std::string why, key;
  int status = 0;
  if (request.encrypt) {
    std::string armored;
    {
      // Encrypting alone needs only public keys, so the terminal is lent only when signing too.
      // The inner block takes it back before the message is built.
      TerminalLentToAgent lent(request.sign);
      status = openpgp::encrypt(with_crlf(split.entity), request.recipients, request.own_key,
                                request.sign, armored, why, key);
    }
    if (status == 1)
      message_r = encrypted_message(split, armored, openpgp_boundary({split.entity, armored}));
  } else if (request.sign) {
    std::string signature, micalg;
    {
      TerminalLentToAgent lent(true);
      status = openpgp::sign_detached(signed_text(split.entity), request.own_key, signature, micalg,
                                      why, key);
    }
    if (status == 1)
      message_r = signed_message(split, signature, micalg, openpgp_boundary({split.entity}));
  } else {
    // With neither option set, the message is copied through without being split or re-encoded.
    message_r = std::string(message);
    return 1;
  }
  if (status != 1) error_r = failure_text(status, key, why, request);
  return status;
}

}  // namespace orv
