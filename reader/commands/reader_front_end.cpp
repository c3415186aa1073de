#include "reader/commands/reader_front_end.h"

#include <string_view>

#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/encode.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/returnadd.h"
#include "reader/ops/pop_fetch.h"

namespace orv {

std::string ReaderFrontEnd::return_address(int message_index) {
  std::string address;
  get_return_address(address, message_index);
  return address;
}

void ReaderFrontEnd::fetch_pop_mail() { fetch_pending_mail(); }

void ReaderFrontEnd::send_batch_message(const std::string& to, const std::string& cc,
                                        const std::string& subject, int /*forms*/) {
  send_message(to, cc, subject, true, false);
}

std::string ReaderFrontEnd::expand_aliases(const std::string& addresses) {
  std::string expanded;
  expand_address_list(addresses, expanded);
  return format_address_header(expanded, int(std::string_view("Expands to: ").size()) - 2);
}

std::string ReaderFrontEnd::read_domain() { return read_domain_file(); }

void ReaderFrontEnd::prompt_for_decryption_key() { prompt_for_key(false); }

void ReaderFrontEnd::unscramble_line(std::string& line) { cipher_line(line); }

}  // namespace orv
