// Recognising and converting the character set of a text file.
#include "console/encoding.h"

#include <algorithm>

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence at pos, 0 for none.
size_t SequenceLength(std::string_view s, size_t pos) {
    const unsigned char lead = s[pos];
    if (lead < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong below
        if (lead == 0xED) high = 0x9F;  // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF above
    } else {
        return 0;
    }
    if (pos + length > s.size()) return 0;
    const unsigned char second = s[pos + 1];
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(s[pos + i])) return 0;
    return length;
}

// The Unicode character of a Windows-1253 byte above 127, 0 where it has
// none that code page 737 could show (the quotes and dashes of 0x80 to 0x9F
// included: they would become '?' either way). 0xB6, a pilcrow there, is
// read as the Ά that ISO-8859-7 has at that place, the one letter where the
// two differ, so that a file in either shows its words.
char32_t Windows1253Char(unsigned char b) {
    switch (b) {
        case 0xA1: return 0x0385;
        case 0xA2: case 0xB6: return 0x0386;  // Ά
        case 0xAF: return 0x2015;
        case 0xB4: return 0x0384;
        case 0xBB: return 0x00BB;
        case 0xBD: return 0x00BD;
        case 0xAA: case 0xD2: case 0xFF: return 0;
        default: break;
    }
    if (b >= 0xB8) return char32_t(0x02D0 + b);  // Έ Ή Ί Ό Ύ Ώ ΐ, Α … Ω, ά … ώ in Unicode's order
    return b >= 0xA0 ? char32_t(b) : 0;         // the signs of Latin-1
}

bool IsWindows1253Letter(unsigned char b) {
    return b == 0xA2 || (b >= 0xB8 && b <= 0xFE && b != 0xBB && b != 0xBD && b != 0xD2);
}

// The bytes that tell the two code pages apart. For Windows-1253: those that
// code page 737 draws boxes with (0xB0 to 0xDF: letters and signs in
// Windows-1253), and its letters π to ώ, signs in code page 737. For code
// page 737: its letters Α to ψ (0x80 to 0xAF), punctuation or rare signs in
// Windows-1253, but for λ, which is Ά there. The letters ΰ, α to ο and ω,
// ά to Ύ (0xE0 to 0xEF) are letters in both and tell nothing.
bool SaysWindows1253(unsigned char b) { return (b >= 0xB0 && b <= 0xDF) || (b >= 0xF0 && IsWindows1253Letter(b)); }
bool SaysCp737(unsigned char b) { return b >= 0x80 && b <= 0xAF && b != 0xA2; }

bool LooksWindows1253(std::string_view bytes) {
    long windows = 0, dos = 0;
    for (const unsigned char b : bytes) {
        windows += SaysWindows1253(b) ? 1 : 0;
        dos += SaysCp737(b) ? 1 : 0;
    }
    return windows > dos;
}

Text FromWindows1253(std::string_view bytes) {
    Text out;
    out.reserve(bytes.size());
    for (const unsigned char b : bytes) {
        if (b < 0x80) {
            out += char(b);
            continue;
        }
        const char32_t c = Windows1253Char(b);
        const std::optional<uint8_t> code = c ? Cp737FromUnicode(c) : std::nullopt;
        out += char(code ? *code : uint8_t('?'));
    }
    return out;
}

}  // namespace

bool IsUtf8(std::string_view bytes) {
    for (size_t pos = 0; pos < bytes.size();) {
        const size_t length = SequenceLength(bytes, pos);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

Text DecodeFileText(std::string bytes, bool* byteOrderMark) {
    const bool marked = std::string_view(bytes).starts_with(kByteOrderMark);
    if (byteOrderMark) *byteOrderMark = marked;
    if (marked) bytes.erase(0, kByteOrderMark.size());
    const auto ascii = [](char c) { return uint8_t(c) < 0x80; };
    if (std::all_of(bytes.begin(), bytes.end(), ascii)) return bytes;  // the same in every one of them
    if (marked || IsUtf8(bytes)) return Cp737(bytes);
    if (LooksWindows1253(bytes)) return FromWindows1253(bytes);
    return bytes;
}
