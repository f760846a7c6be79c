// The document's bytes as the UTF-8 text the JSON reader takes. Windows PowerShell 5.1
// writes what a program prints into a file (`vantor --export > roster.json`) as UTF-16
// with a byte-order mark; such a document reads as the same one in UTF-8 would.
#pragma once

#include <string>

namespace cli {

// UTF-16 little- or big-endian with its byte-order mark becomes UTF-8 (without a mark);
// anything else stays as it is. False, with `problem` saying why and nothing changed, for
// UTF-16 that cannot be read: an odd number of bytes, a surrogate without its pair, or no
// byte-order mark (told by the zero bytes beside the first characters).
bool documentText(std::string& text, std::string& problem);

} // namespace cli
