#pragma once
// Form letters ("Content-Type: mailform"): the reply walks the form section of the message
// (between its first two lines "***") on the terminal, asks for every field, writes the
// filled-in form to the form file and sends that as the reply's body.
//
// Form-section lines by their colons: none, a text line (shown and copied); one that is the
// first character, a multi-line field (the user types lines until "."); any other count, a
// field line, one field per colon, each a prompt ended by ':' and the blanks and tabs after it
// giving the field's width.
//
// Contract: form_reply returns false when nothing was sent (the reason is in the error text),
// true after the composition was run.

#include <string>
#include <string_view>
#include <vector>

#include "platform/fs/dos_file.h"
#include "reader/core/reader.h"

namespace orv {

inline constexpr size_t form_line_limit = 255;
inline constexpr int form_right_edge = 78;

enum class FormLineKind { text, multi_line_field, field_line };

// The kind of a form-section line (without its line end).
FormLineKind form_line_kind(std::string_view line);

struct FormField {
  std::string prompt;
  int width = 0;  // columns the answer may fill
};

// The first `field_count` fields of a field line, as fill_in_fields asks them; fewer when the
// line runs out of colons.
std::vector<FormField> form_fields(std::string_view line, int field_count);

// The answer as it goes into the form file: cut to one less than the width when it is longer,
// then padded so that answer and padding fill at least the width.
std::string filled_field(const FormField& field, std::string answer);

bool form_reply(Reader& reader, const std::string& return_address, const std::string& subject);
void fill_in_fields(TextScreen& screen, std::string_view line, platform::DosFile& form_file,
                    int field_count);
// Shows "prompt: " and the field as underscores, and reads the answer over them; an empty
// answer at the end of input.
void ask_field(TextScreen& screen, std::string_view prompt, std::string& answer_out, int width);

}  // namespace orv
