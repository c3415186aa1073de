#pragma once
// printf into a std::string of whatever length the text takes. Callers whose text has a limit
// cut the result to it.

#include <cstdarg>
#include <string>

namespace platform::text {

// The text printf would write; empty when the format cannot be applied (an encoding error),
// which `failed_r`, when given, tells apart from an empty text.
std::string vprintf_string(const char* format, va_list ap, bool* failed_r = nullptr);
std::string printf_string(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace platform::text
