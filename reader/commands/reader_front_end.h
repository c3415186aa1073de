#pragma once
// The reader's own front end below the window: what the core and the message operations reach
// upward through FrontEnd (sorting, the return address, the POP fetch of "-z", send-only and
// check-alias mode, the domain file, the scrambler of the pager), carried out by the operations and
// the composer. The folder box builds its window on it; a driver without the folder box installs it
// as it is.

#include <string>

#include "reader/core/front_end.h"

namespace orv {

class ReaderFrontEnd : public FrontEnd {
 public:
  std::string return_address(int message_index) override;
  void fetch_pop_mail() override;
  void send_batch_message(const std::string& to, const std::string& cc, const std::string& subject,
                          int forms) override;
  std::string expand_aliases(const std::string& addresses) override;
  std::string read_domain() override;
  void prompt_for_decryption_key() override;
  void unscramble_line(std::string& line) override;
};

}  // namespace orv
