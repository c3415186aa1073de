#pragma once
// Composing a message and handing it to the spool queue: the To dialog, the message file and
// what goes into it (the message replied to, a signature), the user's editor, the About-to-Send
// dialog, the outgoing copy in a folder, the header block, and the hand-off to the spool
// writer.
//
// Contract: send_message returns ComposeResult::nothing_attempted when the To dialog was
// cancelled, else what compose_and_send returns. Callers redraw the screen when the result is
// not nothing_attempted. Whether the message file is kept for recall at the next f)orward,
// m)ail or r)eply is left in reader.message_kept.

#include <memory>
#include <string>
#include <string_view>

#include "common/body_charset.h"
#include "platform/fs/dos_file.h"
#include "reader/core/compose_headers.h"
#include "reader/core/reader.h"

namespace orv {

enum class ComposeResult {
  nothing_attempted = 0,  // no step was taken (a file could not be made)
  one_step = 1,           // an edit step, or a send attempt without one
  edited_and_sent = 2,    // a send attempt that followed an edit step
  cancelled = 102,        // the user cancelled at About to Send
};

// What a composition is: a message of its own (a new one, a reply), or a forward, which always
// includes the current message, and whose copy of it keeps the header less its delivery lines.
enum class ComposeKind { message, forward };

enum IncludeOriginal { INCLUDE_NOTHING = 0, INCLUDE_CURRENT = 1, INCLUDE_FORM = 3 };

// What a text needs to cross SMTP unharmed.
struct BodyShape {
  bool eight_bit = false;
  bool long_lines = false;
  BodyCharset charset;  // what the 8-bit text is written in
};

// What one composition carries from step to step; made for it and passed down.
struct Composition {
  explicit Composition(ComposeHeaders& h) : headers(h) {}
  ComposeHeaders& headers;     // the reader's header texts
  bool extended_mode = false;  // the MIME composer writes the body and its headers
  // The OpenPGP choice, from the options and then "About to Send".
  bool openpgp_sign = false;
  bool openpgp_encrypt = false;
  int encryption_key_count = 0;  // scrambler key prompts so far
  BodyShape sending_shape;       // what the header and body being written are labelled for
  BodyShape observed_shape;      // what copy_message_across found in the text it sent
  bool message_kept = false;     // the message file is kept for recall
  bool forwarding = false;       // composed as a forward (ComposeKind::forward)
};

// What a composition leaves: its result, and whether its message file is kept for recall.
struct ComposeOutcome {
  ComposeResult result = ComposeResult::nothing_attempted;
  bool message_kept = false;
};

ComposeResult send_message(Reader& reader, std::string_view to, std::string_view cc,
                           std::string_view subject, bool edit_initially, bool want_in_reply_to,
                           ComposeKind kind = ComposeKind::message);
// One composition with the reader's header texts as they stand; `extended_mode` as the To
// dialog chose it.
[[nodiscard]] ComposeOutcome compose_and_send(Reader& reader, int include_original, bool edit,
                                              bool extended_mode = false,
                                              ComposeKind kind = ComposeKind::message);

// The header block: to a new file (`folder_copy` false) or appended to a folder with its
// separator line and the Bcc header. Null after "Error %s encountered trying to write to %s.".
std::unique_ptr<platform::DosFile> write_header(Reader& reader, const Composition& composition,
                                                const std::string& path, bool folder_copy);

// The message file's body into `out`: for sending (a lone dot line made ". ", "[no save]"
// lines left out) or for a folder copy ("From " lines quoted, stopping at "[no save]").
// False when a write failed or the message file could not be read whole.
bool copy_message_across(Reader& reader, Composition& composition, platform::DosFile& in,
                         platform::DosFile& out, bool folder_copy);

// True when the editor could not be run (the message is then kept).
bool invoke_editor(Reader& reader, const std::string& path, bool has_content);

// 's' send, 'e' edit again, 'h' edit headers, 'f' cancelled.
int confirm_send(Reader& reader, Composition& composition, const std::string& path);

bool append_signature(Reader& reader, const ComposeHeaders& headers, platform::DosFile& out);
// `sent_as`, when given, is the message as it was sent (signed or encrypted), copied instead of
// the message file.
bool save_outgoing_copy(Reader& reader, Composition& composition, const std::string& message_path,
                        std::string_view choice, const std::string* sent_as = nullptr);
void add_user_headers(Reader& reader, platform::DosFile& out);

// "<id>; from \"sender\" at Mon Day, Year Time" of message `n` (1-based).
std::string in_reply_to_text(Reader& reader, int n);

// The mail domain of the domain file "$E\domain" (with a leading '.'), else one from this
// machine's host name.
std::string read_domain_file(Reader& reader);

// The editor command line for `path` ("%s" of the editor option replaced, else appended).
std::string editor_command(std::string_view editor, std::string_view path);

}  // namespace orv
