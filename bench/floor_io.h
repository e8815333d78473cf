// What every floor program does around its computation: read the numbers of
// a file and make the text of each number shown with std::to_chars.
#pragma once

#include <charconv>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace floor_io {

// The numbers of a file: items parted by commas, blanks and line ends.
inline std::vector<double> ReadNumbers(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<double> out;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        while (p < end && (*p == ',' || *p == ' ' || *p == '\r' || *p == '\n' || *p == '\t')) ++p;
        if (p == end) break;
        double v = 0;
        const auto r = std::from_chars(p, end, v);
        out.push_back(v);
        p = r.ptr == p ? p + 1 : r.ptr;
    }
    return out;
}

// The texts of the numbers a screen shows, seven significant digits each.
class Texts {
public:
    void Add(double x) {
        char buffer[32];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::general, 7);
        text_.append(buffer, r.ptr);
        text_ += ' ';
    }
    size_t Size() const { return text_.size(); }

private:
    std::string text_;
};

}  // namespace floor_io
