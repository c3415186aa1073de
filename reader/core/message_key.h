#pragma once
// The reader's side of the message scrambler (common/message_scrambler.h): the key of a
// scrambled ("[encode]") section, asked for on the reader's screen, and the reader's own machine
// (Reader::cipher) that it sets up and that the lines of such sections go through.

#include <string>

namespace orv {

struct Reader;

// Asks for the key on the row above the last, hidden; when `encrypting`, twice until both
// agree. The key becomes the remembered key and reader.cipher is set up from it.
void prompt_for_key(Reader& reader, bool encrypting);
// Sets reader.cipher up again from the remembered key: the key stream starts anew.
void restart_scrambler(Reader& reader);
// One line through reader.cipher, in place: scrambled, or unscrambled (the same operation).
void scramble_line(Reader& reader, std::string& line);

}  // namespace orv
