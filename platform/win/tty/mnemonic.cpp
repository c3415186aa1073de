/*
 * Parses a label in one pass into shown text and marked position.
 */
#include "platform/win/tty/mnemonic.h"

#include <cctype>

namespace platform::win::tty {

MnemonicLabel parse_mnemonic(std::string_view label) {
  MnemonicLabel out;
  for (std::size_t i = 0; i < label.size(); ++i) {
    // A trailing '&' stays as text. Only the first marker counts: "&A&B" gives "AB" with marked 0.
    if (label[i] == '&' && i + 1 < label.size()) {
      ++i;
      if (label[i] != '&' && out.marked < 0) out.marked = static_cast<int>(out.text.size());
    }
    out.text += label[i];
  }
  return out;
}

char mnemonic_letter(std::string_view label) {
  MnemonicLabel m = parse_mnemonic(label);
  if (m.marked < 0) return 0;
  return static_cast<char>(std::tolower(static_cast<unsigned char>(m.text[m.marked])));
}

}  // namespace platform::win::tty
