// The whole content of a file, byte for byte (empty when it cannot be read).
#pragma once
#include <fstream>
#include <sstream>
#include <string>

inline std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
