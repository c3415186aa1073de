/*
 * Tests in turn whether the mailbox can be found, whether it opens, and what its size and first
 * line say, then prints one line from the single resulting state.
 */
#include "reader/commands/check_mail.h"

#include <cerrno>
#include <string>

#include "platform/fs/dos_file.h"
#include "platform/fs/dos_fs.h"
#include "platform/fs/dos_path.h"
#include "reader/core/reader.h"
#include "reader/ops/pop_fetch.h"
#include "reader/screen/terminal_print.h"

namespace orv {

MailCheck check_for_mail(Reader& reader, std::string_view path) {
  std::string name(path);
  MailCheck state = MailCheck::present;
  std::string forwarded_to;
  platform::FileStat st;
  if (!platform::stat_file(name, st)) {
    // A missing file or directory counts as an empty mailbox; a stat failure for another reason is
    // reported as no permission.
    state = errno == ENOENT || errno == ENOTDIR ? MailCheck::none : MailCheck::no_permission;
  } else if (auto probe = platform::DosFile::open(name, "rb"); !probe) {
    state = MailCheck::no_permission;
  }
  if (reader.options.poptime != 0) {
    fetch_pending_mail(reader);
  } else if (state == MailCheck::present) {
    // One byte is still no mail, so a file holding a lone newline gives none.
    if (st.size <= 1) {
      state = MailCheck::none;
    } else if (auto in = platform::DosFile::open(name, "rb")) {
      std::string first;
      in->gets(first, 256);
      if (first.rfind("Forward to ", 0) == 0) {
        state = MailCheck::forwarded;
        // The prefix is 11 characters long, so "Forward to bob\n" leaves "bob\n", and the loop
        // then strips the line end.
        forwarded_to = first.substr(11);
        while (!forwarded_to.empty() &&
               (forwarded_to.back() == '\n' || forwarded_to.back() == '\r'))
          forwarded_to.pop_back();
      }
    } else {
      state = MailCheck::no_permission;
    }
  }
  if (state == MailCheck::no_permission)
    terminal_printf("You have no permission to read %s!\n\r", platform::native_path(name).c_str());
  if (state == MailCheck::none) terminal_printf("You have no mail.\n\r");
  if (state == MailCheck::forwarded)
    terminal_printf("Your mail is being forwarded to %s.\n\r", forwarded_to.c_str());
  return state;
}

}  // namespace orv
