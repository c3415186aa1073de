#include "reader/commands/reader_front_end.h"

#include <string_view>

#include "reader/compose/aliasdb.h"
#include "reader/compose/compose.h"
#include "reader/compose/encode.h"
#include "reader/compose/mkhdrs.h"
#include "reader/compose/returnadd.h"
#include "reader/ops/pop_fetch.h"
#include "reader/ops/return_address.h"
#include "reader/ops/sort.h"

namespace orv {

void ReaderFrontEnd::sort_index(int count, bool announce) { sort_messages(count, announce); }

std::string ReaderFrontEnd::return_address(int message_index) {
  Reader& reader = shared_reader();
  return orv::return_address(reader.screen, reader.folder, reader.paths, message_index).address;
}

void ReaderFrontEnd::fetch_pop_mail() { fetch_pending_mail(shared_reader()); }

void ReaderFrontEnd::send_batch_message(const std::string& to, const std::string& cc,
                                        const std::string& subject, int /*forms*/) {
  send_message(shared_reader(), to, cc, subject, true, false);
}

std::string ReaderFrontEnd::expand_aliases(const std::string& addresses) {
  std::string expanded;
  expand_address_list(shared_reader(), addresses, expanded);
  return format_address_header(expanded, int(std::string_view("Expands to: ").size()) - 2);
}

std::string ReaderFrontEnd::read_domain() { return read_domain_file(); }

void ReaderFrontEnd::prompt_for_decryption_key() { prompt_for_key(false); }

void ReaderFrontEnd::unscramble_line(std::string& line) { cipher_line(line); }

}  // namespace orv
