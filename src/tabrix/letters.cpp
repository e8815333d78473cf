// Letters as formulas, cell names and menu keys read them.
#include "tabrix/letters.h"

#include <array>
#include <cstdint>

namespace {

const std::array<char, 256>& LatinKeys() {
    static const std::array<char, 256> keys = [] {
        std::array<char, 256> k{};
        for (int c = 'A'; c <= 'Z'; ++c) {
            k[size_t(c)] = char(c);
            k[size_t(c + 32)] = char(c);
        }
        // The Greek keyboard: each letter on the key of its Latin letter.
        const Text greek = "ΑΒΓΔΕΖΗΘΙΚΛΜΝΞΟΠΡΣΤΥΦΧΨΩαβγδεζηθικλμνξοπρσςτυφχψω"_t;
        const Text latin = "ABGDEZHUIKLMNJOPRSTYFXCVABGDEZHUIKLMNJOPRSWTYFXCV";
        for (size_t i = 0; i < greek.size(); ++i) k[uint8_t(greek[i])] = latin[i];
        return k;
    }();
    return keys;
}

}  // namespace

char LatinKey(char c) { return LatinKeys()[uint8_t(c)]; }

Text LatinUpper(const Text& text) {
    Text out;
    for (char c : text) out += LatinKey(c) ? LatinKey(c) : c;
    return out;
}

Text FormulaUpper(const Text& text) {
    Text out;
    bool quoted = false;
    for (char c : text) {
        if (c == '"') quoted = !quoted;
        out += !quoted && LatinKey(c) ? LatinKey(c) : c;
    }
    return out;
}
