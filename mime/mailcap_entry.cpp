/*
 * Looks up a named value, letting the dedicated members hide extra fields called "test" or
 * "command".
 */
#include "mime/mailcap_entry.h"

namespace mime {

std::optional<std::string> entry_field(const MailcapEntry& entry, std::string_view name) {
  if (name == "test") return entry.test;
  if (name == "command") return entry.command;
  for (const MailcapField& f : entry.fields)
    if (f.name == name) return f.value;
  return std::nullopt;
}

}  // namespace mime
