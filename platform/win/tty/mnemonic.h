#pragma once
// Labels with '&' mnemonics: "&Fetch New" shows "Fetch New" with the F marked; "&&" is a
// plain '&'.

#include <string>
#include <string_view>

namespace platform::win::tty {

struct MnemonicLabel {
  std::string text;  // without the markers
  int marked = -1;   // index in text of the marked letter, -1 none
};

MnemonicLabel parse_mnemonic(std::string_view label);
// The marked letter in lower case, 0 when none.
char mnemonic_letter(std::string_view label);

}  // namespace platform::win::tty
