#include "reader/core/front_end.h"

namespace orv {

namespace {
FrontEnd default_front;
FrontEnd* current_front = nullptr;
}  // namespace

FrontEnd& front_end() { return current_front ? *current_front : default_front; }

FrontEnd* set_front_end(FrontEnd* front) {
  FrontEnd* previous = current_front;
  current_front = front;
  return previous;
}

}  // namespace orv
