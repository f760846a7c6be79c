/*
 * Each call uses a fresh decoder, and timeOut must follow feed to end a pending sequence.
 */
#include "decoded_keys.h"

#include "vt/key_table.h"

namespace testsupport {

std::vector<screen::KeyPress> decodeAll(const std::string& bytes, bool utf8) {
  vt::keys::Decoder d;
  d.utf8 = utf8;
  std::vector<screen::KeyPress> out;
  vt::keys::feed(d, bytes, out);
  vt::keys::timeOut(d, out);
  return out;
}

} // namespace testsupport
