/*
 * Makes multipart boundaries from a fixed stem, the time and random characters, drawing again
 * until no collected line begins with the result, with or without leading dashes.
 */
#include "mime/composer/boundary.h"

#include <random>

#include "mime/composer/text_shape.h"

namespace mime::composer {

std::string random_letters_and_digits(size_t count) {
  static constexpr char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::random_device device;
  // Both ends are included: 62 characters and the terminator make sizeof 63, so the last index is
  // 61.
  std::uniform_int_distribution<size_t> pick(0, sizeof kChars - 2);
  std::string text;
  for (size_t i = 0; i < count; ++i) text += kChars[pick(device)];
  return text;
}

std::string make_boundary(std::time_t now, const RandomText& random) {
  return std::string(kBoundaryStem) + std::to_string(static_cast<long>(now)) + "_" + random(8);
}

bool boundary_clashes(const std::string& boundary, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    std::string_view l = line;
    if (l.starts_with(boundary)) return true;
    if (l.starts_with("--") && l.substr(2).starts_with(boundary)) return true;
  }
  return false;
}

std::string choose_boundary(std::time_t now, const std::vector<std::string>& lines,
                            const RandomText& random) {
  // now stays the same on each retry, so after a clash the loop relies on random giving different
  // text.
  std::string boundary = make_boundary(now, random);
  while (boundary_clashes(boundary, lines)) boundary = make_boundary(now, random);
  return boundary;
}

}  // namespace mime::composer
