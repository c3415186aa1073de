#pragma once
// Composing a message and handing it to the spool queue: the To dialog, the message file and
// what goes into it (the message replied to, a signature), the user's editor, the About-to-Send
// dialog, the outgoing copy in a folder, the header block, and the hand-off to the spool
// writer.
//
// Contract: send_message returns 0 when the To dialog was cancelled, else what
// compose_and_send returns: 0 nothing attempted, 1 after an edit step or a send attempt
// without one, 2 after a send attempt that followed an edit step, 102 ('f') when the user
// cancelled at About to Send. Callers redraw the screen when the result is not 0.

#include <memory>
#include <string>
#include <string_view>

#include "platform/fs/dos_file.h"
#include "reader/compose/compose_headers.h"

namespace orv {

// Set when the last composition was abandoned and its message file kept for recall.
extern bool message_kept;

// Set by forward around its send_message: the message is composed as a forward, and its copy
// of the current message keeps the header less its delivery lines.
extern bool forward_in_progress;

enum IncludeOriginal { INCLUDE_NOTHING = 0, INCLUDE_CURRENT = 1, INCLUDE_FORM = 3 };

int send_message(std::string_view to, std::string_view cc, std::string_view subject,
                 bool edit_initially, bool want_in_reply_to);
int compose_and_send(int include_original, bool edit);

// The header block: to a new file (`folder_copy` false) or appended to a folder with its
// separator line and the Bcc header. Null after "Error %s encountered trying to write to %s.".
std::unique_ptr<platform::DosFile> write_header(const std::string& path, bool folder_copy);

// The message file's body into `out`: for sending (a lone dot line made ". ", "[no save]"
// lines left out) or for a folder copy ("From " lines quoted, stopping at "[no save]").
// False when a write failed or the message file could not be read whole.
bool copy_message_across(platform::DosFile& in, platform::DosFile& out, bool folder_copy);

// True when the editor could not be run (the message is then kept).
bool invoke_editor(const std::string& path, bool has_content);

// 's' send, 'e' edit again, 'h' edit headers, 'f' cancelled.
int confirm_send(const std::string& path);

bool append_signature(platform::DosFile& out);
// `sent_as`, when given, is the message as it was sent (signed or encrypted), copied instead of
// the message file.
bool save_outgoing_copy(const std::string& message_path, std::string_view choice,
                        const std::string* sent_as = nullptr);
void add_user_headers(platform::DosFile& out);

// "<id>; from \"sender\" at Mon Day, Year Time" of message `n` (1-based).
std::string in_reply_to_text(int n);

// The mail domain of the domain file "$E\domain" (with a leading '.'), else one from this
// machine's host name.
std::string read_domain_file();

// The editor command line for `path` ("%s" of the editor option replaced, else appended).
std::string editor_command(std::string_view editor, std::string_view path);

}  // namespace orv
