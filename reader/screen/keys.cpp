/*
 * Turns the port's keys into the bytes a terminal would send. A 0 from the port announces a scan
 * code, whose escape sequence read_key hands out one byte a call through pending_sequence. A
 * raised interrupt is returned as Ctrl-C, but only once a sequence already begun has been read to
 * its end.
 */
#include "reader/screen/terminal_port.h"
#include "reader/screen/text_screen.h"

namespace orv {

namespace {

const char* sequence_for_scan_code(int code) {
  switch (code) {
    case 0x47:
      return "\033[H";  // Home
    case 0x48:
      return "\033[A";  // Up
    case 0x49:          // PgUp
    case 0x4B:
      return "\033[D";  // Left
    case 0x4D:          // Right
    case 0x51:
      return "\033[C";  // PgDn
    case 0x4F:
      return "\033[E";  // End
    case 0x50:
      return "\033[B";  // Down
    default:
      return nullptr;
  }
}

}  // namespace

void TextScreen::raise_interrupt() { ++interrupt_count; }

bool TextScreen::key_sequence_pending() {
  if (pending_sequence != nullptr) return true;
  return port != nullptr && port->key_ready();
}

int TextScreen::read_key() {
  if (pending_sequence != nullptr) {
    int c = static_cast<unsigned char>(*pending_sequence++);
    if (*pending_sequence == '\0') pending_sequence = nullptr;
    return c;
  }
  for (;;) {
    if (interrupt_count > 0) {
      // Interrupts raised several times before this read give a single Ctrl-C.
      interrupt_count = 0;
      return ctrl('C');
    }
    if (port == nullptr) return -1;
    int key = port->read_key();
    if (key != 0) return key;
    int scan = port->read_key();
    if (scan == -1) return -1;
    const char* sequence = sequence_for_scan_code(scan);
    // A key without a sequence is passed over and the next one awaited.
    if (sequence == nullptr) continue;
    pending_sequence = sequence + 1;
    return static_cast<unsigned char>(sequence[0]);
  }
}

}  // namespace orv
