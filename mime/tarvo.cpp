/*
 * Defines BodyPart's special members where Tarvo is complete, as its unique_ptr to a Tarvo needs,
 * and sets up an engine's database and input.
 */
#include "mime/tarvo.h"

#include "mime/mailcap_database.h"

namespace mime {

BodyPart::BodyPart() = default;
BodyPart::~BodyPart() = default;
BodyPart::BodyPart(BodyPart&&) noexcept = default;
BodyPart& BodyPart::operator=(BodyPart&&) noexcept = default;

Tarvo::Tarvo(MailcapDatabase* db) : mailcap(db ? db : &shared_mailcap()) {}

bool Tarvo::open_input(const std::string& file_name) {
  // A failed open leaves input null and input_name unchanged.
  position.input = platform::DosFile::open(file_name, "rb");
  if (!position.input) return false;
  position.input_name = file_name;
  return true;
}

}  // namespace mime
