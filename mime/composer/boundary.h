#pragma once
// The boundary of a multipart body: "BoundaryMarker", the time in seconds, "_" and eight random
// letters and digits, so that two bodies made in the same second differ. A boundary is chosen
// so that no line of the parts starts with it, with or without the "--" of a delimiter line.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace mime::composer {

// `count` random letters and digits.
using RandomText = std::function<std::string(size_t count)>;
std::string random_letters_and_digits(size_t count);

std::string make_boundary(std::time_t now, const RandomText& random);

// True when one of `lines` starts with `boundary` or with "--" and `boundary`.
bool boundary_clashes(const std::string& boundary, const std::vector<std::string>& lines);

// A boundary that clashes with none of `lines` (made anew until it does not).
std::string choose_boundary(std::time_t now, const std::vector<std::string>& lines,
                            const RandomText& random = random_letters_and_digits);

}  // namespace mime::composer
