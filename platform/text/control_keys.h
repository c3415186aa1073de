#pragma once
// The characters that control keys type, by name: ctrl('D') is the 4 that Ctrl-D types.

namespace platform::text {

constexpr int ctrl(char letter) { return letter & 0x1F; }
constexpr int escape_key = 27;
constexpr int delete_key = 127;  // DEL, which many terminals send for Backspace

}  // namespace platform::text
