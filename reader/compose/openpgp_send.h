#pragma once
// An outgoing message signed, encrypted or both as PGP/MIME through GnuPG, before it is queued.
//
// Contract: protect_outgoing returns 1 with the new message in message_r; 0 when GnuPG failed;
// -1 when a key is missing or unusable. On 0 and -1, error_r is the sentence to show (it names
// the address or key) and nothing may be queued.

#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct OpenPgpRequest {
  bool sign = false;
  bool encrypt = false;
  std::string own_key;                  // the sender's key: an address, key id or fingerprint
  std::vector<std::string> recipients;  // every address it goes to (To, Cc, Bcc)
};

int protect_outgoing(std::string_view message, const OpenPgpRequest& request,
                     std::string& message_r, std::string& error_r);

}  // namespace orv
