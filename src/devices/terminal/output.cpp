/*
 * Sends terminal bytes directly to descriptor 1, outside stdio's buffering.
 */
#include "devices/terminal/output.h"

#include <unistd.h>

#include "files/writeall.h"

namespace terminal {

void WriteAll(std::string_view bytes) { WriteEveryByte(STDOUT_FILENO, bytes); }

}  // namespace terminal
