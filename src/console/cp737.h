// Texts are held as code-page-737 bytes; UTF-8 only at the program's edges.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A text of the system: one byte per character, in code page 737.
using Text = std::string;

// The Unicode glyph a code shows as on the screen (15 gives the sun, 0 a blank).
char32_t Cp737Glyph(uint8_t code);
std::string GlyphUtf8(uint8_t code);

// The UTF-8 bytes of every code's glyph (all of them in the first plane).
struct GlyphBytes {
    char bytes[3];
    uint8_t size;
};
extern const std::array<GlyphBytes, 256> kGlyphUtf8;

inline void AppendGlyphUtf8(std::string& out, uint8_t code) {
    const GlyphBytes& g = kGlyphUtf8[code];
    out.append(g.bytes, g.size);
}

// The code of a Unicode character, if code page 737 has it.
std::optional<uint8_t> Cp737FromUnicode(char32_t c);

// UTF-8 to code page 737; characters outside it become '?'.
Text Cp737(std::string_view utf8);
// UTF-8 to code page 737; nothing when a character is outside it or the UTF-8 is bad.
std::optional<Text> TryCp737(std::string_view utf8);
// Code page 737 to UTF-8 (tab, line feed and carriage return pass unchanged).
std::string Utf8(std::string_view cp737);

// Decodes one UTF-8 character at pos and advances pos; nothing on a bad sequence.
std::optional<char32_t> NextUtf8(std::string_view s, size_t& pos);

// The text without the blanks before and after it.
Text Trimmed(const Text& t);

// The system's texts are written in the source as UTF-8: "Μνήμη"_t is held in CP737.
inline Text operator""_t(const char* s, size_t n) { return Cp737(std::string_view(s, n)); }
