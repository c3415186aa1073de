#pragma once
// Reading an OpenPGP message: its signature checked or its text decrypted through GnuPG, for
// display only (nothing here writes a folder). The result says what to show: the status lines,
// drawn by the pager in a way message text cannot take, and either the text lines or, when the
// content is MIME that the pager cannot show, the message for the MIME viewer.
//
// Contract: read_openpgp_message returns false when the message holds no OpenPGP structure
// (it is then shown as usual), true when `reading_r` is filled.

#include <string>
#include <string_view>
#include <vector>

#include "platform/crypto/openpgp_engine.h"

namespace orv {

struct OpenPgpReading {
  std::vector<std::string> status_lines;
  // The content as display lines (UTF-8, no line ends), unless for_viewer is set.
  std::vector<std::string> text_lines;
  bool for_viewer = false;
  // A whole message (the outer header fields, then the content) for the MIME viewer.
  std::string viewer_message;
  // The same content alone, as text, for a user who declines the viewer.
  std::string entity_text;
};

// The status line of one signature, e.g. "Good signature from NAME <ADDR> (key 0x..., trust
// full)".
std::string signature_status_line(const platform::openpgp::SignatureReport& report);

bool read_openpgp_message(std::string_view message, OpenPgpReading& reading_r);

// Whether a message may be signed or encrypted (worth reading whole): the folder reader saw an
// armored block in it, or its header names a PGP/MIME type.
bool may_be_openpgp(bool armored_block, std::string_view message);

// The message's header fields as the pager shows them (weeded when asked, decoded, folded to
// `width`), each without its line end.
std::vector<std::string> openpgp_header_lines(const std::vector<std::string>& weeds,
                                              std::string_view message, bool weeding, int width);

}  // namespace orv
