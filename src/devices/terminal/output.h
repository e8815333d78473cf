// Writing bytes to the terminal past curses: escape sequences and images.
#pragma once
#include <string_view>

namespace terminal {

// Writes all the bytes to standard output, waiting as long as it takes.
void WriteAll(std::string_view bytes);

}  // namespace terminal
