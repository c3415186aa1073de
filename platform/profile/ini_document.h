#pragma once
// The lines of a profile (INI) file, with the lookups and edits of the profile calls.
//
// Sections ("[name]") and keys ("key=value") are matched without regard to case; blanks around
// names and values do not count, and a value wholly enclosed in matching quotes loses them.
// Lines that are neither (comments, garbage, keys before the first section) are ignored by
// lookups and kept as they are by edits. When a section or key occurs twice, the first counts.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class IniDocument {
 public:
  // Splits `text` into lines; CR LF and LF end lines alike (CRs before the LF are all part of
  // the line end), and a missing last line end is fine.
  static IniDocument parse(std::string_view text);
  // The lines joined with "\n", each line ended.
  std::string text() const;

  std::optional<std::string> value(std::string_view section, std::string_view key) const;
  std::vector<std::string> section_names() const;
  std::vector<std::string> key_names(std::string_view section) const;

  // Sets a key, adding the section at the end and the key after the section's last key when
  // they are missing.
  void set_value(std::string_view section, std::string_view key, std::string_view value);
  // Both return whether anything was removed.
  bool remove_key(std::string_view section, std::string_view key);
  bool remove_section(std::string_view section);

  const std::vector<std::string>& lines() const { return lines_; }

 private:
  struct Span {
    size_t header;  // index of the "[name]" line
    size_t end;     // one past the section's last line
  };
  std::optional<Span> find_section(std::string_view section) const;
  std::optional<size_t> find_key(const Span& span, std::string_view key) const;

  std::vector<std::string> lines_;
};

}  // namespace platform
