#pragma once
// One logical line of a mailcap file (RFC 1524), as read and as written back.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mime {

struct MailcapField {
  std::string name;                  // trimmed, lower case
  std::optional<std::string> value;  // text after the first "=", untrimmed; absent without "="

  bool operator==(const MailcapField&) const = default;
};

struct MailcapEntry {
  std::string type;  // pattern as written ("text/plain", "text/*"); "#" for a comment entry
  std::optional<std::string> command;  // view command; the whole line for a comment entry
  std::optional<std::string> test;
  bool needs_terminal = false;
  bool copious_output = false;
  std::vector<MailcapField> fields;  // other fields, last one of the line first
  // A comment line; an entry whose type starts with "#" because its line was indented is none.
  bool comment = false;

  bool is_comment() const { return comment; }
  bool operator==(const MailcapEntry&) const = default;
};

// "test" gives the test, "command" the command, any other name the value of the first extra
// field of exactly that name. Nothing when absent or without a value.
std::optional<std::string> entry_field(const MailcapEntry& entry, std::string_view name);

}  // namespace mime
