// Code page 737 (Greek) and its conversions to and from Unicode / UTF-8.
#include "console/cp737.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace {

// The glyph of every code, as the PC shows it: the control codes 1-31 and 127
// have their picture glyphs (15 is the sun, 16 and 17 the triangles ...);
// code 0 shows as a blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x0391, 0x0392, 0x0393, 0x0394, 0x0395, 0x0396, 0x0397, 0x0398,
    0x0399, 0x039A, 0x039B, 0x039C, 0x039D, 0x039E, 0x039F, 0x03A0,
    0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03A6, 0x03A7, 0x03A8, 0x03A9,
    0x03B1, 0x03B2, 0x03B3, 0x03B4, 0x03B5, 0x03B6, 0x03B7, 0x03B8,
    0x03B9, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BE, 0x03BF, 0x03C0,
    0x03C1, 0x03C3, 0x03C2, 0x03C4, 0x03C5, 0x03C6, 0x03C7, 0x03C8,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03C9, 0x03AC, 0x03AD, 0x03AE, 0x03CA, 0x03AF, 0x03CC, 0x03CD,
    0x03CB, 0x03CE, 0x0386, 0x0388, 0x0389, 0x038A, 0x038C, 0x038E,
    0x038F, 0x00B1, 0x2265, 0x2264, 0x03AA, 0x03AB, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

constexpr std::array<GlyphBytes, 256> MakeGlyphBytes() {
    std::array<GlyphBytes, 256> table{};
    for (size_t code = 0; code < 256; ++code) {
        const char32_t c = kGlyphs[code];
        GlyphBytes& g = table[code];
        if (c < 0x80) {
            g = {{char(c)}, 1};
        } else if (c < 0x800) {
            g = {{char(0xC0 | (c >> 6)), char(0x80 | (c & 0x3F))}, 2};
        } else {
            if (c > 0xFFFF) throw "a glyph outside the first plane";  // fails the build
            g = {{char(0xE0 | (c >> 12)), char(0x80 | ((c >> 6) & 0x3F)), char(0x80 | (c & 0x3F))}, 3};
        }
    }
    return table;
}


// The code of each character that code page 737 has, ordered by character:
// each glyph's code (the first code of a glyph two codes show alike), with
// the blank and the controls that are their own code taking precedence.
struct CodeOf {
    char32_t glyph;
    uint8_t code;
};

constexpr CodeOf kOwnCodes[] = {{U' ', 32}, {U'\t', 9}, {U'\n', 10}, {U'\r', 13}, {U'\x1b', 27}, {U'\b', 8}, {0, 0}};

struct ReverseTable {
    std::array<CodeOf, 255 + std::size(kOwnCodes)> entries{};
    size_t size = 0;
};

constexpr ReverseTable MakeReverseTable() {
    ReverseTable t;
    const auto has = [&](char32_t glyph) {
        return std::any_of(t.entries.begin(), t.entries.begin() + t.size,
                           [&](const CodeOf& e) { return e.glyph == glyph; });
    };
    for (const CodeOf& own : kOwnCodes) t.entries[t.size++] = own;
    for (size_t code = 1; code < 256; ++code)
        if (!has(kGlyphs[code])) t.entries[t.size++] = {kGlyphs[code], uint8_t(code)};
    std::sort(t.entries.begin(), t.entries.begin() + t.size,
              [](const CodeOf& a, const CodeOf& b) { return a.glyph < b.glyph; });
    return t;
}

constexpr ReverseTable kReverse = MakeReverseTable();

// The codes of the characters below U+0400 (ASCII, Latin-1 and Greek: most of
// the texts), to be looked up directly; 0 where code page 737 has none.
constexpr uint32_t kDirectEnd = 0x400;

constexpr std::array<uint8_t, kDirectEnd> MakeDirectCodes() {
    std::array<uint8_t, kDirectEnd> codes{};
    for (size_t i = 0; i < kReverse.size; ++i)
        if (kReverse.entries[i].glyph < kDirectEnd) codes[kReverse.entries[i].glyph] = kReverse.entries[i].code;
    return codes;
}

constexpr std::array<uint8_t, kDirectEnd> kDirectCodes = MakeDirectCodes();

}  // namespace

constexpr std::array<GlyphBytes, 256> kGlyphUtf8 = MakeGlyphBytes();

char32_t Cp737Glyph(uint8_t code) { return kGlyphs[code]; }

std::optional<uint8_t> Cp737FromUnicode(char32_t c) {
    if (c == 0) return uint8_t(0);
    if (c < kDirectEnd) {
        const uint8_t code = kDirectCodes[c];
        return code ? std::optional<uint8_t>(code) : std::nullopt;
    }
    const auto end = kReverse.entries.begin() + kReverse.size;
    const auto it = std::lower_bound(kReverse.entries.begin(), end, c,
                                     [](const CodeOf& e, char32_t glyph) { return e.glyph < glyph; });
    if (it == end || it->glyph != c) return std::nullopt;
    return it->code;
}

// At the end of the text pos stays put; otherwise every call moves it by at least one byte, even
// on a bad sequence, and the loops of TryCp737 and Cp737 rely on that to finish.
std::optional<char32_t> NextUtf8(std::string_view s, size_t& pos) {
    if (pos >= s.size()) return std::nullopt;
    unsigned char lead = s[pos];
    // The high bits of the lead byte tell how many bytes follow: 110 one, 1110 two, 11110 three. A
    // stray continuation byte (80 to BF) or one from F8 up gives -1.
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0) {
        ++pos;
        return std::nullopt;
    }
    // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
    // further bytes.
    char32_t c = extra == 0 ? lead : (lead & (0x3F >> extra));
    for (int i = 1; i <= extra; ++i) {
        if (pos + i >= s.size() || (uint8_t(s[pos + i]) & 0xC0) != 0x80) {
            // Only the bytes accepted so far are skipped, so the one that broke the sequence is
            // read afresh: CE 41 fails once, then gives "A".
            pos += i;
            return std::nullopt;
        }
        c = (c << 6) | (uint8_t(s[pos + i]) & 0x3F);
    }
    pos += extra + 1;
    return c;
}

std::optional<Text> TryCp737(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        if (uint8_t(utf8[pos]) < 0x80) {  // ASCII is the same in both: a run of it is copied at once
            size_t end = pos + 1;
            while (end < utf8.size() && uint8_t(utf8[end]) < 0x80) ++end;
            out.append(utf8.substr(pos, end - pos));
            pos = end;
            continue;
        }
        auto c = NextUtf8(utf8, pos);
        // One failure drops the whole result, so a caller never gets a partly converted text.
        if (!c) return std::nullopt;
        auto code = Cp737FromUnicode(*c);
        if (!code) return std::nullopt;
        out += char(*code);
    }
    return out;
}

// The ASCII characters that are their own code: the printable ones and the
// controls the table maps to themselves (0, backspace, tab, line feed,
// carriage return, Esc). Other controls show as pictures: no code has them.
constexpr bool IsOwnCode(unsigned char c) {
    return (c >= 0x20 && c < 0x7F) || c == 0 || c == '\b' || c == '\t' || c == '\n' || c == '\r' || c == 0x1B;
}

Text Cp737(std::string_view utf8) {
    Text out;
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        const size_t run = pos;  // a run of ASCII that is its own code is copied at once
        while (pos < utf8.size() && IsOwnCode(static_cast<unsigned char>(utf8[pos]))) ++pos;
        out.append(utf8.substr(run, pos - run));
        if (pos == utf8.size()) break;
        auto c = NextUtf8(utf8, pos);
        auto code = c ? Cp737FromUnicode(*c) : std::nullopt;
        out += char(code ? *code : uint8_t('?'));
    }
    return out;
}

std::string Utf8(std::string_view cp737) {
    std::string out;
    out.reserve(cp737.size() * 2);
    for (unsigned char code : cp737) {
        if (code == 9 || code == 10 || code == 13) out += char(code);
        else AppendGlyphUtf8(out, code);
    }
    return out;
}

std::string GlyphUtf8(uint8_t code) {
    std::string out;
    AppendGlyphUtf8(out, code);
    return out;
}

Text Trimmed(const Text& t) {
    const size_t a = t.find_first_not_of(' ');
    if (a == Text::npos) return Text();
    return t.substr(a, t.find_last_not_of(' ') - a + 1);
}
