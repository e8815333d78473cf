// Number texts: the printed form of a real, reading a number from a text,
// and formatted printing through a picture.
#pragma once
#include <array>
#include <cassert>
#include <cstddef>
#include <string_view>
#include <vector>

#include "console/cp737.h"

// A number's text made in place, with no Text and no allocation: room for
// the longest text of NumberText and NumberTextD and a blank after it.
class NumberChars {
public:
    void push_back(char c) {
        assert(size_ < chars_.size());
        chars_[size_++] = c;
    }
    void append(const char* text, size_t n) {
        for (size_t i = 0; i < n; ++i) push_back(text[i]);
    }
    void append(size_t n, char c) {
        for (size_t i = 0; i < n; ++i) push_back(c);
    }
    std::string_view View() const { return {chars_.data(), size_}; }

private:
    std::array<char, 32> chars_;
    size_t size_ = 0;
};

// The printed text of a real: a blank or "-", then up to 7 significant digits
// in the fixed form (" .5", " 1234567") or the exponent form (" 1.234568E+07",
// " 1E-08", " 1E+39"). 16-bit integers print the same way.
Text NumberText(double x);
NumberChars NumberCharsOf(double x);
// The text that reads back as exactly the same double: the style of
// NumberText without its blank, with as many significant digits as the value
// needs (shortest round trip, at most 17): ".1", "1000000.1", "-1.5E-10".
Text ExactNumberText(double x);
// The text of a decimal in the same style with all of its digits: the
// significant digits `digits` (no leading or trailing zeros) times 10 to the
// power point - their count: ("25", 1) gives "2.5", ("5", -2) ".005".
Text DigitsNumberText(bool negative, const std::string& digits, int point);
// The same for a double-precision value: 16 digits and "D" for the exponent.
Text NumberTextD(double x);
NumberChars NumberCharsOfD(double x);

// Reads a number: blanks, tabs, CR and LF are skipped anywhere; an optional
// sign, digits with at most one ".", an optional E/D exponent; &H hex, &O or &
// octal; one type mark (# ! % &) after the number. Stops at the first character
// that does not fit. A text with no digits gives 0.
// When `end` is given it receives the index where reading stopped (after any
// trailing blanks and the type mark), and `digits` whether any digit was read.
double TextToNumber(std::string_view text, size_t* end = nullptr, bool* digits = nullptr);

// Formats values through a picture of "#" fields (with at most one "." each,
// optionally followed by "^^^^"); literal characters print unchanged, an
// overflowing value is marked with "%", and the picture restarts when there are
// more values than fields.
Text PictureFormat(const Text& picture, const std::vector<double>& values);
// The same, appended to `out`: a printer that keeps one text for its
// pictures makes no new one a row.
void AppendPictureFormat(Text& out, const Text& picture, const std::vector<double>& values);
