// The character set of text files: UTF-8 with or without a byte-order mark,
// Windows-1253 (and the letters ISO-8859-7 shares with it), code page 737.
#include <gtest/gtest.h>

#include <string>

#include "console/encoding.h"

namespace {

TEST(Encoding, FileTextsInCodePage737) {
    struct Case {
        const char* what;
        std::string bytes;
        // Letters code page 737 has no place for come out as "?", as € and ΐ do below; line ends
        // stay as they were, "\r\n" or "\n".
        Text text;  // as the screen holds it
        // True just for bytes that begin EF BB BF; the expected text leaves those three out.
        bool mark;
    };
    // The degree sign's "\xB0" and the "C" after it are separate literals because C is a hex digit
    // and would be read into the escape.
    const Case cases[] = {
        {"ASCII", "x,y\r\n1,2\r\n", "x,y\r\n1,2\r\n", false},
        {"UTF-8 without a mark", "Ύψος;Βάρος\n", "Ύψος;Βάρος\n"_t, false},
        {"UTF-8 without a mark, a sign code page 737 lacks", "Κόστος (€)\n", "Κόστος (?)\n"_t, false},
        {"UTF-8 with a mark", "\xEF\xBB\xBFΤιμή €\n", "Τιμή ?\n"_t, true},
        {"Windows-1253", "\xBE\xF8\xEF\xF2 (cm);\xC2\xDC\xF1\xEF\xF2\n", "Ύψος (cm);Βάρος\n"_t, false},
        {"Windows-1253: Ά at 0xA2, ΐ and ώ", "\xA2\xF1\xF4\xE1 \xC0 \xFE", "Άρτα ? ώ"_t, false},
        {"ISO-8859-7 lower case, as Windows-1253", "\xFD\xF8\xEF\xF2 \xE1\xE2", "ύψος αβ"_t, false},
        {"ISO-8859-7: Ά at 0xB6 (a pilcrow in Windows-1253)", "\xB6\xED\xEF\xE4\xEF\xF2;\xBF\xF1\xE1\n",
         "Άνοδος;Ώρα\n"_t, false},
        {"Windows-1253 signs: euro, degrees, plus-minus", "\xE8\xE5\xF1\xEC \xB0" "C \xB1 \x80", "θερμ °C ± ?"_t, false},
        {"code page 737 stays", "\xEF\xAF\xA6\xAA;\x81\xE1\xA8\xA6\xAA\n", "Ύψος;Βάρος\n"_t, false},
        {"code page 737 that would be UTF-8 but for an overlong form", "\xC0\xAF\xA6\xAA", "\xC0\xAF\xA6\xAA", false},
    };
    for (const Case& c : cases) {
        // Starts as the opposite of the answer, so a decoder that leaves the flag unset fails in
        // either case.
        bool mark = !c.mark;
        EXPECT_EQ(DecodeFileText(c.bytes, &mark), c.text) << c.what;
        EXPECT_EQ(mark, c.mark) << c.what;
    }
}

TEST(Encoding, WellFormedUtf8) {
    // The refused forms: C0 80 and E0 80 AF are overlong, ED A0 80 is the surrogate U+D800, F4 90
    // 80 80 is U+110000, one past the last code point, CE lacks its continuation byte, and 98 is a
    // continuation byte without a lead.
    const std::pair<std::string, bool> cases[] = {
        {"", true},           {"abc", true},           {"Ύψος", true},         {"\xE2\x82\xAC", true},
        {"\xF0\x9F\x98\x80", true}, {"\xC0\x80", false},  {"\xE0\x80\xAF", false}, {"\xED\xA0\x80", false},
        {"\xF4\x90\x80\x80", false}, {"\xCE", false},      {"\x98", false},        {"\xF5\x80\x80\x80", false},
    };
    for (const auto& [bytes, utf8] : cases) EXPECT_EQ(IsUtf8(bytes), utf8) << bytes;
}

}  // namespace
