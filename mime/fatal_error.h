#pragma once
// The one exit of the MIME programs for conditions they cannot go on from.
//
// fatal_error() hands the text to the installed handler (the program's "Error Exit" message
// box) and then ends the program with status 1; it never returns. Without a handler the text
// goes to the standard error stream.

#include <string_view>

namespace mime {

using FatalHandler = void (*)(std::string_view text);

// Installs the handler that shows the text before the program ends; returns the previous one.
FatalHandler set_fatal_handler(FatalHandler handler);

[[noreturn]] void fatal_error(std::string_view text);

}  // namespace mime
