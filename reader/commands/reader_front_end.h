#pragma once
// The reader's own front end below the window: the dialogs of start-up's options reading (the
// creation question and the batch notices) on the window system, owned by the start-up dialog
// owner. The folder box builds its window on it; a driver without the folder box installs it
// as it is.

#include <string>

#include "reader/core/front_end.h"

namespace orv {

class ReaderFrontEnd : public FrontEnd {
 public:
  bool ask_create_options(const std::string& first, const std::string& second) override;
  void options_notice(const char* text, const char* caption) override;
};

}  // namespace orv
