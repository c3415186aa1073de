#pragma once
// The two forms a folder file takes: "From " lines before each message (mbox, what every
// Linux mail tool reads; body lines that would look like one get a '>' in front), or each
// message between lines of two 0x01 bytes.

#include <string_view>

namespace orv {

enum class FolderForm { mailbox, two_control_a };

// The form of a folder file from its first bytes; an empty file is a mailbox.
inline FolderForm folder_form_of(std::string_view first_bytes) {
  return first_bytes.substr(0, 2) == "\x01\x01" ? FolderForm::two_control_a : FolderForm::mailbox;
}

}  // namespace orv
