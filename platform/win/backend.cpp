/*
 * Keeps the one installed backend, made from the environment on first use; after set_backend is
 * given null, the next use makes a new one.
 */
#include "platform/win/backend.h"

namespace platform::win {

namespace {

std::unique_ptr<Backend>& installed() {
  static std::unique_ptr<Backend> instance;
  return instance;
}

}  // namespace

Backend& backend() {
  auto& b = installed();
  if (!b) b = make_backend_from_environment();
  return *b;
}

std::unique_ptr<Backend> set_backend(std::unique_ptr<Backend> next) {
  std::unique_ptr<Backend> previous = std::move(installed());
  installed() = std::move(next);
  return previous;
}

}  // namespace platform::win
